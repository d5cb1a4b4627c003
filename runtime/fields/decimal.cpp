/*
 * Does exact fixed-point arithmetic on unsigned magnitudes and puts the sign back at the end.
 * Operands are brought to a common scale by lifted, combined in the double-width Wide, and clamped
 * to 38 digits by saturate, so nothing overflows on the way. Every Decimal built here keeps
 * |units| within 10^38 - 1, and the negations and magnitude depend on that.
 */
#include "runtime/fields/decimal.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "runtime/fields/wide.hpp"

namespace cambio::fields {
namespace {

using detail::UInt128;
using detail::Wide;

// 10^38 is the largest power of ten that fits 128 bits. The largest exponent used is 36, in
// divide: 18 + 18 - 0.
constexpr int kMaxPower = 38;

constexpr std::array<UInt128, kMaxPower + 1> make_powers() {
  std::array<UInt128, kMaxPower + 1> powers{};
  UInt128 power = 1;
  for (auto& entry : powers) {
    entry = power;
    power *= 10;
  }
  // The last pass also multiplies 10^38 by 10, which wraps. Unsigned wrapping is well defined,
  // even in a constant expression, and the wrapped value is never stored.
  return powers;
}

constexpr std::array<UInt128, kMaxPower + 1> kPowers = make_powers();

UInt128 pow10(int exponent) { return kPowers[static_cast<std::size_t>(exponent)]; }

[[noreturn]] void bad_scale(const char* where, int scale) {
  std::fprintf(stderr, "cambio::fields::Decimal::%s: scale %d is outside 0..%d\n", where, scale,
               Decimal::kMaxScale);
  std::abort();
}

// rescaled and divide call this before pow10, which does no range check of its own and would index
// outside kPowers.
void check_scale(const char* where, int scale) {
  if (scale < 0 || scale > Decimal::kMaxScale) bad_scale(where, scale);
}

// Valid for every stored value, since |units| <= 10^38 - 1.
UInt128 magnitude(Int128 units) {
  return units < 0 ? static_cast<UInt128>(-units) : static_cast<UInt128>(units);
}

// The magnitude of value scaled up by `extra` more decimals, exactly.
Wide lifted(Decimal value, int extra) {
  // At most 10^38 times 10^36, so the product stays below 2^256 and fits the two halves of Wide.
  return detail::wide_mul(magnitude(value.units()), pow10(extra));
}

// Brings an exact signed result back into range, saturating its magnitude.
Int128 saturate(bool negative, Wide value) {
  const UInt128 kMax = static_cast<UInt128>(Decimal::kMaxUnits);
  // A nonzero hi means at least 2^128, already past the limit, so lo is only compared when hi is
  // zero.
  const UInt128 clamped = (value.hi != 0 || value.lo > kMax) ? kMax : value.lo;
  const Int128 units = static_cast<Int128>(clamped);
  return negative ? -units : units;
}

// Subtraction is addition with b's sign flipped. Equal signs add magnitudes; otherwise the smaller
// is taken from the larger, whose sign wins. For 1.5 - 2.25 the magnitudes at scale 2 are 150 and
// 225, b counts as negative, and the result is -75 units, or -0.75.
Decimal add(Decimal a, Decimal b, bool negate_b) {
  const int scale = a.scale() > b.scale() ? a.scale() : b.scale();
  const Wide ma = lifted(a, scale - a.scale());
  const Wide mb = lifted(b, scale - b.scale());
  const bool na = a.is_negative();
  const bool nb = b.is_negative() != negate_b;
  if (na == nb) return Decimal::from_units(saturate(na, detail::wide_add(ma, mb)), scale);
  if (detail::wide_compare(ma, mb) >= 0) {
    return Decimal::from_units(saturate(na, detail::wide_sub(ma, mb)), scale);
  }
  return Decimal::from_units(saturate(nb, detail::wide_sub(mb, ma)), scale);
}

}  // namespace

Decimal Decimal::from_units(Int128 units, int scale) {
  check_scale("from_units", scale);
  // The limits are symmetric, so negating a stored value can never leave the range.
  if (units > kMaxUnits) units = kMaxUnits;
  if (units < -kMaxUnits) units = -kMaxUnits;
  return Decimal(units, scale);
}

Decimal Decimal::from_int(std::int64_t value) { return Decimal(Int128{value}, 0); }

std::optional<Decimal> Decimal::parse(std::string_view text) {
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
    negative = text[at] == '-';
    ++at;
  }
  Int128 units = 0;
  int digits = 0;
  const auto take_digits = [&]() {
    int taken = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // A 39th digit, leading zeros included, would risk overflowing units. The count runs across
      // both sides of the point, and both callers treat -1 as a refusal.
      if (digits == kMaxDigits) return -1;
      units = units * 10 + (text[at] - '0');
      ++digits;
      ++taken;
      ++at;
    }
    return taken;
  };
  // At least one digit must precede the point, so ".5" is refused; "5." fails below because its
  // scale is 0.
  if (take_digits() <= 0) return std::nullopt;
  int scale = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    scale = take_digits();
    if (scale <= 0 || scale > kMaxScale) return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  return Decimal(negative ? -units : units, scale);
}

