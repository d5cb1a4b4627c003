// The rules by which the host's operations module accepts an operation at the counter (VANTR51).
// An operation is refused, for the first rule it breaks in this order, when:
//
//   1. its operation type (exchange-movement) is not one of "01" to "06";
//   2. its movement code (exchange-movement) is not five digits;
//   3. its transaction number (operation-context) is not six digits,
//   4. or is zero;
//   5. its operation branch (exchange-movement) is not the branch of the session (the common
//      area's branch code);
//   6. its box number (operation-context) is not three digits.
//
// Every other operation is accepted. The reason is a sentence for the error log.
#ifndef CAMBIO_HOST_OPERATIONS_OPERATION_ACCEPTANCE_HPP_
#define CAMBIO_HOST_OPERATIONS_OPERATION_ACCEPTANCE_HPP_

#include <optional>
#include <string>

#include "runtime/fields/fields.hpp"

namespace cambio::host {

// common: the common area; context: operation-context; movement: exchange-movement. nullopt
// when the operation is accepted, else why it is refused.
std::optional<std::string> refusal_of(fields::ConstRecord common, fields::ConstRecord context,
                                      fields::ConstRecord movement);

}  // namespace cambio::host

#endif  // CAMBIO_HOST_OPERATIONS_OPERATION_ACCEPTANCE_HPP_
