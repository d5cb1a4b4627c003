// `cambio queue purge --before DATE`: the print queue's report jobs made before a day taken out
// of it, job by job, through the record manager: a job's record in the job file, its index
// record and the lines of its lines file go in one transaction, all of them or none, and the
// emptied lines file is removed once they are gone. A job whose date field holds no date is
// kept.
//
// Answers the exit code of the command: 0 done (a root where no report ran has nothing to
// purge), 1 when a job could not be purged (it is kept whole; the jobs before it are purged and
// the answer says how many).
#ifndef CAMBIO_APPS_CAMBIO_PRINTING_QUEUE_PURGE_HPP_
#define CAMBIO_APPS_CAMBIO_PRINTING_QUEUE_PURGE_HPP_

#include <string>

namespace cambio::app {

// before: a date YYYYMMDD.
int purge_queue(const std::string& before);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_PRINTING_QUEUE_PURGE_HPP_
