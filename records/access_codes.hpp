// The codes an access call carries in its text parameters: the operation (five zoned digits of a
// record-manager operation), the key number, the open mode, and the status it hands back (seven
// zoned digits of a record-manager status). Every caller of an access module or of a host
// access routine sets and tests these, so they are named once here.
#ifndef CAMBIO_RECORDS_ACCESS_CODES_HPP_
#define CAMBIO_RECORDS_ACCESS_CODES_HPP_

#include <string_view>

namespace cambio::records::access {

// operation
inline constexpr std::string_view close = "00001";
inline constexpr std::string_view insert = "00002";
inline constexpr std::string_view update = "00003";
inline constexpr std::string_view erase = "00004";
inline constexpr std::string_view get_equal = "00005";
inline constexpr std::string_view get_next = "00006";
inline constexpr std::string_view get_greater_or_equal = "00009";

// key-number: the primary key, and the fourth key by which the posting engine reads its
// working copy
inline constexpr std::string_view primary_key = "0000";
inline constexpr std::string_view key_4 = "0004";

// open-mode: "00r" reads (and unlocks after the call); "000" writes
inline constexpr std::string_view read_mode = "00r";
inline constexpr std::string_view write_mode = "000";

// status
inline constexpr std::string_view done = "0000000";
inline constexpr std::string_view file_not_open = "0000003";
inline constexpr std::string_view not_found = "0000004";
inline constexpr std::string_view duplicate_key = "0000005";
inline constexpr std::string_view end_of_file = "0000009";
inline constexpr std::string_view locked = "0000084";

}  // namespace cambio::records::access

#endif  // CAMBIO_RECORDS_ACCESS_CODES_HPP_
