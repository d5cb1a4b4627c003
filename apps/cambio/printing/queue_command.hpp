// `cambio queue`: the print queue the position report writes (host/queue/), for an operator.
//
//   cambio queue                          lists the jobs: number, run mode, date and time,
//                                         pages, lines and title
//   cambio queue show JOB [--mode 1|2]    prints one job as text, page by page, each page
//                                         under a "---- page N ----" line and every line
//                                         advanced by its control, turned from the host's code
//                                         page into UTF-8; run mode 1 unless --mode says 2
//   cambio queue pdf JOB [--mode 1|2]     the same job as a PDF on standard output, one PDF
//                                         page per page (job_pdf.hpp); refused when standard
//                                         output is a terminal
//   cambio queue purge --before DATE      takes the jobs made before DATE out of the queue,
//                                         each whole or not at all (queue_purge.hpp)
//
// Each answers the exit code of the command: 0 done (a root where no report ran lists no job),
// 1 not done (the reason on stderr: no
// queue files, no such job, a job number that is none, a file that cannot be read).
#ifndef CAMBIO_APPS_CAMBIO_PRINTING_QUEUE_COMMAND_HPP_
#define CAMBIO_APPS_CAMBIO_PRINTING_QUEUE_COMMAND_HPP_

#include <string>

namespace cambio::app {

int list_queue();
int show_queue_job(const std::string& job, const std::string& run_mode);
int write_queue_pdf(const std::string& job, const std::string& run_mode);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_PRINTING_QUEUE_COMMAND_HPP_
