// A record cut into the fields of its layout, each with its value (field_value.hpp), in the
// order of their offsets. Every byte of the record is shown once (but for the bytes two fields
// read alike):
//
//   - the fields that lie wholly in the record, under their own names;
//   - bytes between two fields, or after the last one up to the layout's length, that no field
//     describes, as text named by their offset: "bytes_67";
//   - the bytes past the fields that fit -- from the first field a short record cuts off, or
//     what a long record holds after the layout -- as "(rest)", in hex.
//
// Nothing is read outside the record, whatever its length.
#ifndef CAMBIO_APPS_CAMBIO_FILES_RECORD_FIELDS_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_RECORD_FIELDS_HPP_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "apps/cambio-files/field_value.hpp"
#include "apps/cambio-files/record_layout.hpp"

namespace cambio::files {

inline constexpr std::string_view kRestName = "(rest)";

struct ShownField {
  std::string name;
  std::size_t offset = 0;
  std::size_t width = 0;
  FieldValue value;
  bool rest = false;  // the bytes past the fields that fit
};

struct ShownRecord {
  std::size_t length = 0;  // the record's
  bool length_differs = false;
  std::vector<ShownField> fields;
};

ShownRecord shown_record(const RecordLayout& layout, std::string_view record);

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_RECORD_FIELDS_HPP_
