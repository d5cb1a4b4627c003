// A JSON string of some bytes, quoted: '"' and '\' escaped, bytes below 0x20 and above 0x7E
// as \u00NN (a byte above 0x7F read as the Latin-1 character of its number, since a host path
// need not be UTF-8). json_utf8_string quotes text that is UTF-8 already: its bytes above 0x7F
// are kept as they are, the control bytes and 0x7F escaped.
#ifndef CAMBIO_APPS_CAMBIO_FILES_JSON_STRING_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_JSON_STRING_HPP_

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace cambio::files {

namespace detail {

inline std::string json_quoted(std::string_view bytes, bool utf8) {
  std::string text = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (byte < 0x20 || byte == 0x7F || (byte > 0x7F && !utf8)) {
      text += fmt::format("\\u{:04x}", byte);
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
