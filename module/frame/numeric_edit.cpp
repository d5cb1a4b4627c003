#include "module/frame/numeric_edit.hpp"

namespace cambio::fx {

std::string unit_digits(fields::Decimal value, int decimals, std::size_t count) {
  fields::Int128 units = value.rescaled(decimals).units();
  if (units < 0) units = -units;
  std::string out(count, '0');
  for (std::size_t i = count; i-- > 0;) {
    out[i] = static_cast<char>('0' + static_cast<int>(units % 10));
    units /= 10;
  }
  return out;
}

bool all_zero(std::string_view digits) { return digits.find_first_not_of('0') == digits.npos; }

std::string zero_suppressed(std::string_view digits, char fill, bool grouped, std::size_t keep) {
  std::string out;
  bool significant = false;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    significant = significant || digits[i] != '0' || n - i <= keep;
    out += significant ? digits[i] : fill;
    const std::size_t left = n - 1 - i;
    if (grouped && left > 0 && left % 3 == 0) out += significant ? ',' : fill;
  }
  return out;
}

}  // namespace cambio::fx
