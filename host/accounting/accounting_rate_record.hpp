// The accounting exchange rates HOST\ACCTRATE.DAT, served by GLIRA16: one record of 64 bytes per
// branch and currency, the rate the accounting values foreign lines at.
//
// Its fields are records/accounting_rate.hpp.
//
// Key 0, unique: positions 1 to 7, branch and currency. The file is looked up in the
// file-location table under GLIRA16.
#ifndef CAMBIO_HOST_ACCOUNTING_ACCOUNTING_RATE_RECORD_HPP_
#define CAMBIO_HOST_ACCOUNTING_ACCOUNTING_RATE_RECORD_HPP_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "host/files/host_file_layout.hpp"
#include "records/accounting_rate.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::accounting_rate {

inline constexpr std::size_t kLength = records::accounting_rate::kLength;

inline constexpr std::size_t kKeyLength = 7;

inline constexpr std::string_view kPath = "HOST\\ACCTRATE.DAT";
inline constexpr KeySegment kKey[] = {{1, kKeyLength, 0}};
inline constexpr HostFileLayout kFile{kPath, kLength, 1024, kKey, nullptr, "GLIRA16"};

// "0101 840 set 20261222 rate 3.450000"
std::string describe(std::span<const char> record);

}  // namespace cambio::host::accounting_rate

#endif  // CAMBIO_HOST_ACCOUNTING_ACCOUNTING_RATE_RECORD_HPP_
