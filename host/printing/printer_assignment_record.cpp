/*
 * Lays out one assignment record, its description and printer code placed by the key's length.
 */
#include "host/printing/printer_assignment_record.hpp"

namespace cambio::host::printer_assignment {

std::string make(std::size_t key_length, std::string_view key_value,
                 std::string_view description_text, std::string_view code) {
  std::string record(kLength, ' ');
  const fields::Record out(record.data(), record.size());
  fields::write(out, key(key_length), key_value);
  // With a key of 8 the description starts at offset 8 and the code at 43; with 12, at 12 and 47.
  fields::write(out, description(key_length), description_text);
  fields::write(out, printer_code(key_length), code);
  return record;
}

}  // namespace cambio::host::printer_assignment
