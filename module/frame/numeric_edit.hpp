// Numeric editing shared by the report, the vouchers and the posting's amount-and-rate text: the
// digits of a decimal and their zero suppression, with or without "," every three digits.
//
// The edit formats themselves (widths, fills, signs) stay with the lines that print them; these
// are the steps they share.
#ifndef CAMBIO_MODULE_FRAME_NUMERIC_EDIT_HPP_
#define CAMBIO_MODULE_FRAME_NUMERIC_EDIT_HPP_

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/fields/decimal.hpp"

namespace cambio::fx {

// The digits of |value| at `decimals` (further decimals truncated), `count` of them: a value
// with more integer digits loses its high-order ones, as a move into a shorter field does.
std::string unit_digits(fields::Decimal value, int decimals, std::size_t count);

// Whether |value| has more than `count` digits before the point: an edit of `count` integer
// digits would print it with its high digits cut. The edits mark such a value instead.
bool wider_than(fields::Decimal value, std::size_t count);

// The mark an edit prints across its field for a value wider than the field.
inline std::string too_wide_mark(std::size_t width) { return std::string(width, '*'); }

// Whether every digit is 0.
bool all_zero(std::string_view digits);

// Integer digits with the positions before the first significant digit printed as `fill`, and
// with "," every three digits when grouped (a comma among those positions is `fill` too). The
// last `keep` digits always print.
std::string zero_suppressed(std::string_view digits, char fill, bool grouped, std::size_t keep = 0);

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_FRAME_NUMERIC_EDIT_HPP_
