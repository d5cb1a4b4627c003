#include "apps/cambio/teller/text_case.hpp"

namespace cambio::app {

std::string upper_case(std::string_view utf8) {
  std::string upper(utf8);
  for (std::size_t i = 0; i < upper.size(); ++i) {
    const auto byte = static_cast<unsigned char>(upper[i]);
    if (byte >= 'a' && byte <= 'z') {
      upper[i] = static_cast<char>(byte - 'a' + 'A');
    } else if (byte == 0xC3 && i + 1 < upper.size()) {
      // U+00E0 to U+00FE, but U+00F7 (the division sign), are the small letters of U+00C0 to
      // U+00DE: their second byte is 0xA0 to 0xBE, 0x20 above the capital's.
      const auto next = static_cast<unsigned char>(upper[i + 1]);
      if (next >= 0xA0 && next <= 0xBE && next != 0xB7)
        upper[i + 1] = static_cast<char>(next - 0x20);
      ++i;
    }
  }
  return upper;
}

}  // namespace cambio::app
