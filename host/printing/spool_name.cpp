/*
 * Makes and takes apart the plain file names of spooled documents. Each field goes through
 * name_part, which leaves no '-' in it, so the dashes that file_name puts in are the only ones in
 * the name. parse_file_name relies on this: it splits at the dashes and accepts five parts made of
 * the same characters.
 */
#include "host/printing/spool_name.hpp"

#include <fmt/format.h>

#include <vector>

#include "host/system/listing_text.hpp"

namespace cambio::host::spool {
namespace {

bool is_name_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    // A separator at the very end still gives a last, empty part, so the caller sees the gap and
    // can refuse the name.
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::string name_part(std::string_view field) {
  std::string part(trimmed_text(field));
  for (char& c : part) {
    // Upper-casing comes before the test, which knows no small letters: "ab-1" becomes "AB_1", not
    // "___1".
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!is_name_character(c)) c = '_';
  }
  return part.empty() ? "_" : part;
}

std::string file_name(std::string_view station, std::string_view business_date,
                      std::string_view time, std::string_view document_code, int sequence) {
  // The width pads but does not cut: 7 becomes "000007", while a number above kMaxSequence would
  // take seven digits and parse_file_name would refuse the name.
  return fmt::format("{}-{}-{}-{}-{:06}{}", name_part(station), name_part(business_date),
                     name_part(time), name_part(document_code), sequence, kExtension);
}

std::optional<NameParts> parse_file_name(std::string_view name) {
  if (name.size() <= kExtension.size() || !name.ends_with(kExtension)) return std::nullopt;
  const std::vector<std::string_view> parts =
      split(name.substr(0, name.size() - kExtension.size()), '-');
  if (parts.size() != 5) return std::nullopt;
  for (const std::string_view part : parts) {
    if (part.empty()) return std::nullopt;
    for (const char c : part) {
      if (!is_name_character(c)) return std::nullopt;
    }
  }
  const std::string_view sequence = parts[4];
  // Six digits reach 999999 at most, so the sum below cannot overflow an int.
  if (sequence.size() != 6) return std::nullopt;
  int value = 0;
  for (const char c : sequence) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value == 0) return std::nullopt;
  return NameParts{std::string(parts[0]), std::string(parts[1]), std::string(parts[2]),
                   std::string(parts[3]), value};
}

}  // namespace cambio::host::spool
