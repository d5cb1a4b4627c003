/*
 * Turns the bytes of one field into a FieldValue, choosing the reading by the field's coding.
 * Zoned and packed bytes are checked before they are decoded, and bytes that fail come back as hex
 * with a fault. The results are filled in the order value, raw, fault.
 */
#include "apps/cambio-files/field_value.hpp"

#include <fmt/format.h>

#include <span>

#include "apps/cambio-files/shown_text.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::files {
namespace {

// The fault is a string_view, so it has to point at something that outlives the result, such as
// these literals.
FieldValue zoned_value(const LayoutField& field, std::span<const char> bytes, bool is_signed) {
  if (!fields::zoned::is_clean(bytes, is_signed))
    return {hex_bytes({bytes.data(), bytes.size()}), true, "not zoned"};
  return {fields::zoned::decode(bytes, is_signed, field.decimals).to_string(), false, {}};
}

FieldValue packed_value(const LayoutField& field, std::span<const char> bytes) {
  // The digit count is part of the check as well as of the decoding, so both must be given the
  // same one.
  if (!fields::packed::is_clean(bytes, field.digits))
    return {hex_bytes({bytes.data(), bytes.size()}), true, "not packed"};
  return {fields::packed::decode(bytes, field.digits, field.decimals).to_string(), false, {}};
}

}  // namespace

std::string hex_bytes(std::string_view bytes) {
  std::string hex;
  for (const char c : bytes) {
    if (!hex.empty()) hex += ' ';
    // Through unsigned char, a byte from 0x80 up is not taken for a negative number where char is
    // signed.
    hex += fmt::format("{:02x}", static_cast<unsigned char>(c));
  }
  return hex;
}

FieldValue field_value(const LayoutField& field, std::string_view bytes) {
  const std::span<const char> span(bytes.data(), bytes.size());
  const fields::ConstRecord record(span);
  switch (field.coding) {
    case FieldCoding::kText:
      return {shown_text(bytes), false, {}};
    case FieldCoding::kBytes:
      return {hex_bytes(bytes), true, {}};
    case FieldCoding::kZoned:
      return zoned_value(field, span, false);
    case FieldCoding::kSignedZoned:
      return zoned_value(field, span, true);
    case FieldCoding::kPacked:
      return packed_value(field, span);
    case FieldCoding::kBinary16:
      // Offset 0, since this record view spans the field's own bytes and not the whole record.
      return {std::to_string(fields::read(record, fields::Binary16{0})), false, {}};
    case FieldCoding::kBinary32:
      return {std::to_string(fields::read(record, fields::Binary32{0})), false, {}};
  }
  // Reached only by a coding that no case names; its bytes are still shown, marked as faulty.
  return {hex_bytes(bytes), true, "of no known coding"};
}

}  // namespace cambio::files
