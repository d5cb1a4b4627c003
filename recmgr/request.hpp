// One call of RECMGR, its arguments decoded.
#ifndef CAMBIO_RECMGR_REQUEST_HPP_
#define CAMBIO_RECMGR_REQUEST_HPP_

#include <cstdint>
#include <cstring>

namespace cambio::recmgr {

struct Request {
  int operation = 0;  // without its lock bias
  int bias = 0;       // 0, 100, 200, 300 or 400
  char* block = nullptr;
  char* data = nullptr;
  void* data_length_field = nullptr;
  std::uint16_t data_length = 0;  // the caller's, on entry
  char* key = nullptr;
  std::int16_t key_number = 0;

  bool locking() const { return bias != 0; }
  // Whether length bytes of the key buffer lie over the data buffer (a caller that passes its
  // record as both).
  bool key_overlaps_data(std::size_t length) const {
    const auto key_start = reinterpret_cast<std::uintptr_t>(key);
    const auto data_start = reinterpret_cast<std::uintptr_t>(data);
    return key_start < data_start + data_length && data_start < key_start + length;
  }
  bool single_lock() const { return bias == 100 || bias == 200; }
  void set_data_length(std::size_t length) const {
    const auto value = static_cast<std::uint16_t>(length);
    std::memcpy(data_length_field, &value, sizeof value);
  }
};

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_REQUEST_HPP_
