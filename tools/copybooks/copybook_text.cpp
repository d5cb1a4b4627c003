#include "tools/copybooks/copybook_text.hpp"

#include <fmt/format.h>

#include <cctype>

namespace cambio::copybooks {
namespace {

using records::FieldCoding;

std::string digits_picture(std::size_t digits, int decimals) {
  const std::size_t whole = digits - static_cast<std::size_t>(decimals);
  std::string text;
  if (whole > 0) text += fmt::format("9({})", whole);
  if (decimals > 0) text += fmt::format("V9({})", decimals);
  return text;
}

// One entry, wrapped so that no line passes column 72.
void entry(std::string& out, const std::string& level_and_name, const std::string& clause) {
  const std::string line = fmt::format("           {:<36}{}.", level_and_name, clause);
  if (line.size() <= 72) {
    out += line + "\n";
    return;
  }
  out += fmt::format("           {}\n", level_and_name);
  out += fmt::format("               {}.\n", clause);
}

}  // namespace

std::string cobol_name(std::string_view prefix, std::string_view name) {
  std::string out(prefix);
  out += '-';
  // Letters and digits as they are, in capitals; anything else (an underscore, a space) a hyphen.
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    out += std::isalnum(byte) != 0 ? static_cast<char>(std::toupper(byte)) : '-';
  }
  return out;
}

std::string record_name(const records::RecordLayout& layout, std::string_view prefix) {
  const std::string name = cobol_name(prefix, layout.name);
  for (const records::LayoutField& field : layout.fields) {
    // A field named as the record (the accounting rate's rate) would make the name ambiguous.
    if (cobol_name(prefix, field.name) == name) return name + "-RECORD";
  }
  return name;
}

std::string picture(const records::LayoutField& field) {
  switch (field.coding) {
    case FieldCoding::kText:
    case FieldCoding::kBytes:
      return fmt::format("PIC X({})", field.width);
    case FieldCoding::kZoned:
      return "PIC " + digits_picture(field.digits, field.decimals);
    case FieldCoding::kSignedZoned:
      return "PIC S" + digits_picture(field.digits, field.decimals);
    case FieldCoding::kPacked:
      return fmt::format("PIC {}{} COMP-3", field.is_unsigned ? "" : "S",
                         digits_picture(field.digits, field.decimals));
    case FieldCoding::kBinary16:
      return "PIC S9(4) COMP-5";
    case FieldCoding::kBinary32:
      return "PIC S9(9) COMP-5";
  }
  return "PIC X(1)";
}

std::string copybook_text(const records::RecordLayout& layout, std::string_view file,
                          std::string_view prefix) {
  std::string out;
  out += fmt::format("      * {}: {}, {} bytes.\n", file, layout.name, layout.length);
  out += fmt::format("      * Its fields are described in {}.\n", layout.source);
  out += "      * Made by cambio-copybooks from the records layer: do not edit.\n";
  out += fmt::format("       01  {}.\n", record_name(layout, prefix));
  std::size_t at = 0;
  for (const records::LayoutField& field : layout.fields) {
    if (field.offset > at) {
      out += fmt::format("      *    offset {}, {} bytes\n", at, field.offset - at);
      entry(out, fmt::format("05  FILLER"), fmt::format("PIC X({})", field.offset - at));
    }
    out += fmt::format("      *    offset {}, {} bytes\n", field.offset, field.width);
    entry(out, "05  " + cobol_name(prefix, field.name), picture(field));
    at = field.offset + field.width;
  }
  if (layout.length > at) {
    out += fmt::format("      *    offset {}, {} bytes\n", at, layout.length - at);
    entry(out, "05  FILLER", fmt::format("PIC X({})", layout.length - at));
  }
  return out;
}

}  // namespace cambio::copybooks
