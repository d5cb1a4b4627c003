// Byte-for-byte moves between fields, whatever their kind: a zoned field copied into the usage
// trace keeps its bytes exactly, bad bytes included. A target wider than the source is padded
// with spaces, a narrower one takes the leading bytes.
#ifndef CAMBIO_RUNTIME_FIELDS_COPY_HPP_
#define CAMBIO_RUNTIME_FIELDS_COPY_HPP_

#include <algorithm>
#include <cstring>
#include <span>

#include "runtime/fields/descriptors.hpp"
#include "runtime/fields/record.hpp"

namespace cambio::fields {

// Any descriptor seen as text of the same bytes, to write or read its digits as they stand.
template <class Field>
constexpr Text as_text(Field field) {
  return Text{field.offset, field.width()};
}

template <class To, class From>
void copy(Record target, To to, ConstRecord source, From from) {
  const std::span<char> out = target.field(to.offset, to.width());
  const std::span<const char> in = source.field(from.offset, from.width());
  const std::size_t count = std::min(out.size(), in.size());
  if (count > 0) std::memmove(out.data(), in.data(), count);
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(count), out.end(), ' ');
}

}  // namespace cambio::fields

#endif  // CAMBIO_RUNTIME_FIELDS_COPY_HPP_
