/*
 * Shows the file-location table and rebuilds it, turning the answers of the table's own functions
 * into lines for an administrator and an exit code. Results go to stdout and failures to stderr.
 * Text that comes from the table or from a load's problem passes through terminal_text before it
 * is printed.
 */
#include "apps/cambio/locations_command.hpp"

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "apps/cambio/record_files_access.hpp"
#include "host/locations/configuration_file.hpp"
#include "host/locations/location_table.hpp"
#include "host/system/record_manager_names.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::app {
namespace {

namespace fl = host::file_location;

std::string status_text(int status) {
  const std::string_view name = host::status_name(status);
  return name.empty() ? fmt::format("status {}", status)
                      : fmt::format("status {} ({})", status, name);
}

// One line of the listing, without trailing spaces.
std::string row(std::string_view routine, std::string_view length, std::string_view page,
                std::string_view first, std::string_view second) {
  // The heading and the entries share these widths, which put the second location at column 70.
  // They are minimums: a longer value is not cut but pushes the rest of its line to the right.
  std::string line =
      fmt::format("{:<8} {:>6} {:>5}  {:<44}  {}", routine, length, page, first, second);
  // A line of spaces alone gives npos, and npos + 1 is 0, so it becomes empty without a case of
  // its own.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

}  // namespace

int list_locations() {
  if (!record_files_readable()) return 1;
  const fl::TableListing listing = fl::list_table(nullptr);
  if (listing.status != 0) {
    fmt::print(stderr, "cambio: the file-location table {} cannot be read: record manager {}\n",
               fl::kTablePath, status_text(listing.status));
    return 1;
  }
  fmt::print("{}\n", row("routine", "record", "page", "first location", "second location"));
  for (const fl::Entry& entry : listing.entries) {
    fmt::print("{}\n", rt::terminal_text(row(entry.routine, std::to_string(entry.record_length),
                                             std::to_string(entry.page_size), entry.first_location,
                                             entry.second_location)));
  }
  fmt::print("{} {} in {}\n", listing.entries.size(),
             listing.entries.size() == 1 ? "entry" : "entries", fl::kTablePath);
  return 0;
}

int load_locations() {
  const fl::TableLoad load = fl::load_table(nullptr, true);
  // Said before the result is judged, because the default file has been written even when the load
  // then fails.
  if (load.wrote_default) {
    fmt::print("{} was missing: the default configuration was written there\n",
               fl::kConfigurationPath);
  }
  if (!load.ok()) {
    fmt::print(stderr, "cambio: the file-location table is not loaded: {}; {} is left as it was\n",
               rt::terminal_text(load.problem), fl::kTablePath);
    return 1;
  }
  fmt::print("{} {} loaded from {} into {}\n", load.entries,
             load.entries == 1 ? "entry" : "entries", fl::kConfigurationPath, fl::kTablePath);
  return 0;
}

}  // namespace cambio::app
