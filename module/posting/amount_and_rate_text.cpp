#include "module/posting/amount_and_rate_text.hpp"

namespace cambio::fx {
namespace {

using fields::Decimal;
using fields::Int128;

// Digits of |value| at `decimals`, keeping `integer_digits` integer digits: zero-suppressed
// integer part with a "," every three digits when grouped, then "." and the decimals. A zero
// value is all spaces.
std::string edited(Decimal value, int integer_digits, int decimals, bool grouped) {
  Int128 units = value.rescaled(decimals).units();
  if (units < 0) units = -units;
  Int128 modulus = 1;
  for (int i = 0; i < integer_digits + decimals; ++i) modulus *= 10;
  units %= modulus;

  std::string digits(static_cast<std::size_t>(integer_digits + decimals), '0');
  for (std::size_t i = digits.size(); i-- > 0;) {
    digits[i] = static_cast<char>('0' + static_cast<int>(units % 10));
    units /= 10;
  }
  const std::size_t width = static_cast<std::size_t>(integer_digits) +
                            (grouped ? static_cast<std::size_t>((integer_digits - 1) / 3) : 0) + 1 +
                            static_cast<std::size_t>(decimals);
  if (digits.find_first_not_of('0') == std::string::npos) return std::string(width, ' ');

  std::string out;
  bool significant = false;
  for (int i = 0; i < integer_digits; ++i) {
    const char digit = digits[static_cast<std::size_t>(i)];
    significant = significant || digit != '0';
    out += significant ? digit : ' ';
    const int left = integer_digits - 1 - i;
    if (grouped && left > 0 && left % 3 == 0) out += significant ? ',' : ' ';
  }
  out += '.';
  out.append(digits, static_cast<std::size_t>(integer_digits), std::string::npos);
  return out;
}

}  // namespace

std::string amount_and_rate_text(Decimal amount, Decimal rate) {
  return edited(amount, 9, 2, true) + std::string(3, ' ') + edited(rate, 2, 5, false) +
         std::string(10, ' ');
}

}  // namespace cambio::fx
