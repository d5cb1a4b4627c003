// One field's bytes as a value, by the field's coding: text as shown_text.hpp shows it; zoned
// and packed numbers as exact decimals with the field's decimals ("1000.00", "-2", "3.75600"),
// without leading zeros; binary numbers in decimal; raw bytes in hex ("00 1c"). Bytes that are
// no valid number of the field's coding (zoned::is_clean, packed::is_clean) give no value but
// their hex and the fault, so that a damaged field is never read as a number.
#ifndef CAMBIO_APPS_CAMBIO_FILES_FIELD_VALUE_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_FIELD_VALUE_HPP_

#include <string>
#include <string_view>

#include "apps/cambio-files/record_layout.hpp"

namespace cambio::files {

struct FieldValue {
  std::string value;       // the value, or the bytes in hex when raw
  bool raw = false;        // a field of raw bytes, or one whose bytes are faulty
  std::string_view fault;  // empty, or "not zoned", "not packed"
};

// bytes: exactly field.width bytes.
FieldValue field_value(const LayoutField& field, std::string_view bytes);

// "40 40 40"
std::string hex_bytes(std::string_view bytes);

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_FIELD_VALUE_HPP_
