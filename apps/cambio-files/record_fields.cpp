/*
 * Cuts a record into named pieces for display by moving a covered mark from its start to its end.
 * Fields of the layout advance the mark, add_gap fills what they skip, and the remainder becomes
 * one hex piece.
 */
#include "apps/cambio-files/record_fields.hpp"

#include <algorithm>

#include "apps/cambio-files/shown_text.hpp"

namespace cambio::files {
namespace {

// Adds nothing when to is not past from, as with overlapping fields, where to - from would wrap.
void add_gap(ShownRecord& shown, std::string_view record, std::size_t from, std::size_t to) {
  if (to > from)
    shown.fields.push_back({"bytes_" + std::to_string(from),
                            from,
                            to - from,
                            {shown_text(record.substr(from, to - from)), false, {}}});
}

}  // namespace

ShownRecord shown_record(const RecordLayout& layout, std::string_view record) {
  ShownRecord shown;
  shown.length = record.size();
  shown.length_differs = record.size() != layout.length;
  std::size_t covered = 0;  // the bytes shown so far
  bool all_fit = true;
  for (const LayoutField& field : layout.fields) {
    // Written as a subtraction so that offset + width cannot overflow. With fields at 0-3 and 6-9,
    // an 8-byte record stops at the second, and bytes 4-7 go to the rest.
    if (field.offset > record.size() || field.width > record.size() - field.offset) {
      all_fit = false;
      break;
    }
    add_gap(shown, record, covered, field.offset);
    shown.fields.push_back({std::string(field.name), field.offset, field.width,
                            field_value(field, record.substr(field.offset, field.width))});
    covered = std::max(covered, field.offset + field.width);
  }
  if (all_fit) {
    const std::size_t layout_end = std::min(layout.length, record.size());
    add_gap(shown, record, covered, layout_end);
    covered = std::max(covered, layout_end);
  }
  if (record.size() > covered)
    shown.fields.push_back({std::string(kRestName),
                            covered,
                            record.size() - covered,
                            {hex_bytes(record.substr(covered)), true, {}},
                            true});
  return shown;
}

}  // namespace cambio::files
