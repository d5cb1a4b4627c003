/*
 * Words a teller's cash balance as one line, giving the side 1 total as received and the side 2
 * total as paid.
 */
#include "host/cash/cash_balance_record.hpp"

#include <fmt/format.h>

#include "host/system/error_log_line.hpp"
#include "host/system/listing_text.hpp"

namespace cambio::host::cash_balance {

// record must hold kLength bytes or more, as the view takes that length whatever the span's size.
std::string describe(std::span<const char> record) {
  const fields::ConstRecord in(record.data(), kLength);
  // Read as text, so user 42 keeps its zeros: 00000042.
  auto text = [&](fields::Zoned field) {
    return printable(fields::read(in, fields::as_text(field)));
  };
  return fmt::format(
      "{} user {} box {} {} currency {}  received {:>14}  paid {:>14}",
      printable(fields::read(in, records::cash_balance::operation_branch)),
      text(records::cash_balance::user_code), text(records::cash_balance::box_number),
      text(records::cash_balance::operation_date), text(records::cash_balance::currency),
      amount_text(in, records::cash_balance::side_1_total),
      amount_text(in, records::cash_balance::side_2_total));
}

}  // namespace cambio::host::cash_balance
