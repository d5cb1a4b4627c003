/*
 * Holds this process's own locations in one map and lays them over what a table read returned.
 * Giving and looking up both normalise the name through routine_key, so a padded record field and
 * a plain string reach the same entry.
 */
#include "host/locations/process_locations.hpp"

#include <algorithm>
#include <map>

#include "cambio/recmgr.h"
#include "host/locations/file_location_record.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::file_location {
namespace {

std::map<std::string, ProcessLocation, std::less<>>& given_locations() {
  // Never destroyed: the module may look a file up while the process ends.
  static auto* locations = new std::map<std::string, ProcessLocation, std::less<>>;
  return *locations;
}

// Cuts to 8 characters, then trims, then upper-cases ASCII letters only: "huska01 " becomes
// "HUSKA01".
std::string routine_key(std::string_view routine) {
  std::string key(trimmed(routine.substr(0, std::min(routine.size(), kMaxRoutineName))));
  for (char& c : key) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return key;
}

}  // namespace

// Giving a routine a second location replaces its first.
void give_process_location(std::string_view routine, const ProcessLocation& given) {
  given_locations()[routine_key(routine)] = given;
}

void take_back_process_locations() { given_locations().clear(); }

// The pointer leads into the map itself, so it must not be used after take_back_process_locations.
const ProcessLocation* process_location(std::string_view routine) {
  if (given_locations().empty()) return nullptr;
  const auto found = given_locations().find(routine_key(routine));
  return found == given_locations().end() ? nullptr : &found->second;
}

int with_process_location(std::span<char> record, int status) {
  if (record.size() != kLength) return status;
  // Other statuses, such as a locked record, pass through, so a given location does not hide
  // trouble with the table.
  if (status != RECMGR_STATUS_OK && status != RECMGR_STATUS_KEY_NOT_FOUND) return status;
  const ProcessLocation* given = process_location({record.data(), kMaxRoutineName});
  if (given == nullptr) return status;
  // Without an entry only the routine name in the record counts, so the whole record is built anew
  // from it and the given numbers.
  if (status == RECMGR_STATUS_KEY_NOT_FOUND) {
    Entry entry;
    entry.routine = routine_key({record.data(), kMaxRoutineName});
    entry.record_length = given->record_length;
    entry.page_size = given->page_size;
    const std::string filled = record_of(entry);
    std::copy(filled.begin(), filled.end(), record.begin());
  }
  // The entry's record length and page size stay the table's: the files are made as the
  // root's are.
  const fields::Record out(record.data(), record.size());
  // Must follow the fill above, which would overwrite the location. The second location is emptied
  // so the table's does not stay beside the given one.
  fields::write(out, records::file_location::first_location, given->location);
  fields::write(out, records::file_location::second_location, std::string_view{});
  return RECMGR_STATUS_OK;
}

}  // namespace cambio::host::file_location
