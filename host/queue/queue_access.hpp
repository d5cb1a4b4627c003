// Whether the root's print queue can take a report's job: false when the record manager refuses
// to open the job file -- or, before any report made one, the file-location table, which stands
// for the root's files -- for writing, as on a read-only medium (status 46). Nothing is written:
// the file is opened and closed again. Any other answer is left to the report, which says what
// it meets.
#ifndef CAMBIO_HOST_QUEUE_QUEUE_ACCESS_HPP_
#define CAMBIO_HOST_QUEUE_QUEUE_ACCESS_HPP_

#include "cambio/runtime.h"

namespace cambio::host::queue {

CAMBIO_RT_API bool queue_takes_jobs(void* common);

}  // namespace cambio::host::queue

#endif  // CAMBIO_HOST_QUEUE_QUEUE_ACCESS_HPP_
