/*
 * Steps the checksum a byte at a time through a table built at compile time; the state carries
 * over between calls, so the input may be cut anywhere.
 */
#include "apps/cambio-files/crc32.hpp"

#include <array>

namespace cambio::files {
namespace {

constexpr std::array<std::uint32_t, 256> make_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    // Entry 128: seven plain shifts bring 0x80 to 1, and the eighth yields 0xEDB88320.
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kTable = make_table();

}  // namespace

void Crc32::add(std::string_view bytes) {
  for (const char c : bytes)
    state_ = kTable[(state_ ^ static_cast<unsigned char>(c)) & 0xFFu] ^ (state_ >> 8);
}

}  // namespace cambio::files
