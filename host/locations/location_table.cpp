/*
 * Builds the file-location table from its configuration text and reads it back as entries. A load
 * reads, parses and encodes everything before it touches the table, so a bad configuration stops
 * it early. Opening through kTable can lead back into make_missing_table, which is a load without
 * replacement.
 */
#include "host/locations/location_table.hpp"

#include <fmt/format.h>

#include "cambio/recmgr.h"
#include "host/files/file_rebuild.hpp"
#include "host/files/keyed_file.hpp"
#include "host/locations/configuration_file.hpp"
#include "host/locations/location_configuration.hpp"
#include "runtime/cancel.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::host::file_location {

TableLoad load_table(void* common, bool replace) {
  TableLoad load;
  const ConfigurationText configuration = read_configuration_file();
  load.wrote_default = configuration.wrote_default;
  if (!configuration.ok) {
    load.status = RECMGR_STATUS_FILE_NOT_FOUND;
    load.problem = configuration.problem;
    return load;
  }
  const Configuration parsed = parse_configuration(configuration.text);
  // A bad line answers the same status as an unreadable configuration; only problem tells the two
  // apart.
  if (!parsed.ok()) {
    load.status = RECMGR_STATUS_FILE_NOT_FOUND;
    load.problem = fmt::format("{} {}", kConfigurationPath, parsed.error);
    return load;
  }
  std::vector<std::string> records;
  for (const Entry& entry : parsed.entries) records.push_back(record_of(entry));
  // This process's own handle on the table would keep it from being replaced.
  if (replace) rt::cancel("KEPLA02");
  load.status = rebuild_host_file(common, kTable, records, replace, load.problem);
  if (load.ok()) load.entries = records.size();
  return load;
}

int make_missing_table(void* common) {
  // Loads without replace, so KEPLA02, whose own first call may have led here, is not cancelled in
  // the middle of it. Only the status goes back to the opener, which is why the reason is printed
  // here.
  const TableLoad load = load_table(common, false);
  if (!load.ok()) {
    fmt::print(stderr, "cambio: the file-location table {} is missing and cannot be made: {}\n",
               kTablePath, rt::terminal_text(load.problem));
  } else if (load.wrote_default) {
    fmt::print(stderr, "cambio: {} was missing; the default configuration was written there\n",
               kConfigurationPath);
  }
  return load.status;
}

TableListing list_table(void* common) {
  TableListing listing;
  KeyedFile table(kTable);
  listing.status = table.open(common, RECMGR_MODE_READ_ONLY);
  std::string record(kLength, ' ');
  int status = listing.status;
  if (status == RECMGR_STATUS_OK) status = table.read_first(common, 0, record);
  while (status == RECMGR_STATUS_OK) {
    listing.entries.push_back(entry_of(record));
    status = table.read_next(common, record);
  }
  // Reaching the end of the file is how a complete reading finishes, so it becomes 0. A failed
  // open skips the loop and keeps its status; a read that fails midway keeps its status too, along
  // with the entries gathered so far.
  listing.status = status == RECMGR_STATUS_END_OF_FILE ? RECMGR_STATUS_OK : status;
  return listing;
}

}  // namespace cambio::host::file_location
