/*
 * Builds the starting configuration as one string: a fixed header of comment lines, then one line
 * for each entry of kDefaultLocations, in table order. The entries come from that table alone, so
 * a new default needs no change here.
 */
#include "host/locations/default_locations.hpp"

#include "host/locations/file_location_record.hpp"
#include "host/locations/location_configuration.hpp"

namespace cambio::host::file_location {

std::string default_configuration() {
  // This wording ends up in the administrator's file, so it has to stay in step with the line
  // format. Each doubled backslash comes out as a single one.
  std::string text =
      "# HOST\\FILELOC.CFG: where the files of the module and of the host live.\n"
      "#\n"
      "# The file-location table HOST\\FILELOC.DAT is built from this file when it is first\n"
      "# needed, and again by `cambio locations load`. One entry per line:\n"
      "#\n"
      "#   ROUTINE  RECORD-LENGTH  PAGE-SIZE  FIRST-LOCATION  [SECOND-LOCATION]\n"
      "#\n"
      "# ROUTINE is the name a file is looked up by (at most 8 characters). The locations are\n"
      "# host paths, at most 44 characters and without spaces. A location that ends in \\ is a\n"
      "# folder: the routine's file in it is ROUTINE.DAT. DEFAULT names the folder of the files\n"
      "# of routines that have no entry. A change takes effect when the table is loaded again.\n"
      "# The host's own files (the ledger, the vouchers, the movements, the cash balances, the\n"
      "# journal...) take only their location from here: their records are their own.\n"
      "# '#' starts a comment.\n"
      "\n";
  for (const DefaultLocation& location : kDefaultLocations) {
    // The values are matched by position, and the empty last one gives no second location.
    // ZUVOA01, for instance, passes 461, 1024 and its path.
    text += configuration_line({std::string(location.routine),
                                location.record_length,
                                location.page_size,
                                std::string(location.first_location),
                                {}});
  }
  return text;
}

}  // namespace cambio::host::file_location
