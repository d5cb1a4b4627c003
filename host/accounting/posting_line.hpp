// The posting line: 404 bytes, one accounting line of an operation, as the posting routines
// hand it to the host's accounting routines GLIRR04 and GLIRR96. The fields below are those the
// host reads; the rest of the line is kept in the ledger as it came.
//
// The voucher key names the accounting voucher the line belongs to: the line's branch, business
// date and transaction number, 18 bytes.
#ifndef CAMBIO_HOST_ACCOUNTING_POSTING_LINE_HPP_
#define CAMBIO_HOST_ACCOUNTING_POSTING_LINE_HPP_

#include <cstddef>
#include <string>

#include "runtime/fields/fields.hpp"

namespace cambio::host::posting_line {

inline constexpr std::size_t kLength = 404;

inline constexpr fields::Text kOperationBranch{0, 4};
inline constexpr fields::Zoned kCurrency{4, 3};  // "000" on local-currency lines
inline constexpr fields::Zoned kBusinessDate{19, 8};
inline constexpr fields::Zoned kTransactionNumber{28, 6};
inline constexpr fields::Text kAccount{34, 30};
inline constexpr fields::Text kDebitCredit{68, 1};  // "1" debit, "2" credit
inline constexpr fields::Text kDescription{69, 35};
inline constexpr fields::Packed kAmount{104, 15, 2};
// The line's exchange rate; +0 on a line that carries none.
inline constexpr fields::Packed kRate{112, 15, 3};

inline constexpr std::string_view kLocalCurrency = "000";
inline constexpr std::string_view kDebit = "1";
inline constexpr std::string_view kCredit = "2";

inline constexpr std::size_t kVoucherKeyLength = 18;

// The voucher key of a line: branch, business date, transaction number.
inline std::string voucher_key(fields::ConstRecord line) {
  std::string key(fields::read(line, kOperationBranch));
  key += fields::read(line, fields::as_text(kBusinessDate));
  key += fields::read(line, fields::as_text(kTransactionNumber));
  return key;
}

}  // namespace cambio::host::posting_line

#endif  // CAMBIO_HOST_ACCOUNTING_POSTING_LINE_HPP_
