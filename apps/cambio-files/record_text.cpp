/*
 * Turns raw bytes into printable text in two independent forms, an escaped line and an
 * offset-and-hex table. Both share one printable-ASCII test and one two-digit hex writer, and
 * nothing is kept between calls.
 */
#include "apps/cambio-files/record_text.hpp"

#include <cstddef>

namespace cambio::files {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::size_t kBytesPerLine = 16;

bool printable(unsigned char byte) { return byte >= 0x20 && byte <= 0x7E; }

void append_hex(std::string& out, unsigned char byte) {
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

}  // namespace

std::string escape_record(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    // Plain char may be signed; 0xE9 would then be negative and its high half would index outside
    // the digits.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (printable(byte)) {
      out += c;
    } else {
      out += "\\x";
      append_hex(out, byte);
    }
  }
  return out;
}

std::string hex_dump(std::string_view bytes) {
  std::string out;
  for (std::size_t offset = 0; offset < bytes.size(); offset += kBytesPerLine) {
    const std::string_view line = bytes.substr(offset, kBytesPerLine);
    out += "  ";
    // Four digits, highest first: the third line starts at offset 32 and reads 0020.
    for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(offset >> shift) & 0x0F];
    out += ' ';
    for (std::size_t i = 0; i < kBytesPerLine; ++i) {
      out += i == kBytesPerLine / 2 ? "  " : " ";
      if (i < line.size()) {
        append_hex(out, static_cast<unsigned char>(line[i]));
      } else {
        // Two spaces stand in for each absent byte, so the text column of a short last line still
        // lines up.
        out += "  ";
      }
    }
    out += "  ";
    for (const char c : line) out += printable(static_cast<unsigned char>(c)) ? c : '.';
    out += '\n';
  }
  return out;
}

}  // namespace cambio::files
