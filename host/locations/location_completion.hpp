// How a location names a routine's file. A location that ends in '\' (or '/', which host paths
// also take as a separator) names a folder, and the routine's file in it is the routine name
// without its trailing spaces followed by ".DAT": C:\CAMBIO\DATA\ for ZUVOA01 is
// C:\CAMBIO\DATA\ZUVOA01.DAT. Any other location, a blank one included, is the file itself and
// is left as it is. A folder with no room for the file name in the 44 characters, or a blank
// routine name, leaves the location as it is too.
#ifndef CAMBIO_HOST_LOCATIONS_LOCATION_COMPLETION_HPP_
#define CAMBIO_HOST_LOCATIONS_LOCATION_COMPLETION_HPP_

#include <span>
#include <string_view>

namespace cambio::host::file_location {

enum class Completion {
  kFile,       // names a file already, or is blank: left as it is
  kCompleted,  // a folder, completed with the routine's file name
  kNoRoom,     // a folder, left as it is: the file name does not fit, or there is no name
};

bool names_folder(std::string_view location);

// Completes a space-padded location field in place.
Completion complete_location(std::span<char> location, std::string_view routine_name);

}  // namespace cambio::host::file_location

#endif  // CAMBIO_HOST_LOCATIONS_LOCATION_COMPLETION_HPP_
