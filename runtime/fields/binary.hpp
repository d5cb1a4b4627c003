// Binary fields: signed two's complement, least significant byte first, whatever the host's own
// byte order. Writing keeps the low 16 (Binary16) or 32 (Binary32) bits of the value, so 65537
// written to a Binary16 reads back as 1 and 40000 as -25536.
#ifndef CAMBIO_RUNTIME_FIELDS_BINARY_HPP_
#define CAMBIO_RUNTIME_FIELDS_BINARY_HPP_

#include <cstdint>
#include <span>

#include "runtime/fields/descriptors.hpp"
#include "runtime/fields/record.hpp"

namespace cambio::fields {
namespace detail {

inline std::uint32_t load_little_endian(std::span<const char> bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) {
    value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  }
  return value;
}

inline void store_little_endian(std::span<char> bytes, std::int64_t value) {
  auto bits = static_cast<std::uint64_t>(value);
  for (char& byte : bytes) {
    byte = static_cast<char>(bits & 0xFFU);
    bits >>= 8;
  }
}

}  // namespace detail

inline std::int16_t read(ConstRecord record, Binary16 field) {
  const auto bits = detail::load_little_endian(record.field(field.offset, field.width()));
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
}

inline std::int32_t read(ConstRecord record, Binary32 field) {
  return static_cast<std::int32_t>(
      detail::load_little_endian(record.field(field.offset, field.width())));
}

inline void write(Record record, Binary16 field, std::int64_t value) {
  detail::store_little_endian(record.field(field.offset, field.width()), value);
}

inline void write(Record record, Binary32 field, std::int64_t value) {
  detail::store_little_endian(record.field(field.offset, field.width()), value);
}

}  // namespace cambio::fields

#endif  // CAMBIO_RUNTIME_FIELDS_BINARY_HPP_
