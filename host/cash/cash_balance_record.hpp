// The teller's cash balance, 94 bytes: one record per branch, user, box, date and currency,
// kept by the host's balance routines VANTA02 (HOST\CASHBAL.DAT) and VANTA91 (the balances of
// the "C" module, HOST\CASHBALC.DAT), each looked up in the file-location table under its name.
//
//   offset 0    width 4    branch
//          4          8    user, zoned
//          12         5    "00000"
//          17         3    box, zoned
//          20         8    date YYYYMMDD, zoned
//          28         3    currency, zoned ("000" local)
//          31         40   five amounts, packed 15 digits 2 decimals each: three the posting
//                          keeps at zero, then the totals of side 1 (received) and side 2 (paid)
//          71         23   the host's, kept as they come
//
// Key 0, unique: positions 1 to 31.
#ifndef CAMBIO_HOST_CASH_CASH_BALANCE_RECORD_HPP_
#define CAMBIO_HOST_CASH_CASH_BALANCE_RECORD_HPP_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "cambio/runtime.h"
#include "host/files/host_file_layout.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::cash_balance {

inline constexpr std::size_t kLength = 94;

inline constexpr fields::Text kBranch{0, 4};
inline constexpr fields::Zoned kUserCode{4, 8};
inline constexpr fields::Zoned kZeros{12, 5};
inline constexpr fields::Zoned kBoxNumber{17, 3};
inline constexpr fields::Zoned kDate{20, 8};
inline constexpr fields::Zoned kCurrency{28, 3};
inline constexpr fields::Packed kFirstAmount{31, 15, 2};
inline constexpr fields::Packed kSecondAmount{39, 15, 2};
inline constexpr fields::Packed kThirdAmount{47, 15, 2};
inline constexpr fields::Packed kReceivedTotal{55, 15, 2};
inline constexpr fields::Packed kPaidTotal{63, 15, 2};
inline constexpr fields::Text kHostPart{71, 23};

static_assert(kHostPart.offset + kHostPart.length == kLength);

inline constexpr KeySegment kKey[] = {{1, 31, 0}};
inline constexpr HostFileLayout kFile{"HOST\\CASHBAL.DAT", kLength, 1024, kKey, nullptr, "VANTA02"};
inline constexpr HostFileLayout kModuleCFile{
    "HOST\\CASHBALC.DAT", kLength, 1024, kKey, nullptr, "VANTA91"};

// One line for a person:
//   0101 user 00000042 box 001 20261222 currency 840  received 1500.00  paid 0.00
CAMBIO_RT_API std::string describe(std::span<const char> record);

}  // namespace cambio::host::cash_balance

#endif  // CAMBIO_HOST_CASH_CASH_BALANCE_RECORD_HPP_
