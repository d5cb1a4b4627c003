// A JSON string of some bytes, quoted: '"' and '\' escaped, bytes below 0x20 and above 0x7E
// as \u00NN (a byte above 0x7F read as the Latin-1 character of its number, since a host path
// need not be UTF-8).
#ifndef CAMBIO_APPS_CAMBIO_FILES_JSON_STRING_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_JSON_STRING_HPP_

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace cambio::files {

inline std::string json_string(std::string_view bytes) {
  std::string text = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (byte < 0x20 || byte > 0x7E) {
      text += fmt::format("\\u{:04x}", byte);
    } else {
      text += c;
    }
  }
  return text + "\"";
}

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_JSON_STRING_HPP_
