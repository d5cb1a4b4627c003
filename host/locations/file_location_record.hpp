// An entry of the file-location table HOST\FILELOC.DAT, as its 174-byte record holds it and as
// the host's code handles it.
//
// Its fields are records/file_location.hpp.
#ifndef CAMBIO_HOST_LOCATIONS_FILE_LOCATION_RECORD_HPP_
#define CAMBIO_HOST_LOCATIONS_FILE_LOCATION_RECORD_HPP_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "records/file_location.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::file_location {

inline constexpr std::size_t kLength = records::file_location::kLength;

inline constexpr std::size_t kMaxRoutineName = records::file_location::routine_name.length;
inline constexpr std::size_t kMaxLocation = records::file_location::first_location.length;
inline constexpr int kMaxNumber = 9999;  // record length and page size have four digits

// An entry with its text fields trimmed of their padding.
struct Entry {
  std::string routine;  // upper case, at most 8 characters
  int record_length = 0;
  int page_size = 0;
  std::string first_location;
  std::string second_location;  // empty when there is none

  bool operator==(const Entry&) const = default;
};

// The record of an entry; fields too long for their place are cut.
std::string record_of(const Entry& entry);

// The entry a record holds. record is kLength bytes.
Entry entry_of(std::span<const char> record);

// A text field without its trailing spaces.
std::string_view trimmed(std::string_view field);

}  // namespace cambio::host::file_location

#endif  // CAMBIO_HOST_LOCATIONS_FILE_LOCATION_RECORD_HPP_
