/*
 * Copies text while escaping what a terminal would act on. terminal_text walks the input one
 * sequence at a time: utf8_sequence decodes and measures it, is_shown judges the character, and
 * the bytes are then either appended unchanged or passed one by one to append_escape.
 */
#include "runtime/terminal_text.hpp"

#include <cstddef>

namespace cambio::rt {
namespace {

// The length of the well-formed UTF-8 sequence at text[at] and its character, or 0 when the
// bytes there are none (a stray continuation byte, an overlong form, a surrogate, a sequence
// cut short, a character above U+10FFFF).
std::size_t utf8_sequence(std::string_view text, std::size_t at, char32_t* character) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    *character = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
  } else {
    // Continuation bytes end here, as do 0xC0 and 0xC1, which could only begin overlong forms, and
    // 0xF5 upwards, which would exceed U+10FFFF.
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    c = (c << 6) | (next & 0x3F);
  }
  const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
  const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
  if (overlong || surrogate || c > 0x10FFFF) return 0;
  *character = c;
  return length;
}

bool is_shown(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  if (c >= 0x202A && c <= 0x202E) return false;
  return c < 0x2066 || c > 0x2069;
}

void append_escape(std::string& out, unsigned char byte) {
  constexpr char kHex[] = "0123456789abcdef";
  out += '\\';
  out += 'x';
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

}  // namespace

std::string terminal_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = 0;
    const std::size_t length = utf8_sequence(text, at, &c);
    if (length != 0 && is_shown(c)) {
      out.append(text.substr(at, length));
      at += length;
      continue;
    }
    // A malformed sequence gives up just one byte, so decoding resumes at the next one; a hidden
    // character is escaped whole, U+009B becoming \xc2\x9b.
    const std::size_t escaped = length == 0 ? 1 : length;
    for (std::size_t i = 0; i < escaped; ++i) {
      append_escape(out, static_cast<unsigned char>(text[at + i]));
    }
    at += escaped;
  }
  return out;
}

}  // namespace cambio::rt
