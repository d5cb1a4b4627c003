// The print queue read back, for a person: the jobs of the job file, and one job with its lines
// and the name of its text copy. Nothing is written: every file is opened read-only through a
// handle of the reader's own and closed again, and a missing file is not made.
//
// The job file and the index file are found through the file-location table under HUSKA01 and
// HUSKA03 (their default paths when the table has no entry); a job's lines file is the one its
// job record names. A path the table or a record gives that lies outside the data root opens
// nothing (the record manager refuses it). The files are the module's, made with the record
// lengths of their file-location entries: the reader takes records of any length up to the
// longest an entry can give, so a file made under another entry reads the same.
#ifndef CAMBIO_HOST_QUEUE_QUEUE_READER_HPP_
#define CAMBIO_HOST_QUEUE_QUEUE_READER_HPP_

#include <string>
#include <string_view>
#include <vector>

#include "cambio/runtime.h"
#include "host/queue/job_record.hpp"
#include "host/queue/line_record.hpp"

namespace cambio::host::queue {

enum class Outcome {
  kDone,
  kBadRequest,  // a run mode or job number that names no job
  kNoQueue,     // there is no job file: nothing was queued yet
  kNoJob,       // the job file has no such job
  kNoLines,     // the job's lines file is not there
  kUnreadable,  // a file of the queue cannot be read
};

struct JobListing {
  Outcome outcome = Outcome::kUnreadable;
  std::string problem;    // for a person, when not done
  std::string job_file;   // host path of the job file, once it was found
  std::vector<Job> jobs;  // in key order: run mode, then job number; no control record
};

CAMBIO_RT_API JobListing list_jobs(void* common);

struct JobPrint {
  Outcome outcome = Outcome::kUnreadable;
  std::string problem;  // for a person, when not done
  Job job;
  std::string text_copy;    // host path from the index file; empty when there is none
  std::vector<Line> lines;  // in key order: page and line
};

// run_mode: "1" or "2"; number: 1 to 8 digits, zero-filled to eight.
CAMBIO_RT_API JobPrint read_job(void* common, std::string_view run_mode, std::string_view number);

}  // namespace cambio::host::queue

#endif  // CAMBIO_HOST_QUEUE_QUEUE_READER_HPP_
