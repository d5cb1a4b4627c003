// A JSON string of some bytes, quoted: '"' and '\' escaped, bytes below 0x20 and above 0x7E
// as \u00NN (a byte above 0x7F read as the Latin-1 character of its number, since a host path
// need not be UTF-8). json_utf8_string quotes text that is UTF-8 already: its bytes above 0x7F
// are kept as they are, the control bytes, 0x7F and the C1 controls (U+0080 to U+009F)
// escaped.
#ifndef CAMBIO_APPS_CAMBIO_FILES_JSON_STRING_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_JSON_STRING_HPP_

#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace cambio::files {

namespace detail {

inline std::string json_quoted(std::string_view bytes, bool utf8) {
  std::string text = "\"";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    const auto byte = static_cast<unsigned char>(c);
    const auto next = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (byte < 0x20 || byte == 0x7F || (byte > 0x7F && !utf8)) {
      text += fmt::format("\\u{:04x}", byte);
    } else if (utf8 && byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      // A C1 control in UTF-8 (U+009B is a CSI): escaped as the control bytes are.
      text += fmt::format("\\u{:04x}", next);
      ++i;
    } else {
      text += c;
    }
  }
  return text + "\"";
}

}  // namespace detail

inline std::string json_string(std::string_view bytes) { return detail::json_quoted(bytes, false); }

inline std::string json_utf8_string(std::string_view utf8) {
  return detail::json_quoted(utf8, true);
}

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_JSON_STRING_HPP_
