// CRC-32 (the IEEE polynomial 0xEDB88320, reflected, initial and final value 0xFFFFFFFF, as zip
// and PNG use it), fed in pieces: a save file's checksum over every byte before it.
#ifndef CAMBIO_APPS_CAMBIO_FILES_CRC32_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_CRC32_HPP_

#include <cstdint>
#include <string_view>

namespace cambio::files {

class Crc32 {
 public:
  void add(std::string_view bytes);
  std::uint32_t value() const { return ~state_; }

 private:
  std::uint32_t state_ = 0xFFFFFFFFu;
};

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_CRC32_HPP_
