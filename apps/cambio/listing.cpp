/*
 * Prints rows of text cells to stdout in one of three formats, escaping cells only where the
 * format needs it. CSV and JSON are written as the rows are walked; the table goes over all rows
 * first to find its widths. Each row must match the columns in number and order, since cells are
 * paired with column names and widths by index.
 */
#include "apps/cambio/listing.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace cambio::app {
namespace {

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string out = "\"";
  // Inner quotes are doubled: say "hi", twice becomes "say ""hi"", twice".
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += fmt::format("\\u{:04x}", static_cast<unsigned char>(c));
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

void print_rows(const std::vector<std::string>& columns,
                const std::vector<std::vector<std::string>>& rows, ListFormat format) {
  if (format == ListFormat::csv) {
    for (std::size_t c = 0; c < columns.size(); ++c) fmt::print("{}{}", c ? "," : "", columns[c]);
    fmt::print("\n");
    for (const auto& row : rows) {
      for (std::size_t c = 0; c < row.size(); ++c)
        fmt::print("{}{}", c ? "," : "", csv_field(row[c]));
      fmt::print("\n");
    }
    return;
  }
  if (format == ListFormat::json) {
    fmt::print("[");
    for (std::size_t r = 0; r < rows.size(); ++r) {
      fmt::print("{}\n  {{", r ? "," : "");
      for (std::size_t c = 0; c < columns.size(); ++c) {
        fmt::print("{}{}: {}", c ? ", " : "", json_string(columns[c]), json_string(rows[r][c]));
      }
      fmt::print("}}");
    }
    // No rows give [] on one line.
    fmt::print("{}]\n", rows.empty() ? "" : "\n");
    return;
  }
  // A column headed day with a cell 20240315 becomes 8 wide, so the heading is padded by five
  // spaces.
  std::vector<std::size_t> widths(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) widths[c] = columns[c].size();
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      text += fmt::format("{}{:<{}}", c ? "  " : "", cells[c], widths[c]);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    fmt::print("{}\n", text);
  };
  line(columns);
  for (const auto& row : rows) line(row);
}

}  // namespace cambio::app
