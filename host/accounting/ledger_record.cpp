/*
 * Builds a ledger record from a posting line and turns a stored record into readable text. The
 * voucher key is copied out of the line to the front, because the ledger's key is the first 21
 * bytes; describe takes the key parts and line number from that front and the rest from the line
 * inside.
 */
#include "host/accounting/ledger_record.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "host/system/error_log_line.hpp"
#include "host/system/listing_text.hpp"

namespace cambio::host::ledger {

namespace pl = posting_line;
namespace rpl = cambio::records::posting_line;

std::string record_of(std::span<const char> line, int line_number) {
  std::string record(kLength, ' ');
  const fields::Record out(record.data(), record.size());
  const fields::ConstRecord in(line.data(), pl::kLength);
  fields::write(out, kVoucherKey, pl::voucher_key(in));
  fields::write(out, kLineNumber, std::int64_t{line_number});
  std::copy_n(line.begin(), pl::kLength, record.begin() + kPostingLine);
  return record;
}

// Dates and numbers are read as text to keep their leading zeros; a mark other than 1 or 2 shows
// as a question mark.
std::string describe(std::span<const char> record) {
  const fields::ConstRecord in(record.data(), kLength);
  const fields::ConstRecord line(posting_line_of(record));
  const std::string_view side = fields::read(line, rpl::debit_credit);
  return fmt::format("{} {} {} {} {:<6} {:<15} {} {:>14} rate {}  {}",
                     printable(fields::read(in, kBranch)),
                     printable(fields::read(in, fields::as_text(kBusinessDate))),
                     printable(fields::read(in, fields::as_text(kTransactionNumber))),
                     printable(fields::read(in, fields::as_text(kLineNumber))),
                     side == pl::kDebit    ? "debit"
                     : side == pl::kCredit ? "credit"
                                           : "?",
                     printable(trimmed_text(fields::read(line, rpl::account))),
                     printable(fields::read(line, fields::as_text(rpl::currency_code))),
                     amount_text(line, rpl::amount), amount_text(line, rpl::rate),
                     printable(trimmed_text(fields::read(line, rpl::description))));
}

}  // namespace cambio::host::ledger
