// The printer assignments: which printer a station, an operator or an operator's box prints
// on. Four files of 151-byte records, one per routine, in two shapes that differ only in the
// length of their key:
//
//   KEPLA54   HOST\PRINTERS.DAT   by station or operator (8-character key), and the
//                                 installation's default printer under "00000000"
//   KEPLA118  HOST\PRTBOX.DAT     by operator and box (12-character key: user code of 8, box
//                                 code of 4)
//   Kepla148  HOST\AMLPRT.DAT     as KEPLA54, for the printers of the anti-money-laundering desk
//   Kepla149  HOST\AMLPRTBX.DAT   as KEPLA118, for the same desk
//
// Its fields are records/printer_assignment.hpp.
//
// Key 0, unique: the key, positions 1 to 8 or 1 to 12. Each file is looked up in the
// file-location table under its routine's name.
#ifndef CAMBIO_HOST_PRINTING_PRINTER_ASSIGNMENT_RECORD_HPP_
#define CAMBIO_HOST_PRINTING_PRINTER_ASSIGNMENT_RECORD_HPP_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "host/files/host_file_layout.hpp"
#include "records/printer_assignment.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::printer_assignment {

inline constexpr std::size_t kLength = records::printer_assignment::kLength;
// The work area every printer-assignment routine is passed after the record: the caller's.
inline constexpr std::size_t kWorkAreaLength = records::printer_assignment::kWorkAreaLength;

inline constexpr std::size_t kStationKeyLength = records::printer_assignment::kStationKeyLength;
inline constexpr std::size_t kBoxKeyLength = records::printer_assignment::kBoxKeyLength;
// The station key of the installation's default printer.
inline constexpr std::string_view kDefaultKey = "00000000";

// The fields of a record whose key has key_length characters.
constexpr fields::Text key(std::size_t key_length) { return {0, key_length}; }
constexpr fields::Text description(std::size_t key_length) { return {key_length, 35}; }
constexpr fields::Text printer_code(std::size_t key_length) { return {key_length + 35, 2}; }

inline constexpr KeySegment kStationKey[] = {{1, kStationKeyLength, 0}};
inline constexpr KeySegment kBoxKey[] = {{1, kBoxKeyLength, 0}};

// Each routine's file; the routine is the layout's routine name.
inline constexpr HostFileLayout kFiles[] = {
    {"HOST\\PRINTERS.DAT", kLength, 1024, kStationKey, nullptr, "KEPLA54"},
    {"HOST\\PRTBOX.DAT", kLength, 1024, kBoxKey, nullptr, "KEPLA118"},
    {"HOST\\AMLPRT.DAT", kLength, 1024, kStationKey, nullptr, "KEPLA148"},
    {"HOST\\AMLPRTBX.DAT", kLength, 1024, kBoxKey, nullptr, "KEPLA149"},
};

// The key length of a file of kFiles.
constexpr std::size_t key_length_of(const HostFileLayout& file) { return file.segments[0].length; }

// An assignment with a key of key_length characters (8 or 12), spaces where it has no field.
std::string make(std::size_t key_length, std::string_view key_value, std::string_view description,
                 std::string_view printer_code);

}  // namespace cambio::host::printer_assignment

#endif  // CAMBIO_HOST_PRINTING_PRINTER_ASSIGNMENT_RECORD_HPP_
