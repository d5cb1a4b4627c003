/*
 * Picks a host file's path by precedence: a location given by this process, then the table's first
 * location, then the layout's own path. The layout's path is stored first and replaced only by a
 * finished location, so every early or failing return still leaves it in path.
 */
#include "host/locations/file_lookup.hpp"

#include <fmt/format.h>

#include "cambio/recmgr.h"
#include "host/files/keyed_file.hpp"
#include "host/locations/file_location_record.hpp"
#include "host/locations/location_completion.hpp"
#include "host/locations/location_table.hpp"
#include "host/locations/process_locations.hpp"
#include "host/system/error_log_line.hpp"

namespace cambio::host::file_location {

int locate_host_file(void* common, const HostFileLayout& layout, std::string& path) {
  path = layout.host_path;
  if (layout.routine.empty()) return RECMGR_STATUS_OK;

  if (const ProcessLocation* given = process_location(layout.routine)) {
    path = given->location;
    return RECMGR_STATUS_OK;
  }
  // The key is cut or padded to exactly 8 bytes to match the table's key field: "HUSKA" is sought
  // as "HUSKA" and three spaces.
  std::string routine(layout.routine.substr(0, kMaxRoutineName));
  routine.resize(kMaxRoutineName, ' ');
  std::string record(kLength, ' ');
  KeyedFile table(kTable);
  int status = table.open(common, RECMGR_MODE_READ_ONLY);
  if (status == RECMGR_STATUS_OK) status = table.read_equal(common, 0, routine, record);
  // Closed before the status is judged, so none of the returns below leaves the handle open.
  table.close(common);
  if (status == RECMGR_STATUS_KEY_NOT_FOUND) return RECMGR_STATUS_OK;
  if (status != RECMGR_STATUS_OK) return status;

  std::string location(
      fields::read(fields::ConstRecord(record), records::file_location::first_location));
  if (trimmed(location).empty()) return RECMGR_STATUS_OK;
  // location still has its padding here, because the file name is written into those trailing
  // spaces; trimming comes afterwards.
  if (complete_location(location, routine) == Completion::kNoRoom) {
    fmt::print(stderr,
               "cambio: the folder {} of {} in {} cannot take the file name within {} "
               "characters; the file is not opened\n",
               printable(trimmed(location)), printable(trimmed(routine)), kTablePath, kMaxLocation);
    return RECMGR_STATUS_INVALID_FILE_NAME;
  }
  path = trimmed(location);
  return RECMGR_STATUS_OK;
}

}  // namespace cambio::host::file_location
