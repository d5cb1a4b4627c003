// A step of a posting that the host or the record manager did not take: a movement leg, a cash
// balance, a posting-journal entry. The host runs a posting inside one record-manager
// transaction and commits it only when error-flag is still "0" at its end, so a failed step
// puts "1" there -- the value the host's own routines put there when they refuse or fail --
// and the whole posting is undone rather than committed with a record missing. The failure is
// shown to the operator as every record-manager failure is (error_path.hpp): KEPLR31 with the
// label, the operation and the status, then KEPLR31 cancelled.
//
// Nothing else changes: the caller goes on as its own logic says (the close-down of the
// movement posting always runs). error-flag is never put back to "0" here.
#ifndef CAMBIO_MODULE_POSTING_FAILED_POSTING_STEP_HPP_
#define CAMBIO_MODULE_POSTING_FAILED_POSTING_STEP_HPP_

#include <cstdint>
#include <string_view>

#include "module/frame/host_calls.hpp"

namespace cambio::fx {

// label_field: the caller's 8-byte field KEPLR31 gets; label: what goes in it ("VANTA04 ",
// "INTEGRA1"). operation and status as the record manager numbers them.
void fail_posting_step(Keplr31& keplr31, void* common, char* label_field, std::string_view label,
                       std::int16_t operation, std::int16_t status);

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_POSTING_FAILED_POSTING_STEP_HPP_
