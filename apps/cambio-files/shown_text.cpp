#include "apps/cambio-files/shown_text.hpp"

#include <fmt/format.h>

#include "host/printing/code_page.hpp"

namespace cambio::files {
namespace {

bool printable_ascii(unsigned char byte) { return byte >= 0x20 && byte <= 0x7E; }

// A byte of 0x80 and up that the code page gives a character.
bool has_character(unsigned char byte) {
  return byte >= 0x80 && host::host_character(byte) != U'\uFFFD';
}

// Whether the byte's own text starts with a backslash or an 'x', so that a backslash before it
// must be written \\ to be told from the start of an escape.
bool starts_like_an_escape(unsigned char byte) {
  return byte == '\\' || byte == 'x' || (!printable_ascii(byte) && !has_character(byte));
}

}  // namespace

std::string shown_text(std::string_view bytes) {
  const std::size_t end = bytes.find_last_not_of(' ');
  const std::string_view text = bytes.substr(0, end == std::string_view::npos ? 0 : end + 1);
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      const bool doubled =
          i + 1 < text.size() && starts_like_an_escape(static_cast<unsigned char>(text[i + 1]));
      shown += doubled ? "\\\\" : "\\";
    } else if (printable_ascii(byte)) {
      shown += c;
    } else if (has_character(byte)) {
      shown += host::host_text_to_utf8(std::string_view(&c, 1));
    } else {
      shown += fmt::format("\\x{:02x}", byte);
    }
  }
  return shown;
}

}  // namespace cambio::files
