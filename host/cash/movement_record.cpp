#include "host/cash/movement_record.hpp"

#include <fmt/format.h>

#include "host/system/error_log_line.hpp"
#include "host/system/listing_text.hpp"

namespace cambio::host::movement {

std::string describe(std::span<const char> record) {
  const fields::ConstRecord in(record.data(), kLength);
  auto text = [&](fields::Zoned field) {
    return printable(fields::read(in, fields::as_text(field)));
  };
  const std::string_view side = fields::read(in, kSide);
  return fmt::format(
      "{} user {} {} box {} currency {} group {} type {} {:<8} transaction {} {:>14}  {:<25}  "
      "dated {}",
      printable(fields::read(in, kBranch)), text(kUserCode), text(kBusinessDate), text(kBoxNumber),
      text(kCurrency), text(kMovementGroup), text(kOperationType),
      side == "1"   ? "receives"
      : side == "2" ? "pays"
                    : "?",
      text(kTransactionNumber), amount_text(in, kLegAmount),
      printable(trimmed_text(fields::read(in, kDescription))), amount_text(in, kMovementDate));
}

}  // namespace cambio::host::movement
