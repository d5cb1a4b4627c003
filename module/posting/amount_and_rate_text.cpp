#include "module/posting/amount_and_rate_text.hpp"

#include "module/frame/numeric_edit.hpp"

namespace cambio::fx {
namespace {

using fields::Decimal;

// Digits of |value| at `decimals`, keeping `integer_digits` integer digits: zero-suppressed
// integer part with a "," every three digits when grouped, then "." and the decimals. A zero
// value is all spaces; one with more integer digits is asterisks across its place.
std::string edited(Decimal value, int integer_digits, int decimals, bool grouped) {
  const auto integers = static_cast<std::size_t>(integer_digits);
  const std::string digits =
      unit_digits(value, decimals, integers + static_cast<std::size_t>(decimals));
  const std::size_t width =
      integers + (grouped ? (integers - 1) / 3 : 0) + 1 + static_cast<std::size_t>(decimals);
  if (all_zero(digits)) return std::string(width, ' ');
  // A figure wider than its place would read as another with its high digits cut.
  if (wider_than(value, integers)) return too_wide_mark(width);
  return zero_suppressed(std::string_view(digits).substr(0, integers), ' ', grouped) + '.' +
         digits.substr(integers);
}

}  // namespace

std::string amount_and_rate_text(Decimal amount, Decimal rate) {
  return edited(amount, 9, 2, true) + std::string(3, ' ') + edited(rate, 2, 5, false) +
         std::string(10, ' ');
}

}  // namespace cambio::fx
