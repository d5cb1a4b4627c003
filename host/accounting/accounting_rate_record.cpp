#include "host/accounting/accounting_rate_record.hpp"

#include <fmt/format.h>

#include "host/system/error_log_line.hpp"
#include "host/system/listing_text.hpp"

namespace cambio::host::accounting_rate {

std::string describe(std::span<const char> record) {
  const fields::ConstRecord in(record.data(), kLength);
  return fmt::format("{} {} set {} rate {}", printable(fields::read(in, kBranchCode)),
                     printable(fields::read(in, fields::as_text(kCurrency))),
                     printable(fields::read(in, fields::as_text(kRateDate))),
                     amount_text(in, kAccountingRate));
}

}  // namespace cambio::host::accounting_rate
