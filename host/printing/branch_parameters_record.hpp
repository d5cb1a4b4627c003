// The branch parameters of the vouchers, HOST\BRPARAMS.DAT, served by VANTA73: one record of
// 128 bytes per branch.
//
//   offset 0    width 4    branch code
//          4          20   branch name
//          24         2    number of copies of the narrow voucher, "01" to "09"
//          26         102  spaces
//
// Key 0, unique: positions 1 to 4, the branch code. The file is looked up in the file-location
// table under VANTA73.
#ifndef CAMBIO_HOST_PRINTING_BRANCH_PARAMETERS_RECORD_HPP_
#define CAMBIO_HOST_PRINTING_BRANCH_PARAMETERS_RECORD_HPP_

#include <cstddef>
#include <string>
#include <string_view>

#include "host/files/host_file_layout.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::branch_parameters {

inline constexpr std::size_t kLength = 128;

inline constexpr fields::Text kBranchCode{0, 4};
inline constexpr fields::Text kBranchName{4, 20};
inline constexpr fields::Text kCopies{24, 2};

inline constexpr std::string_view kPath = "HOST\\BRPARAMS.DAT";
inline constexpr KeySegment kKey[] = {{1, 4, 0}};
inline constexpr HostFileLayout kFile{kPath, kLength, 1024, kKey, nullptr, "VANTA73"};

// A branch's parameters record, spaces where it has no field; copies as its two characters.
std::string make(std::string_view branch_code, std::string_view branch_name,
                 std::string_view copies);

}  // namespace cambio::host::branch_parameters

#endif  // CAMBIO_HOST_PRINTING_BRANCH_PARAMETERS_RECORD_HPP_
