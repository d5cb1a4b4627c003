// Decimal: an exact fixed-point number, a signed count of units and a scale (0..18 decimals), so
// 12.50 is 1250 units at scale 2.
//
// Range: a value holds at most 38 digits, |units| <= 10^38 - 1. Every operation computes its
// result exactly and, when that result does not fit 38 digits, saturates it to +/-(10^38 - 1)
// units at the result's scale; there is no error flag and no undefined behaviour. Amounts of
// 18 digits and their 36-digit products never come near that limit.
//
// Scales: the scale passed to from_units, rescaled and divide must be 0..18; anything else is a
// programming error that stops the program with a message on stderr. A product whose scale sum
// exceeds 18 is truncated toward zero to 18 decimals.
#ifndef CAMBIO_RUNTIME_FIELDS_DECIMAL_HPP_
#define CAMBIO_RUNTIME_FIELDS_DECIMAL_HPP_

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cambio::fields {

__extension__ using Int128 = __int128;

class Decimal {
 public:
  static constexpr int kMaxScale = 18;
  static constexpr int kMaxDigits = 38;
  // 10^38 - 1, the largest magnitude a Decimal holds.
  static constexpr Int128 kMaxUnits =
      Int128{10'000'000'000'000'000'000U} * Int128{10'000'000'000'000'000'000U} - 1;

  // Zero at scale 0.
  constexpr Decimal() = default;

  // units / 10^scale; a magnitude past 10^38 - 1 saturates.
  static Decimal from_units(Int128 units, int scale);
  static Decimal from_int(std::int64_t value);
  // An optional '+' or '-', one or more digits, optionally '.' and one or more digits; at most
  // 38 digits in all and at most 18 after the point. Anything else gives nullopt.
  static std::optional<Decimal> parse(std::string_view text);

  Int128 units() const { return units_; }
  int scale() const { return scale_; }
  bool is_negative() const { return units_ < 0; }
  bool is_zero() const { return units_ == 0; }

  // The integer part, truncated toward zero; saturates at the limits of std::int64_t.
  std::int64_t to_int64() const;
  // Digits with exactly scale() decimals: "-12.50", "0.05", "7".
  std::string to_string() const;

  // More decimals is exact (it may saturate); fewer decimals truncates toward zero.
  Decimal rescaled(int new_scale) const;

  Decimal operator-() const { return Decimal(-units_, scale_); }
  // Scale of the result: the larger of the two.
  friend Decimal operator+(Decimal a, Decimal b);
  friend Decimal operator-(Decimal a, Decimal b);
  // Scale of the result: the sum of the two, at most 18.
  friend Decimal operator*(Decimal a, Decimal b);
  // a / b at result_scale decimals, truncated toward zero. Dividing by zero gives zero at
  // result_scale and nothing else: no flag, no signal.
  static Decimal divide(Decimal a, Decimal b, int result_scale);

  // By value across scales: 1.50 == 1.5.
  friend bool operator==(Decimal a, Decimal b);
  friend std::strong_ordering operator<=>(Decimal a, Decimal b);

 private:
  constexpr Decimal(Int128 units, int scale) : units_(units), scale_(scale) {}

  Int128 units_ = 0;
  int scale_ = 0;
};

}  // namespace cambio::fields

#endif  // CAMBIO_RUNTIME_FIELDS_DECIMAL_HPP_
