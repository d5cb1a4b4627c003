// The file-location table HOST\FILELOC.DAT: a record-manager file of file_location::Entry
// records keyed by routine name, built from the configuration HOST\FILELOC.CFG.
//
// The table is made when it is first needed and missing (make_missing_table, the layout's
// make_missing, so KEPLA02 and KEPLR01 make it on their first call), and again on request
// (load_table with replace, behind `cambio locations load`). Either way the configuration is
// read first -- the default one is written when there is none -- and a configuration with a bad
// line makes no table and leaves the one there as it was. The table is built whole under a
// temporary name and put in place at once (files/file_rebuild.hpp): no process ever reads a
// half-filled table. A replace closes this process's own KEPLA02 handle on the table first; a
// table that another process has open is not replaced.
#ifndef CAMBIO_HOST_LOCATIONS_LOCATION_TABLE_HPP_
#define CAMBIO_HOST_LOCATIONS_LOCATION_TABLE_HPP_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cambio/runtime.h"
#include "host/files/host_file_layout.hpp"
#include "host/locations/file_location_record.hpp"

namespace cambio::host::file_location {

inline constexpr std::string_view kTablePath = "HOST\\FILELOC.DAT";

// Makes the missing table from the configuration; the reason it cannot goes to stderr. Answers
// a record-manager status: 12 when the configuration gives no table.
int make_missing_table(void* common);

inline constexpr KeySegment kTableKey[] = {{1, 8, 0}};
inline constexpr HostFileLayout kTable{kTablePath, kLength, 1024, kTableKey, &make_missing_table};

struct TableLoad {
  int status = 0;  // record-manager status; 0 when the table was built
  std::size_t entries = 0;
  bool wrote_default = false;  // the configuration was missing, and the default was written
  std::string problem;         // why there is no table, for a person
  bool ok() const { return status == 0; }
};

// Builds the table from the configuration; replace: in place of a table that is there.
CAMBIO_RT_API TableLoad load_table(void* common, bool replace);

struct TableListing {
  int status = 0;              // 0, or the record-manager status that stopped the reading
  std::vector<Entry> entries;  // in key order
};

// Every entry of the table, which is made first when it is missing.
CAMBIO_RT_API TableListing list_table(void* common);

}  // namespace cambio::host::file_location

#endif  // CAMBIO_HOST_LOCATIONS_LOCATION_TABLE_HPP_
