/*
 * Words a closed voucher's record as one line of text without recomputing anything: totals and
 * state are shown as they were stored.
 */
#include "host/accounting/voucher_record.hpp"

#include <fmt/format.h>

#include "host/system/error_log_line.hpp"
#include "host/system/listing_text.hpp"

namespace cambio::host::voucher {

// record must hold kLength bytes or more. The line count is decoded as a number, so 004 shows as
// 4, while dates and the transaction are read as text and keep their zeros. A state other than B
// or U shows as a question mark.
std::string describe(std::span<const char> record) {
  const fields::ConstRecord in(record.data(), kLength);
  const std::string_view state = fields::read(in, kState);
  return fmt::format("{} {} {} {:>3} lines  debit {:>14}  credit {:>14}  {:<10}  closed {} {}",
                     printable(fields::read(in, kBranch)),
                     printable(fields::read(in, fields::as_text(kBusinessDate))),
                     printable(fields::read(in, fields::as_text(kTransactionNumber))),
                     fields::read(in, kLineCount).to_int64(), amount_text(in, kDebitTotal),
                     amount_text(in, kCreditTotal),
                     state == kBalanced     ? "balanced"
                     : state == kUnbalanced ? "UNBALANCED"
                                            : "?",
                     printable(fields::read(in, fields::as_text(kClosingDate))),
                     printable(fields::read(in, fields::as_text(kClosingTime))));
}

}  // namespace cambio::host::voucher
