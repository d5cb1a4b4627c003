#include "apps/cambio/teller/listing.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "apps/cambio-files/cambio_files.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::app {
namespace {

// "-748.20", "1500", "0.00": a number, which a spreadsheet reads as one and never as a formula.
bool is_plain_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view("0") : text.substr(point + 1);
  auto digits = [](std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
      return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
  };
  return digits(whole) && digits(fraction);
}

// A cell a spreadsheet would take for a formula, or for the start of one: it begins with '=',
// '+', '-' or '@', or with a tab or a carriage return, and is no plain number.
bool reads_as_formula(std::string_view text) {
  constexpr std::string_view kFormulaStarts = "=+-@\t\r";
  return !text.empty() && kFormulaStarts.find(text.front()) != std::string_view::npos &&
         !is_plain_decimal(text);
}

// A cell of comma-separated values: its controls written as \xNN, as the table shows them; a
// cell that would read as a formula starts with a quote mark and is quoted, so that a
// spreadsheet shows it as the text it is; a cell with a comma or a double quote is quoted.
std::string csv_field(std::string_view text) {
  const bool formula = reads_as_formula(text);
  const std::string shown = rt::terminal_text(text);
  if (!formula && shown.find_first_of(",\"") == std::string::npos) return shown;
  std::string out = formula ? "\"'" : "\"";
  for (const char c : shown) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The characters of UTF-8 text, as the columns of a table count them.
std::size_t characters(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

void print_rows(const std::vector<std::string>& columns,
                const std::vector<std::vector<std::string>>& rows, ListFormat format) {
  if (format == ListFormat::csv) {
    for (std::size_t c = 0; c < columns.size(); ++c)
      fmt::print("{}{}", c ? "," : "", csv_field(columns[c]));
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
        fmt::print("{}{}: {}", c ? ", " : "", files::json_utf8_string(columns[c]),
                   files::json_utf8_string(rows[r][c]));
      }
      fmt::print("}}");
    }
    fmt::print("{}]\n", rows.empty() ? "" : "\n");
    return;
  }
  std::vector<std::vector<std::string>> shown;
  shown.reserve(rows.size() + 1);
  shown.push_back(columns);
  for (const auto& row : rows) {
    std::vector<std::string>& line = shown.emplace_back();
    for (const std::string& cell : row) line.push_back(rt::terminal_text(cell));
  }
  std::vector<std::size_t> widths(columns.size());
  for (const auto& row : shown) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      widths[c] = std::max(widths[c], characters(row[c]));
    }
  }
  auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      text += fmt::format("{}{:<{}}", c ? "  " : "", cells[c], widths[c]);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    fmt::print("{}\n", text);
  };
  for (const auto& row : shown) line(row);
}

}  // namespace cambio::app
