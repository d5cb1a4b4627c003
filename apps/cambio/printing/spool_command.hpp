// `cambio spool`: the documents printed to the spool HOST\SPOOL\, for an operator.
//
//   cambio spool            lists the spool files in name order (station, date, time): name,
//                           number of lines, document code
//   cambio spool show FILE  prints the lines of one, FILE its name or HOST\SPOOL\ and its name,
//                           turned from the host's code page into UTF-8
//
// Each answers the exit code of the command: 0 done, 1 not done (the reason on stderr).
#ifndef CAMBIO_APPS_CAMBIO_PRINTING_SPOOL_COMMAND_HPP_
#define CAMBIO_APPS_CAMBIO_PRINTING_SPOOL_COMMAND_HPP_

#include <string>

namespace cambio::app {

int list_spool();
int show_spool(const std::string& file);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_PRINTING_SPOOL_COMMAND_HPP_
