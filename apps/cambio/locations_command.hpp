// `cambio locations`: the file-location table for an administrator.
//
//   cambio locations        lists the table: routine, record length, page size, first and
//                           second location, in routine order (the table is made from the
//                           configuration first when it is missing)
//   cambio locations load   builds the table again from HOST\FILELOC.CFG and puts it in place of
//                           the one there at once; says how many entries were loaded, or why
//                           none were and the table is left as it was
//
// Each answers the exit code of the command: 0 done, 1 not done (the reason on stderr).
#ifndef CAMBIO_APPS_CAMBIO_LOCATIONS_COMMAND_HPP_
#define CAMBIO_APPS_CAMBIO_LOCATIONS_COMMAND_HPP_

namespace cambio::app {

int list_locations();
int load_locations();

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_LOCATIONS_COMMAND_HPP_
