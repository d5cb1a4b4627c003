/*
 * Formats one rate record as a line of listing text for a branch and currency.
 */
#include "host/accounting/accounting_rate_record.hpp"

#include <fmt/format.h>

#include "host/system/error_log_line.hpp"
#include "host/system/listing_text.hpp"

namespace cambio::host::accounting_rate {

std::string describe(std::span<const char> record) {
  // The view spans kLength whatever the span's size, so a shorter one would be read past its end.
  const fields::ConstRecord in(record.data(), kLength);
  // Currency and date are read as text, whatever their declared field types.
  return fmt::format(
      "{} {} set {} rate {}", printable(fields::read(in, records::accounting_rate::branch_code)),
      printable(fields::read(in, fields::as_text(records::accounting_rate::currency))),
      printable(fields::read(in, fields::as_text(records::accounting_rate::rate_date))),
      amount_text(in, records::accounting_rate::accounting_rate));
}

}  // namespace cambio::host::accounting_rate
