// BIXUR03r: the anti-money-laundering check of the local amount of an operation.
//
// (common area, operation-context). The host's counter program puts the operation's local
// amount in context-amount before it calls the posting routine, which calls this check. An
// amount whose size -- whatever its sign -- is above the threshold (the setting aml-threshold of
// HOST\SETTINGS.CFG, 10000.00 by default, read afresh on every call) sets the common area's
// error-flag "1" and writes an alert line to HOST\ALERTS.LOG for the compliance officer:
//
//   20261222 09300000 user=00000042 branch=0101 transaction=000123 amount=15000.00
//   threshold=10000.00 above the threshold: the operation is refused
//
// An amount at or below the threshold sets it "0". An amount field that is no packed decimal
// sets it "1" too, and the error log says why. The routine keeps no data between calls.
#include <fmt/format.h>

#include <span>
#include <string>
#include <string_view>

#include "cambio/runtime.h"
#include "host/system/alert_log.hpp"
#include "host/system/error_log_line.hpp"
#include "host/system/host_file.hpp"
#include "host/system/host_settings.hpp"
#include "host/system/noted_problems.hpp"
#include "records/common_area.hpp"
#include "records/operation_context.hpp"

namespace {

namespace ca = cambio::records::common_area;
namespace oc = cambio::records::operation_context;
namespace fields = cambio::fields;

constexpr std::string_view kRoutine = "BIXUR03r";

std::string hex_of(std::span<const char> bytes) {
  std::string out;
  for (const char byte : bytes) {
    out += fmt::format("{}{:02X}", out.empty() ? "" : " ", static_cast<unsigned char>(byte));
  }
  return out;
}

}  // namespace

extern "C" CAMBIO_RT_API int BIXUR03R(void* common, void* operation_context) {
  const fields::Record area(common, ca::kLength);
  const fields::ConstRecord context(operation_context, oc::kLength);
  const std::string_view transaction =
      fields::read(context, fields::as_text(oc::transaction_number));
  const std::span<const char> amount_bytes =
      context.field(oc::context_amount.offset, oc::context_amount.width());

  if (!fields::packed::is_clean(amount_bytes, oc::context_amount.digits)) {
    fields::write(area, ca::error_flag, "1");
    const std::string text = fmt::format(
        "the context amount of transaction {} is no packed decimal (bytes {}); the "
        "operation is refused",
        cambio::host::printable(transaction), hex_of(amount_bytes));
    cambio::host::write_error_log_line(common, kRoutine, text);
    cambio::host::note_problem(cambio::host::ProblemKind::kRefusal, kRoutine, text);
    return 0;
  }
  const fields::Decimal amount = fields::read(context, oc::context_amount);
  const fields::Decimal threshold =
      cambio::host::read_host_settings(common, kRoutine).aml_threshold;
  const bool above = (amount.is_negative() ? -amount : amount) > threshold;
  fields::write(area, ca::error_flag, above ? "1" : "0");
  if (above) {
    cambio::host::note_problem(cambio::host::ProblemKind::kRefusal, kRoutine,
                               fmt::format("the amount is above the money-laundering threshold; "
                                           "the alert is in {}",
                                           cambio::host::kAlertLogPath));
    cambio::host::append_alert(
        common, kRoutine,
        fmt::format("transaction={} amount={} threshold={} above the threshold: the operation is "
                    "refused",
                    cambio::host::printable(transaction), amount.to_string(),
                    threshold.to_string()));
  }
  return 0;
}
