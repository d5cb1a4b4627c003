// Compile-time checks of a record's table of fields, for static_assert beside the table:
//
//   static_assert(fields::tiles(kLength, branch, date, currency, ...));    // every byte, once
//   static_assert(fields::in_order(station_id, branch_code, ...));          // a sparse record
//
// tiles: the fields, in the order given, start at 0, follow one another without gap or
// overlap, and end at the record's length. in_order: they follow one another in rising offsets
// without overlap (the bytes between them belong to others).
#ifndef CAMBIO_RUNTIME_FIELDS_LAYOUT_CHECK_HPP_
#define CAMBIO_RUNTIME_FIELDS_LAYOUT_CHECK_HPP_

#include <cstddef>

namespace cambio::fields {

template <class... Field>
constexpr bool tiles(std::size_t length, const Field&... field) {
  std::size_t next = 0;
  bool whole = true;
  ((whole = whole && field.offset == next, next = field.offset + field.width()), ...);
  return whole && next == length;
}

template <class... Field>
constexpr bool in_order(const Field&... field) {
  std::size_t next = 0;
  bool ordered = true;
  ((ordered = ordered && field.offset >= next, next = field.offset + field.width()), ...);
  return ordered;
}

}  // namespace cambio::fields

#endif  // CAMBIO_RUNTIME_FIELDS_LAYOUT_CHECK_HPP_
