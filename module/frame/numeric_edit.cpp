/*
 * Editing runs in two stages: a decimal becomes a fixed-length digit string without its sign, then
 * leading zeros become fill and commas go in.
 */
#include "module/frame/numeric_edit.hpp"

#include <cstdint>

namespace cambio::fx {

bool wider_than(fields::Decimal value, std::size_t count) {
  fields::Int128 units = value.rescaled(0).units();
  if (units < 0) units = -units;
  // For count 2, 100 shrinks to 1 and is too wide, while 99 reaches 0 and fits.
  for (std::size_t i = 0; i < count && units != 0; ++i) units /= 10;
  return units != 0;
}

std::string unit_digits(fields::Decimal value, int decimals, std::size_t count) {
  fields::Int128 units = value.rescaled(decimals).units();
  if (units < 0) units = -units;
  std::string out(count, '0');
  std::size_t i = count;
  // The digits past 64 bits first: dividing a 64-bit number is many times cheaper, and almost
  // every amount fits one.
  constexpr auto kMost64 = static_cast<fields::Int128>(UINT64_MAX);
  for (; i > 0 && units > kMost64; units /= 10) {
    out[--i] = static_cast<char>('0' + static_cast<int>(units % 10));
  }
  // The narrowing loses nothing that gets written: either units now fits 64 bits, or i is already
  // 0.
  for (auto small = static_cast<std::uint64_t>(units); i > 0; small /= 10) {
    out[--i] = static_cast<char>('0' + static_cast<int>(small % 10));
  }
  return out;
}

// An empty string counts as all zero.
bool all_zero(std::string_view digits) { return digits.find_first_not_of('0') == digits.npos; }

std::string zero_suppressed(std::string_view digits, char fill, bool grouped, std::size_t keep) {
  std::string out;
  bool significant = false;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    significant = significant || digits[i] != '0' || n - i <= keep;
    out += significant ? digits[i] : fill;
    const std::size_t left = n - 1 - i;
    // Filling the comma's place keeps the width constant: "0001234" grouped with spaces gives four
    // spaces and "1,234".
    if (grouped && left > 0 && left % 3 == 0) out += significant ? ',' : fill;
  }
  return out;
}

}  // namespace cambio::fx
