// Where a host file of the reference host lives: the file-location table's entry under the
// routine name of its layout gives the first location, completed by the folder rule
// (location_completion.hpp: a folder gets the routine name and ".DAT"); a routine without an
// entry, or an entry whose first location is blank, keeps the layout's own host path. A layout
// without a routine name is never looked up, so the table's own file does not look for itself.
// Record length and page size always come from the layout; the entry's are not read, nor is
// its second location. A location this process gives the routine (process_locations.hpp) is
// the file's, without a look at the table.
//
// The table is read through a handle of the lookup's own, opened read-only and closed again; a
// missing table is made from the configuration first (location_table.hpp).
#ifndef CAMBIO_HOST_LOCATIONS_FILE_LOOKUP_HPP_
#define CAMBIO_HOST_LOCATIONS_FILE_LOOKUP_HPP_

#include <string>

#include "host/files/host_file_layout.hpp"

namespace cambio::host::file_location {

// Answers 0 with path set to the host path of the file. A table that cannot be read answers its
// record-manager status (12 when the configuration gives no table, 84 when it is held longer
// than the wait); a folder with no room for the file name answers 11, and stderr says why.
int locate_host_file(void* common, const HostFileLayout& layout, std::string& path);

}  // namespace cambio::host::file_location

#endif  // CAMBIO_HOST_LOCATIONS_FILE_LOOKUP_HPP_