std::int64_t Decimal::to_int64() const {
  // Division truncates toward zero: -12.50 is -1250 / 100, giving -12.
  const Int128 whole = units_ / static_cast<Int128>(pow10(scale_));
  if (whole > std::numeric_limits<std::int64_t>::max()) {
    return std::numeric_limits<std::int64_t>::max();
  }
  if (whole < std::numeric_limits<std::int64_t>::min()) {
    return std::numeric_limits<std::int64_t>::min();
  }
  return static_cast<std::int64_t>(whole);
}

std::string Decimal::to_string() const {
  // Digits from the right, at least scale_ + 1 of them so there is always a leading integer digit.
  std::string digits;
  UInt128 rest = magnitude(units_);
  // The body runs once even for zero, so zero yields "0" rather than an empty text.
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(rest % 10)));
    rest /= 10;
  } while (rest != 0);
  const auto scale = static_cast<std::size_t>(scale_);
  // 5 units at scale 2 start as "5", are padded to "005", and become "0.05" once the point goes
  // in.
  if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
  if (scale > 0) digits.insert(digits.size() - scale, 1, '.');
  if (units_ < 0) digits.insert(0, 1, '-');
  return digits;
}

Decimal Decimal::rescaled(int new_scale) const {
  check_scale("rescaled", new_scale);
  if (new_scale >= scale_) {
    return Decimal(saturate(units_ < 0, lifted(*this, new_scale - scale_)), new_scale);
  }
  // Integer division truncates toward zero.
  return Decimal(units_ / static_cast<Int128>(pow10(scale_ - new_scale)), new_scale);
}

Decimal operator+(Decimal a, Decimal b) { return add(a, b, false); }

Decimal operator-(Decimal a, Decimal b) { return add(a, b, true); }

Decimal operator*(Decimal a, Decimal b) {
  Wide product = detail::wide_mul(magnitude(a.units_), magnitude(b.units_));
  int scale = a.scale_ + b.scale_;
  if (scale > Decimal::kMaxScale) {
    // Scales 10 and 12 sum to 22, so the product is divided by 10^4. Dividing the magnitude,
    // before the sign returns, makes this truncate toward zero.
    product = detail::wide_div(product, pow10(scale - Decimal::kMaxScale));
    scale = Decimal::kMaxScale;
  }
  return Decimal(saturate(a.is_negative() != b.is_negative(), product), scale);
}

Decimal Decimal::divide(Decimal a, Decimal b, int result_scale) {
  check_scale("divide", result_scale);
  if (b.is_zero()) return Decimal(0, result_scale);
  // a / b * 10^r = (ua / 10^sa) / (ub / 10^sb) * 10^r = ua * 10^(sb + r - sa) / ub.
  const int exponent = b.scale_ + result_scale - a.scale_;
  const UInt128 divisor = magnitude(b.units_);
  Wide quotient;
  // With a non-negative exponent a is scaled up first: 1 / 3 at scale 2 is 100 / 3 = 33, or 0.33.
  // A negative one drops decimals afterwards: 1.2345 / 2 at scale 2 has exponent -2, and 12345 / 2
  // / 100 = 61 gives 0.61.
  if (exponent >= 0) {
    quotient = detail::wide_div(lifted(a, exponent), divisor);
  } else {
    // floor(floor(x / y) / z) == floor(x / (y * z)) for positive integers.
    quotient = detail::wide_from(magnitude(a.units_) / divisor / pow10(-exponent));
  }
  return Decimal(saturate(a.is_negative() != b.is_negative(), quotient), result_scale);
}

bool operator==(Decimal a, Decimal b) { return (a <=> b) == 0; }

std::strong_ordering operator<=>(Decimal a, Decimal b) {
  const int sign_a = a.is_negative() ? -1 : (a.is_zero() ? 0 : 1);
  const int sign_b = b.is_negative() ? -1 : (b.is_zero() ? 0 : 1);
  if (sign_a != sign_b) return sign_a <=> sign_b;
  const int scale = a.scale_ > b.scale_ ? a.scale_ : b.scale_;
  const int by_magnitude =
      detail::wide_compare(lifted(a, scale - a.scale_), lifted(b, scale - b.scale_));
  // Among negatives the larger magnitude is the smaller value: -2 against -1.5 compares 20 with
  // 15, and the flip makes -2 the lesser.
  return (sign_a < 0 ? -by_magnitude : by_magnitude) <=> 0;
}

}  // namespace cambio::fields
