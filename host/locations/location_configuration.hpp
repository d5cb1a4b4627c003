// The configuration of the file-location table, HOST\FILELOC.CFG: plain text that an
// administrator reads and edits, from which the table is built.
//
// One entry per line, its fields separated by spaces or tabs:
//
//   ROUTINE  RECORD-LENGTH  PAGE-SIZE  FIRST-LOCATION  [SECOND-LOCATION]
//
// '#' starts a comment that runs to the end of the line; blank lines are skipped, and so is a
// carriage return at the end of a line. ROUTINE is 1 to 8 printable characters, upper-cased;
// the lengths are decimal digits, 0 to 9999; a location is a host path without spaces, at most
// 44 characters, that lies below the data root. A routine has one entry. One bad line makes
// the whole configuration bad: the error names the line and what is wrong with it.
#ifndef CAMBIO_HOST_LOCATIONS_LOCATION_CONFIGURATION_HPP_
#define CAMBIO_HOST_LOCATIONS_LOCATION_CONFIGURATION_HPP_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/locations/file_location_record.hpp"

namespace cambio::host::file_location {

struct Configuration {
  std::vector<Entry> entries;  // in the order of the lines
  std::string error;           // "line 7: ..." when the configuration is bad
  bool ok() const { return error.empty(); }
};

Configuration parse_configuration(std::string_view text);

// One entry as a configuration line, its fields aligned, ending in a line feed.
std::string configuration_line(const Entry& entry);

}  // namespace cambio::host::file_location

#endif  // CAMBIO_HOST_LOCATIONS_LOCATION_CONFIGURATION_HPP_
