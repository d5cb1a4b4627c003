// The host's side of the posting line (its fields are records/posting_line.hpp): one accounting
// line of an operation, as the posting routines hand it to the host's accounting routines GLIRR04
// and GLIRR96, which keep it in the ledger as it came.
//
// The voucher key names the accounting voucher the line belongs to: the line's branch, business
// date and transaction number, 18 bytes.
#ifndef CAMBIO_HOST_ACCOUNTING_POSTING_LINE_HPP_
#define CAMBIO_HOST_ACCOUNTING_POSTING_LINE_HPP_

#include <cstddef>
#include <string>

#include "records/posting_line.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::posting_line {

inline constexpr std::size_t kLength = records::posting_line::kLength;

inline constexpr std::string_view kLocalCurrency = "000";
inline constexpr std::string_view kDebit = "1";
inline constexpr std::string_view kCredit = "2";

inline constexpr std::size_t kVoucherKeyLength = 18;

// The voucher key of a line: branch, business date, transaction number.
inline std::string voucher_key(fields::ConstRecord line) {
  namespace rpl = records::posting_line;
  std::string key(fields::read(line, rpl::operation_branch));
  key += fields::read(line, fields::as_text(rpl::business_date));
  key += fields::read(line, fields::as_text(rpl::transaction_number));
  return key;
}

}  // namespace cambio::host::posting_line

#endif  // CAMBIO_HOST_ACCOUNTING_POSTING_LINE_HPP_
