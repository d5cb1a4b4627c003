// The bytes of single fields, for building expected records and arguments and reading recorded
// ones: 16-bit little-endian binaries as the record manager's call sites hold them, and packed
// decimals written by the field codecs.
#ifndef CAMBIO_TESTS_SUPPORT_FIELD_IMAGES_HPP_
#define CAMBIO_TESTS_SUPPORT_FIELD_IMAGES_HPP_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/fields/fields.hpp"

namespace cambio::testing {

// The two bytes of a 16-bit binary field.
inline std::string u16(std::uint16_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// The signed value of the first two bytes.
inline std::int16_t binary16(std::string_view bytes) {
  std::int16_t value = 0;
  std::memcpy(&value, bytes.data(), std::min<std::size_t>(bytes.size(), 2));
  return value;
}

// A packed decimal of `digits` digits and `decimals` decimals holding value ("1234.56").
inline std::string packed(std::string_view value, std::size_t digits, int decimals,
                          fields::PackedSign sign = fields::PackedSign::kSigned) {
  std::string out(fields::packed_width(digits), '\0');
  fields::write(fields::Record(out.data(), out.size()), fields::Packed{0, digits, decimals, sign},
                *fields::Decimal::parse(value));
  return out;
}

}  // namespace cambio::testing

#endif  // CAMBIO_TESTS_SUPPORT_FIELD_IMAGES_HPP_
