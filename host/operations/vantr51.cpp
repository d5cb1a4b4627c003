// VANTR51: the host's operations module accepts the operation at the counter, or refuses it.
//
// (common area, operation-context, exchange-movement). The common area's error-flag becomes "0"
// when the operation is accepted and "1" when it is refused, by the rules of
// operation_acceptance.hpp; a refusal writes one line to the error log with the reason:
//
//   20261222 09300000 user=00000042 branch=0101 routine=VANTR51  refused the operation of
//   transaction 000123: the operation type '07' is not one of 01 to 06
//
// Nothing else is written. The routine keeps no data between calls.
#include <fmt/format.h>

#include "cambio/runtime.h"
#include "host/operations/operation_acceptance.hpp"
#include "host/system/error_log_line.hpp"
#include "host/system/noted_problems.hpp"
#include "records/common_area.hpp"
#include "records/exchange_movement.hpp"
#include "records/operation_context.hpp"

extern "C" CAMBIO_RT_API int VANTR51(void* common, void* operation_context,
                                     void* exchange_movement) {
  namespace ca = cambio::records::common_area;
  namespace oc = cambio::records::operation_context;
  const cambio::fields::Record area(common, ca::kLength);
  const cambio::fields::ConstRecord context(operation_context, oc::kLength);
  const auto refusal = cambio::host::refusal_of(
      area, context,
      cambio::fields::ConstRecord(exchange_movement, cambio::records::exchange_movement::kLength));
  cambio::fields::write(area, ca::error_flag, refusal ? "1" : "0");
  if (refusal) {
    const std::string_view transaction =
        cambio::fields::read(context, cambio::fields::as_text(oc::transaction_number));
    const std::string text =
        fmt::format("refused the operation of transaction {}: {}", transaction, *refusal);
    cambio::host::write_error_log_line(common, "VANTR51", text);
    cambio::host::note_problem(cambio::host::ProblemKind::kRefusal, "VANTR51",
                               cambio::host::printable(text));
  }
  return 0;
}
