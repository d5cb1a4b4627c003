// The accounting exchange rates HOST\ACCTRATE.DAT, served by GLIRA16: one record of 64 bytes per
// branch and currency, the rate the accounting values foreign lines at.
//
//   offset 0    width 4    branch code
//          4          3    currency, zoned
//          7          8    date the rate was set YYYYMMDD, zoned
//          15         6    accounting rate, packed 11 digits, 6 decimals
//          21         43   spaces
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
#include "runtime/fields/fields.hpp"

namespace cambio::host::accounting_rate {

inline constexpr std::size_t kLength = 64;

inline constexpr fields::Text kBranchCode{0, 4};
inline constexpr fields::Zoned kCurrency{4, 3};
inline constexpr fields::Zoned kRateDate{7, 8};
inline constexpr fields::Packed kAccountingRate{15, 11, 6};

inline constexpr std::size_t kKeyLength = 7;

inline constexpr std::string_view kPath = "HOST\\ACCTRATE.DAT";
inline constexpr KeySegment kKey[] = {{1, kKeyLength, 0}};
inline constexpr HostFileLayout kFile{kPath, kLength, 1024, kKey, nullptr, "GLIRA16"};

// "0101 840 set 20261222 rate 3.450000"
std::string describe(std::span<const char> record);

}  // namespace cambio::host::accounting_rate

#endif  // CAMBIO_HOST_ACCOUNTING_ACCOUNTING_RATE_RECORD_HPP_
