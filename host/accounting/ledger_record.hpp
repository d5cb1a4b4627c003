// The ledger HOST\LEDGER.DAT, written by GLIRR04: one record of 425 bytes per posting line, in
// the order the lines came, numbered within their voucher.
//
//   offset 0    width 18   the voucher key: branch (4), business date (8), transaction (6)
//          18         3    line number within the voucher, zoned, from 001
//          21         404  the posting line as it came (posting_line.hpp)
//
// Key 0, unique: positions 1 to 21, the voucher key and the line number; so a voucher's lines
// are together and in order, and the whole ledger reads by branch, date and transaction. The
// file is looked up in the file-location table under GLIRR04.
#ifndef CAMBIO_HOST_ACCOUNTING_LEDGER_RECORD_HPP_
#define CAMBIO_HOST_ACCOUNTING_LEDGER_RECORD_HPP_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "cambio/runtime.h"
#include "host/accounting/posting_line.hpp"
#include "host/files/host_file_layout.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::ledger {

inline constexpr std::size_t kLength = 425;

inline constexpr fields::Text kVoucherKey{0, posting_line::kVoucherKeyLength};
inline constexpr fields::Text kBranch{0, 4};
inline constexpr fields::Zoned kBusinessDate{4, 8};
inline constexpr fields::Zoned kTransactionNumber{12, 6};
inline constexpr fields::Zoned kLineNumber{18, 3};
inline constexpr std::size_t kPostingLine = 21;

static_assert(kPostingLine + posting_line::kLength == kLength);

inline constexpr int kLastLineNumber = 999;

inline constexpr std::string_view kPath = "HOST\\LEDGER.DAT";
inline constexpr KeySegment kKey[] = {{1, 21, 0}};
inline constexpr HostFileLayout kFile{kPath, kLength, 4096, kKey, nullptr, "GLIRR04"};

// The ledger record of a posting line (kLength bytes of posting line) with its line number.
std::string record_of(std::span<const char> posting_line, int line_number);

// The posting line a ledger record holds.
inline std::span<const char> posting_line_of(std::span<const char> record) {
  return record.subspan(kPostingLine, posting_line::kLength);
}

// One line for a person:
//   0101 20261222 000123 001 debit  1101010101      840       1500.00 rate 3.450  COMPRA M.E.
CAMBIO_RT_API std::string describe(std::span<const char> record);

}  // namespace cambio::host::ledger

#endif  // CAMBIO_HOST_ACCOUNTING_LEDGER_RECORD_HPP_
