// Locations this process gives some routines' files in place of the file-location table's.
//
// A report run on a root its user cannot write (an auditor's) keeps its print queue in a folder
// of the process's own, lent to it by the run-time (runtime/host_path.hpp): the queue's routines
// are given locations in that folder for the time of the run. Both lookups answer them: KEPLA02,
// which the module's lookup reads, gives the table's entry with its first location replaced (or,
// for a routine without an entry, an entry of the given record length and page size), and
// locate_host_file gives the location. The table itself is never changed, and no other process
// sees them. They last until taken back.
#ifndef CAMBIO_HOST_LOCATIONS_PROCESS_LOCATIONS_HPP_
#define CAMBIO_HOST_LOCATIONS_PROCESS_LOCATIONS_HPP_

#include <span>
#include <string>
#include <string_view>

#include "cambio/runtime.h"

namespace cambio::host::file_location {

struct ProcessLocation {
  std::string location;   // a host path of at most 44 characters
  int record_length = 0;  // for a routine that has no entry in the table
  int page_size = 0;
};

// routine: a routine name ("HUSKA01"), in any case, trailing spaces ignored.
CAMBIO_RT_API void give_process_location(std::string_view routine, const ProcessLocation& given);
CAMBIO_RT_API void take_back_process_locations();

// The location given to the routine; nullptr when it has none.
const ProcessLocation* process_location(std::string_view routine);

// For KEPLA02's read of an entry: record is the 174-byte entry, its routine name in place, as
// the read left it with status (0 found, 4 no entry). When the routine has a location of the
// process's, the record holds it and the answer is 0; otherwise the answer is status and the
// record is as it was.
int with_process_location(std::span<char> record, int status);

}  // namespace cambio::host::file_location

#endif  // CAMBIO_HOST_LOCATIONS_PROCESS_LOCATIONS_HPP_
