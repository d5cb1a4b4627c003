// Text and raw-byte fields. Text is left-aligned and space-padded: writing copies the value from
// the left, pads the rest of the field with spaces and cuts the value on the right when it is
// longer than the field. Bytes are copied as they are: a shorter value leaves the rest of the
// field zero-filled, a longer one is cut on the right. Reading hands back the whole field in
// place. The value written may lie in the same record, even overlapping the field.
#ifndef CAMBIO_RUNTIME_FIELDS_TEXT_HPP_
#define CAMBIO_RUNTIME_FIELDS_TEXT_HPP_

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "runtime/fields/descriptors.hpp"
#include "runtime/fields/record.hpp"

namespace cambio::fields {
namespace detail {

inline void copy_padded(std::span<char> target, const char* source, std::size_t length, char pad) {
  const std::size_t copied = std::min(length, target.size());
  if (copied > 0) std::memmove(target.data(), source, copied);
  std::fill(target.begin() + static_cast<std::ptrdiff_t>(copied), target.end(), pad);
}

}  // namespace detail

inline std::string_view read(ConstRecord record, Text field) {
  const std::span<const char> bytes = record.field(field.offset, field.width());
  return {bytes.data(), bytes.size()};
}

inline std::span<const char> read(ConstRecord record, Bytes field) {
  return record.field(field.offset, field.width());
}

inline void write(Record record, Text field, std::string_view value) {
  detail::copy_padded(record.field(field.offset, field.width()), value.data(), value.size(), ' ');
}

inline void write(Record record, Bytes field, std::span<const char> value) {
  detail::copy_padded(record.field(field.offset, field.width()), value.data(), value.size(), '\0');
}

inline void fill(Record record, Text field, char value) {
  const std::span<char> bytes = record.field(field.offset, field.width());
  std::fill(bytes.begin(), bytes.end(), value);
}

inline void fill(Record record, Bytes field, char value) {
  const std::span<char> bytes = record.field(field.offset, field.width());
  std::fill(bytes.begin(), bytes.end(), value);
}

}  // namespace cambio::fields

#endif  // CAMBIO_RUNTIME_FIELDS_TEXT_HPP_
