// Internal to the field library: unsigned 256-bit arithmetic, wide enough to hold the product of
// two 38-digit magnitudes scaled by up to 10^36. Decimal computes every result exactly in this
// width and only then brings it back to 38 digits, so no intermediate ever overflows.
#ifndef CAMBIO_RUNTIME_FIELDS_WIDE_HPP_
#define CAMBIO_RUNTIME_FIELDS_WIDE_HPP_

namespace cambio::fields::detail {

__extension__ using UInt128 = unsigned __int128;

struct Wide {
  UInt128 hi = 0;
  UInt128 lo = 0;
};

inline Wide wide_from(UInt128 value) { return Wide{0, value}; }

inline Wide wide_mul(UInt128 a, UInt128 b) {
  constexpr UInt128 kLow = (UInt128{1} << 64) - 1;
  const UInt128 a0 = a & kLow;
  const UInt128 a1 = a >> 64;
  const UInt128 b0 = b & kLow;
  const UInt128 b1 = b >> 64;
  const UInt128 p00 = a0 * b0;
  const UInt128 p01 = a0 * b1;
  const UInt128 p10 = a1 * b0;
  const UInt128 p11 = a1 * b1;
  // Each term is below 2^64, so the sum of three cannot overflow 128 bits.
  const UInt128 middle = (p00 >> 64) + (p01 & kLow) + (p10 & kLow);
  return Wide{p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64), (middle << 64) | (p00 & kLow)};
}

inline Wide wide_add(Wide a, Wide b) {
  const UInt128 lo = a.lo + b.lo;
  return Wide{a.hi + b.hi + static_cast<UInt128>(lo < a.lo), lo};
}

// Requires a >= b.
inline Wide wide_sub(Wide a, Wide b) {
  return Wide{a.hi - b.hi - static_cast<UInt128>(a.lo < b.lo), a.lo - b.lo};
}

// Negative, zero or positive as a is below, equal to or above b.
inline int wide_compare(Wide a, Wide b) {
  if (a.hi != b.hi) return a.hi < b.hi ? -1 : 1;
  if (a.lo != b.lo) return a.lo < b.lo ? -1 : 1;
  return 0;
}

// Quotient truncated; requires 0 < divisor < 2^127, which every Decimal magnitude and power of
// ten used as a divisor is, so doubling the remainder (always below the divisor) cannot overflow.
inline Wide wide_div(Wide n, UInt128 divisor) {
  if (n.hi == 0) return Wide{0, n.lo / divisor};
  Wide quotient;
  UInt128 remainder = 0;
  for (int bit = 255; bit >= 0; --bit) {
    const UInt128 next = bit >= 128 ? (n.hi >> (bit - 128)) & 1 : (n.lo >> bit) & 1;
    remainder = (remainder << 1) | next;
    if (remainder >= divisor) {
      remainder -= divisor;
      if (bit >= 128) {
        quotient.hi |= UInt128{1} << (bit - 128);
      } else {
        quotient.lo |= UInt128{1} << bit;
      }
    }
  }
  return quotient;
}

}  // namespace cambio::fields::detail

#endif  // CAMBIO_RUNTIME_FIELDS_WIDE_HPP_
