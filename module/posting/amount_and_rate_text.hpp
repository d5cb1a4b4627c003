// The amount-and-rate text of the posting lines, 35 characters: the foreign amount in 14
// positions (nine integer digits in groups of three, ".", two decimals), three spaces, the rate
// in 8 positions (two integer digits, ".", five decimals), ten spaces. In both numbers leading
// zeros, and a "," left of the first significant digit, print as spaces; a zero value prints as
// spaces throughout; integer digits beyond those shown are dropped and the sign is not printed.
// The amount is taken at two decimals and the rate at five, truncated.
//
//   1234.56 at 3.756  ->  "      1,234.56    3.75600          "
#ifndef CAMBIO_MODULE_POSTING_AMOUNT_AND_RATE_TEXT_HPP_
#define CAMBIO_MODULE_POSTING_AMOUNT_AND_RATE_TEXT_HPP_

#include <string>

#include "runtime/fields/decimal.hpp"

namespace cambio::fx {

std::string amount_and_rate_text(fields::Decimal amount, fields::Decimal rate);

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_POSTING_AMOUNT_AND_RATE_TEXT_HPP_
