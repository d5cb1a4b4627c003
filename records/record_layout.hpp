// A record's layout as data: its named fields in the order of their offsets, for the tools that
// show a record field by field and for the COBOL copybooks made from the layer. Each field is made
// from a descriptor of the records layer (records/*.hpp, runtime/fields/descriptors.hpp), so its
// offset, width and coding are the ones the module and the host read and write, and its name is the
// descriptor's own.
//
// The bytes between two fields, and after the last one, belong to no field of the layout: a
// layout need not name every byte.
#ifndef CAMBIO_RECORDS_RECORD_LAYOUT_HPP_
#define CAMBIO_RECORDS_RECORD_LAYOUT_HPP_

#include <cstddef>
#include <span>
#include <string_view>

#include "runtime/fields/descriptors.hpp"

namespace cambio::records {

enum class FieldCoding { kText, kBytes, kZoned, kSignedZoned, kPacked, kBinary16, kBinary32 };

struct LayoutField {
  std::string_view name;  // as the records layer names it: "foreign_amount"
  FieldCoding coding;
  std::size_t offset;
  std::size_t width;         // in bytes
  std::size_t digits = 0;    // zoned and packed
  int decimals = 0;          // zoned and packed
  bool is_unsigned = false;  // packed with the sign nibble 0xF
};

// A descriptor of the records layer under its own name.
#define CAMBIO_FIELD(space, field) named(#field, space::field)
#define CAMBIO_FIELD_AT(space, field, base) named(#field, space::field, base)

// A field named name, made from a descriptor; base is where the record of the descriptor starts
// in the record shown (a record kept behind a key prefix).
constexpr LayoutField named(std::string_view name, fields::Text f, std::size_t base = 0) {
  return {name, FieldCoding::kText, base + f.offset, f.width()};
}
constexpr LayoutField named(std::string_view name, fields::Bytes f, std::size_t base = 0) {
  return {name, FieldCoding::kBytes, base + f.offset, f.width()};
}
constexpr LayoutField named(std::string_view name, fields::Zoned f, std::size_t base = 0) {
  return {name, FieldCoding::kZoned, base + f.offset, f.width(), f.digits, f.decimals};
}
constexpr LayoutField named(std::string_view name, fields::SignedZoned f, std::size_t base = 0) {
  return {name, FieldCoding::kSignedZoned, base + f.offset, f.width(), f.digits, f.decimals};
}
constexpr LayoutField named(std::string_view name, fields::Packed f, std::size_t base = 0) {
  return {name,
          FieldCoding::kPacked,
          base + f.offset,
          f.width(),
          f.digits,
          f.decimals,
          f.sign == fields::PackedSign::kUnsigned};
}
constexpr LayoutField named(std::string_view name, fields::Binary16 f, std::size_t base = 0) {
  return {name, FieldCoding::kBinary16, base + f.offset, f.width()};
}
constexpr LayoutField named(std::string_view name, fields::Binary32 f, std::size_t base = 0) {
  return {name, FieldCoding::kBinary32, base + f.offset, f.width()};
}

struct RecordLayout {
  std::string_view name;    // "exchange-amounts"
  std::string_view source;  // where its fields are described: "records/exchange_amounts.hpp"
  std::size_t length;       // the record's length in the file
  std::span<const LayoutField> fields;
};

// True when the fields lie inside the record in rising offsets without overlap, each name once.
// A field may take exactly the bytes of the one before it: the record keeps two things in the
// same place (a control record and a job record, say), and both readings are shown.
constexpr bool well_formed(const RecordLayout& layout) {
  std::size_t next = 0;
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const LayoutField& field = layout.fields[i];
    const bool same_bytes = i > 0 && field.offset == layout.fields[i - 1].offset &&
                            field.width == layout.fields[i - 1].width;
    if (field.width == 0 || field.name.empty() || (field.offset < next && !same_bytes))
      return false;
    if (field.offset > layout.length || field.width > layout.length - field.offset) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (layout.fields[j].name == field.name) return false;
    next = field.offset + field.width;
  }
  return !layout.fields.empty();
}

}  // namespace cambio::records

#endif  // CAMBIO_RECORDS_RECORD_LAYOUT_HPP_
