// Whether a posting line can go into the ledger (GLIRR04). A line is refused, for the first
// rule it breaks in this order, when:
//
//   1. its ledger account is blank;
//   2. its debit-credit mark is neither "1" (debit) nor "2" (credit);
//   3. its amount is no packed decimal (a digit above 9, a sign half-byte below A),
//   4. or its exchange rate is not;
//   5. its amount is below zero,
//   6. or its exchange rate is.
//
// The reason is a sentence for the error log.
#ifndef CAMBIO_HOST_ACCOUNTING_POSTING_LINE_CHECK_HPP_
#define CAMBIO_HOST_ACCOUNTING_POSTING_LINE_CHECK_HPP_

#include <optional>
#include <string>

#include "runtime/fields/fields.hpp"

namespace cambio::host {

// nullopt when the line (posting_line::kLength bytes) can be posted, else why not.
std::optional<std::string> posting_line_refusal(fields::ConstRecord line);

}  // namespace cambio::host

#endif  // CAMBIO_HOST_ACCOUNTING_POSTING_LINE_CHECK_HPP_
