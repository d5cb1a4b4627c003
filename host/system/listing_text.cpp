/*
 * Turns record fields into text for listings.
 */
#include "host/system/listing_text.hpp"

namespace cambio::host {

std::string amount_text(fields::ConstRecord record, fields::Packed field) {
  // Checked before decoding, so that bad digits show as "?" and are not read as a number.
  if (!fields::packed::is_clean(record.field(field.offset, field.width()), field.digits)) {
    return "?";
  }
  return fields::read(record, field).to_string();
}

std::string_view trimmed_text(std::string_view text) {
  // Empty or all-blank text has no such position and gives an empty view.
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

}  // namespace cambio::host
