// KEPLR01: the default location of a routine that has no entry in the file-location table.
//
// (common area, routine name of 8, location of 44, record length as 16-bit binary, page size as
// 16-bit binary, result of 2). The table's entry under "DEFAULT " names a folder in its first
// location; the routine's file is in it, under the routine name without trailing spaces and
// ".DAT" (location_completion.hpp): result "00". Without a usable DEFAULT entry -- none, one
// whose first location is no folder, a folder with no room for the name, a table that cannot
// be read -- the location is spaces and the result "35". Record length and page size come back
// 0 either way: the caller knows its own. Every call adds a line to the error log saying that
// the routine has no entry and what it was given, so an administrator sees the gap. The routine
// keeps no data between calls: the table is opened and closed on each.
#include <fmt/format.h>

#include <cstring>
#include <span>
#include <string>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "host/files/keyed_file.hpp"
#include "host/locations/file_location_record.hpp"
#include "host/locations/location_completion.hpp"
#include "host/locations/location_table.hpp"
#include "host/system/error_log_line.hpp"
#include "host/system/host_file.hpp"
#include "host/system/host_log.hpp"
#include "runtime/fields/fields.hpp"

namespace {

namespace fl = cambio::host::file_location;

constexpr std::string_view kDefaultKey = "DEFAULT ";

// Fills the location from the DEFAULT entry; the reason when it cannot, else empty.
std::string default_location(void* common, std::string_view routine, std::span<char> location) {
  if (fl::trimmed(routine).empty()) return "no routine name was given";
  cambio::host::KeyedFile table(fl::kTable);
  std::string record(fl::kLength, ' ');
  int status = table.open(common, RECMGR_MODE_READ_ONLY);
  if (status == RECMGR_STATUS_OK) status = table.read_equal(common, 0, kDefaultKey, record);
  if (status == RECMGR_STATUS_KEY_NOT_FOUND) return "the table has no DEFAULT entry";
  if (status != RECMGR_STATUS_OK) {
    return fmt::format("the table {} cannot be read (record manager status {})", fl::kTablePath,
                       status);
  }
  const std::string_view folder = fl::trimmed(cambio::fields::read(
      cambio::fields::ConstRecord(record), cambio::records::file_location::first_location));
  if (!fl::names_folder(folder)) {
    return fmt::format("the DEFAULT entry's first location {} is no folder",
                       cambio::host::printable(folder));
  }
  std::string completed(fl::kMaxLocation, ' ');
  std::copy(folder.begin(), folder.end(), completed.begin());
  if (fl::complete_location(completed, routine) != fl::Completion::kCompleted) {
    return fmt::format("the DEFAULT folder {} cannot take the file name within {} characters",
                       cambio::host::printable(folder), fl::kMaxLocation);
  }
  std::copy(completed.begin(), completed.end(), location.begin());
  return {};
}

}  // namespace

extern "C" CAMBIO_RT_API int KEPLR01(void* common, void* routine_name, void* location,
                                     void* record_length, void* page_size, void* result) {
  const std::string_view routine(static_cast<const char*>(routine_name), fl::kMaxRoutineName);
  const std::span<char> field(static_cast<char*>(location), fl::kMaxLocation);
  std::fill(field.begin(), field.end(), ' ');
  cambio::fields::write(cambio::fields::Record(record_length, 2), cambio::fields::Binary16{0}, 0);
  cambio::fields::write(cambio::fields::Record(page_size, 2), cambio::fields::Binary16{0}, 0);

  const std::string problem = default_location(common, routine, field);
  std::memcpy(result, problem.empty() ? "00" : "35", 2);

  const std::string given =
      problem.empty()
          ? fmt::format("the default location {} is given",
                        cambio::host::printable(fl::trimmed({field.data(), field.size()})))
          : fmt::format("no location is given: {}", problem);
  const std::string line = fmt::format("{} routine={} has no file-location entry in {}; {}\n",
                                       cambio::host::error_log_prefix(common),
                                       cambio::host::printable(routine), fl::kTablePath, given);
  if (!cambio::host::append_to_host_log(cambio::host::kErrorLogPath, line, common, "KEPLR01")) {
    fmt::print(stderr, "cambio: the error log could not be written\n");
  }
  return 0;
}
