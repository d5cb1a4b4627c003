// Little-endian binaries in byte buffers, whatever the byte order of the machine: the record
// manager's 16-bit arguments and file specification, and the numbers of a save file.
#ifndef CAMBIO_APPS_CAMBIO_FILES_LITTLE_ENDIAN_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_LITTLE_ENDIAN_HPP_

#include <cstddef>
#include <cstdint>

namespace cambio::files {

// Reads width bytes (at most 8) at bytes as an unsigned little-endian number.
inline std::uint64_t get_le(const void* bytes, std::size_t width) {
  const auto* in = static_cast<const unsigned char*>(bytes);
  std::uint64_t value = 0;
  for (std::size_t i = width; i > 0; --i) value = (value << 8) | in[i - 1];
  return value;
}

// Writes the low width bytes (at most 8) of value at bytes, least significant first.
inline void put_le(void* bytes, std::size_t width, std::uint64_t value) {
  auto* out = static_cast<unsigned char*>(bytes);
  for (std::size_t i = 0; i < width; ++i) {
    out[i] = static_cast<unsigned char>(value & 0xFFu);
    value >>= 8;
  }
}

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_LITTLE_ENDIAN_HPP_
