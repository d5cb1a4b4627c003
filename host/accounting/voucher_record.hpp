// The closed accounting vouchers HOST\VOUCHERS.DAT, written by GLIRR96: one record of 64 bytes
// per voucher, its totals in local currency.
//
//   offset 0    width 18   the voucher key: branch (4), business date (8), transaction (6)
//          18         3    number of lines, zoned
//          21         9    debit total, packed 17 digits, 2 decimals
//          30         9    credit total, packed 17 digits, 2 decimals
//          39         1    "B" balanced, "U" unbalanced
//          40         8    date of closing YYYYMMDD, zoned
//          48         8    time of closing HHMMSScc, zoned
//          56         8    spaces
//
// Key 0, unique: positions 1 to 18, the voucher key. A voucher closed again has its record
// replaced. The file is looked up in the file-location table under GLIRR96.
#ifndef CAMBIO_HOST_ACCOUNTING_VOUCHER_RECORD_HPP_
#define CAMBIO_HOST_ACCOUNTING_VOUCHER_RECORD_HPP_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "cambio/runtime.h"
#include "host/accounting/posting_line.hpp"
#include "host/files/host_file_layout.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::voucher {

inline constexpr std::size_t kLength = 64;

inline constexpr fields::Text kVoucherKey{0, posting_line::kVoucherKeyLength};
inline constexpr fields::Text kBranch{0, 4};
inline constexpr fields::Zoned kBusinessDate{4, 8};
inline constexpr fields::Zoned kTransactionNumber{12, 6};
inline constexpr fields::Zoned kLineCount{18, 3};
inline constexpr fields::Packed kDebitTotal{21, 17, 2};
inline constexpr fields::Packed kCreditTotal{30, 17, 2};
inline constexpr fields::Text kState{39, 1};
inline constexpr fields::Zoned kClosingDate{40, 8};
inline constexpr fields::Zoned kClosingTime{48, 8};

static_assert(kClosingTime.offset + kClosingTime.width() <= kLength);

inline constexpr std::string_view kBalanced = "B";
inline constexpr std::string_view kUnbalanced = "U";

inline constexpr std::string_view kPath = "HOST\\VOUCHERS.DAT";
inline constexpr KeySegment kKey[] = {{1, 18, 0}};
inline constexpr HostFileLayout kFile{kPath, kLength, 1024, kKey, nullptr, "GLIRR96"};

// One line for a person:
//   0101 20261222 000123  4 lines  debit 5175.00  credit 5175.00  balanced  closed 20261222 ...
CAMBIO_RT_API std::string describe(std::span<const char> record);

}  // namespace cambio::host::voucher

#endif  // CAMBIO_HOST_ACCOUNTING_VOUCHER_RECORD_HPP_
