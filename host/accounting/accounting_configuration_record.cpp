/*
 * Formats one configuration record as a line of listing text, passing its fields through
 * printable.
 */
#include "host/accounting/accounting_configuration_record.hpp"

#include <fmt/format.h>

#include "host/system/error_log_line.hpp"
#include "host/system/listing_text.hpp"

namespace cambio::host::accounting_configuration {

std::string describe(std::span<const char> record) {
  // The span's own size is not checked: it must hold at least kLength bytes.
  const fields::ConstRecord in(record.data(), kLength);
  // Padding to 22 columns never cuts a longer name.
  return fmt::format(
      "{} {:<22}  layout {}",
      printable(fields::read(in, records::accounting_configuration::branch_code)),
      printable(trimmed_text(fields::read(in, records::accounting_configuration::branch_name))),
      printable(fields::read(in, records::accounting_configuration::account_layout)));
}

}  // namespace cambio::host::accounting_configuration
