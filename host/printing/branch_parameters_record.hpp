// The branch parameters of the vouchers, HOST\BRPARAMS.DAT, served by VANTA73: one record of
// 128 bytes per branch.
//
// Its fields are records/branch_parameters.hpp.
//
// Key 0, unique: positions 1 to 4, the branch code. The file is looked up in the file-location
// table under VANTA73.
#ifndef CAMBIO_HOST_PRINTING_BRANCH_PARAMETERS_RECORD_HPP_
#define CAMBIO_HOST_PRINTING_BRANCH_PARAMETERS_RECORD_HPP_

#include <cstddef>
#include <string>
#include <string_view>

#include "host/files/host_file_layout.hpp"
#include "records/branch_parameters.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::branch_parameters {

inline constexpr std::size_t kLength = records::branch_parameters::kLength;

inline constexpr std::string_view kPath = "HOST\\BRPARAMS.DAT";
inline constexpr KeySegment kKey[] = {{1, 4, 0}};
inline constexpr HostFileLayout kFile{kPath, kLength, 1024, kKey, nullptr, "VANTA73"};

// A branch's parameters record, spaces where it has no field; copies as its two characters.
std::string make(std::string_view branch_code, std::string_view branch_name,
                 std::string_view copies);

}  // namespace cambio::host::branch_parameters

#endif  // CAMBIO_HOST_PRINTING_BRANCH_PARAMETERS_RECORD_HPP_
