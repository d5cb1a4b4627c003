/*
 * Renders a ShownRecord as a text block or as a JSON object. Both forms walk the fields in their
 * given order and leave each value to a helper, shown_value or json_value. The helpers test for a
 * fault before the raw flag, because a faulty field is raw too and would otherwise lose its cause.
 */
#include "apps/cambio-files/field_report.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "apps/cambio-files/counted.hpp"
#include "apps/cambio-files/json_string.hpp"

namespace cambio::files {
namespace {

std::string shown_value(const ShownField& field) {
  // Tested first, so that leftover bytes are labelled with their count rather than as plain hex.
  if (field.rest) return fmt::format("<{}: {}>", counted(field.width, "byte"), field.value.value);
  if (!field.value.fault.empty())
    return fmt::format("<{}: {}>", field.value.fault, field.value.value);
  if (field.value.raw) return fmt::format("<hex: {}>", field.value.value);
  return field.value.value;
}

std::string json_value(const ShownField& field) {
  if (!field.value.fault.empty())
    return fmt::format("{{\"fault\": {}, \"hex\": {}}}", json_string(field.value.fault),
                       json_string(field.value.value));
  if (field.value.raw) return fmt::format("{{\"hex\": {}}}", json_string(field.value.value));
  return json_utf8_string(field.value.value);
}

}  // namespace

std::string record_text(std::uint64_t number, const RecordLayout& layout,
                        const ShownRecord& record) {
  std::string text = fmt::format("record {}, {}", number, counted(record.length, "byte"));
  if (record.length_differs)
    text += fmt::format(" (the layout has {}: the fields that fit, then the rest)", layout.length);
  text += '\n';
  // The longest name sets the column: with names of 2 and 6 characters the width is 6, and both
  // values start after 10 characters.
  std::size_t width = 0;
  for (const ShownField& field : record.fields) width = std::max(width, field.name.size());
  for (const ShownField& field : record.fields) {
    const std::string value = shown_value(field);
    // An empty value prints the name alone, without the padding that would trail after it.
    text += value.empty() ? fmt::format("  {}\n", field.name)
                          : fmt::format("  {:<{}}  {}\n", field.name, width, value);
  }
  return text;
}

std::string record_json(const ShownRecord& record) {
  std::string json = "{";
  if (record.length_differs) json += fmt::format("\"(length)\": \"{}\"", record.length);
  for (const ShownField& field : record.fields) {
    // More than the opening brace means a member precedes, be it "(length)" or a field. A record
    // without either gives "{}".
    if (json.size() > 1) json += ", ";
    json += json_utf8_string(field.name) + ": " + json_value(field);
  }
  return json + "}";
}

}  // namespace cambio::files
