// A job file that goes on from the root's job numbers, for a report run whose print job is kept
// apart from the root's queue (a root its user cannot write): the new file at `path` has the job
// file's keys, the given record length and page size (those of the root's entry, which the
// report makes its files with), and the root's control records -- each run mode's last job
// number -- and no job. The report then numbers its job as it would in the root's queue. The
// root's job file is only read.
#ifndef CAMBIO_HOST_QUEUE_JOB_NUMBERS_COPY_HPP_
#define CAMBIO_HOST_QUEUE_JOB_NUMBERS_COPY_HPP_

#include <string>

#include "cambio/runtime.h"

namespace cambio::host::queue {

// Answers a record-manager status: 0 when the file is made, 12 when the root has no job file
// (nothing is made: the report makes its own and numbers from 1, as on the root), another
// status when a file cannot be read or made.
CAMBIO_RT_API int copy_job_numbers(void* common, const std::string& path, int record_length,
                                   int page_size);

}  // namespace cambio::host::queue

#endif  // CAMBIO_HOST_QUEUE_JOB_NUMBERS_COPY_HPP_
