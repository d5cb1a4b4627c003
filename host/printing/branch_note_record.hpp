// The branch notes, HOST\BRNOTES.DAT, served by VANTA12: one record of 128 bytes per branch,
// whose note the voucher routines print at the foot of the customer's voucher.
//
// Its fields are records/branch_note.hpp.
//
// Key 0, unique: positions 1 to 4, the branch code. The file is looked up in the file-location
// table under VANTA12.
#ifndef CAMBIO_HOST_PRINTING_BRANCH_NOTE_RECORD_HPP_
#define CAMBIO_HOST_PRINTING_BRANCH_NOTE_RECORD_HPP_

#include <cstddef>
#include <string>
#include <string_view>

#include "host/files/host_file_layout.hpp"
#include "records/branch_note.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::branch_note {

inline constexpr std::size_t kLength = records::branch_note::kLength;

inline constexpr std::string_view kPath = "HOST\\BRNOTES.DAT";
inline constexpr KeySegment kKey[] = {{1, 4, 0}};
inline constexpr HostFileLayout kFile{kPath, kLength, 1024, kKey, nullptr, "VANTA12"};

// A branch's note record, spaces where it has no field.
std::string make(std::string_view branch_code, std::string_view note);

}  // namespace cambio::host::branch_note

#endif  // CAMBIO_HOST_PRINTING_BRANCH_NOTE_RECORD_HPP_
