// The accounting configuration of a branch, HOST\ACCTCONF.DAT, served by GLIRA133: one record of
// 64 bytes per branch.
//
// Its fields are records/accounting_configuration.hpp.
//
// Key 0, unique: positions 1 to 4, the branch code. The file is looked up in the file-location
// table under GLIRA133.
#ifndef CAMBIO_HOST_ACCOUNTING_ACCOUNTING_CONFIGURATION_RECORD_HPP_
#define CAMBIO_HOST_ACCOUNTING_ACCOUNTING_CONFIGURATION_RECORD_HPP_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "host/files/host_file_layout.hpp"
#include "records/accounting_configuration.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::accounting_configuration {

inline constexpr std::size_t kLength = records::accounting_configuration::kLength;

inline constexpr std::string_view kPath = "HOST\\ACCTCONF.DAT";
inline constexpr KeySegment kKey[] = {{1, 4, 0}};
inline constexpr HostFileLayout kFile{kPath, kLength, 1024, kKey, nullptr, "GLIRA133"};

// "0101 CENTRAL BRANCH  layout 01"
std::string describe(std::span<const char> record);

}  // namespace cambio::host::accounting_configuration

#endif  // CAMBIO_HOST_ACCOUNTING_ACCOUNTING_CONFIGURATION_RECORD_HPP_
