// QUITA: cleans text in place for printing and storing. In the first `length` bytes of the text
// area, control characters (0x00 to 0x1F and 0x7F) and 0xFF become spaces; every other byte,
// the accented letters and box characters of the host's code page (0x80 to 0xFE) included,
// stays as it is. The length is not changed.
//
// (common area, text area of 4096 bytes, length as 32-bit binary). A length below 0 counts as
// 0 and one above 4096 as 4096, so nothing past the text area is read or written.
#include <cstddef>
#include <cstdint>

#include "cambio/runtime.h"
#include "runtime/fields/fields.hpp"

namespace {

constexpr std::int32_t kTextAreaLength = 4096;

bool is_unprintable(unsigned char byte) { return byte < 0x20 || byte == 0x7F || byte == 0xFF; }

}  // namespace

extern "C" CAMBIO_RT_API int QUITA(void* /*common*/, void* text, void* length) {
  if (text == nullptr || length == nullptr) return 0;
  std::int32_t count =
      cambio::fields::read(cambio::fields::ConstRecord(length, 4), cambio::fields::Binary32{0});
  if (count < 0) count = 0;
  if (count > kTextAreaLength) count = kTextAreaLength;
  auto* bytes = static_cast<unsigned char*>(text);
  for (std::int32_t i = 0; i < count; ++i) {
    if (is_unprintable(bytes[i])) bytes[i] = ' ';
  }
  return 0;
}
