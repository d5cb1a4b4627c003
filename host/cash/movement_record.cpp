/*
 * Words one movement leg as a single line, with side 1 as receives and side 2 as pays.
 */
#include "host/cash/movement_record.hpp"

#include <fmt/format.h>

#include "host/system/error_log_line.hpp"
#include "host/system/listing_text.hpp"

namespace cambio::host::movement {

namespace rm = records::movement;

// kLength bytes are viewed whatever the span's size, so a shorter record must not be passed.
std::string describe(std::span<const char> record) {
  const fields::ConstRecord in(record.data(), kLength);
  // Serves the zoned fields and keeps their leading zeros; movement_date goes through amount_text
  // instead, like the leg's amount.
  auto text = [&](fields::Zoned field) {
    return printable(fields::read(in, fields::as_text(field)));
  };
  const std::string_view side = fields::read(in, rm::movement_side);
  return fmt::format(
      "{} user {} {} box {} currency {} group {} type {} {:<8} transaction {} {:>14}  {:<25}  "
      "dated {}",
      printable(fields::read(in, rm::operation_branch)), text(rm::user_code),
      text(rm::business_date), text(rm::box_number), text(rm::movement_currency),
      text(rm::movement_group), text(rm::operation_type),
      side == "1"   ? "receives"
      : side == "2" ? "pays"
                    : "?",
      text(rm::transaction_number), amount_text(in, rm::leg_amount_value),
      printable(trimmed_text(fields::read(in, rm::operation_description))),
      amount_text(in, rm::movement_date));
}

}  // namespace cambio::host::movement
