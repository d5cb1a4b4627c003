// One job of the print queue taken out of it through the record manager: its record in the job
// file, its index record and every line of its lines file are deleted in one transaction of the
// process, all of them or none. The emptied lines file itself is left to the caller to remove
// (a file is no record, and goes with no transaction).
#ifndef CAMBIO_HOST_QUEUE_JOB_PURGE_HPP_
#define CAMBIO_HOST_QUEUE_JOB_PURGE_HPP_

#include <string>

#include "cambio/runtime.h"
#include "host/queue/job_record.hpp"

namespace cambio::host::queue {

struct JobPurge {
  bool done = false;              // the job's records are gone
  bool lines_file_there = false;  // its lines file is there, emptied, to be removed
  std::string problem;            // for a person, when not done: the job is kept whole
};

// job: as list_jobs() gave it. A transaction of the process must not be open.
CAMBIO_RT_API JobPurge purge_job(void* common, const Job& job);

}  // namespace cambio::host::queue

#endif  // CAMBIO_HOST_QUEUE_JOB_PURGE_HPP_
