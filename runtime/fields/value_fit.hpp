// Whether a value fits a numeric field (Zoned, SignedZoned, Packed): a write keeps only as many
// digits as the field has, so a value with more digits left of the point would lose the high
// ones without a word. fits() says so before the write; largest() is the greatest value the
// field holds, for a message that names it. Only the magnitude is judged: the sign is the
// field's kind's business.
#ifndef CAMBIO_RUNTIME_FIELDS_VALUE_FIT_HPP_
#define CAMBIO_RUNTIME_FIELDS_VALUE_FIT_HPP_

#include "runtime/fields/decimal.hpp"

namespace cambio::fields {

namespace value_fit_detail {

inline Int128 power_of_ten(std::size_t digits) {
  Int128 power = 1;
  for (std::size_t i = 0; i < digits; ++i) power *= 10;
  return power;
}

}  // namespace value_fit_detail

// The value as a write of the field stores it, rescaled to the field's decimals, has no more
// digits than the field.
template <class Field>
bool fits(const Field& field, Decimal value) {
  const Int128 units = value.rescaled(field.decimals).units();
  const Int128 magnitude = units < 0 ? -units : units;
  return magnitude < value_fit_detail::power_of_ten(field.digits);
}

template <class Field>
Decimal largest(const Field& field) {
  return Decimal::from_units(value_fit_detail::power_of_ten(field.digits) - 1, field.decimals);
}

}  // namespace cambio::fields

#endif  // CAMBIO_RUNTIME_FIELDS_VALUE_FIT_HPP_
