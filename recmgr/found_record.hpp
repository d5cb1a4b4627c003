// What a read found: the record's id, version and bytes, and its key value on the key it went by.
//
// Nothing here owns memory. On a file of LMDB the bytes lie in the file's map, and a fault while
// the map is read leaves the call by a long jump (lmdb/fault_guard.hpp), which gives back
// nothing; on PostgreSQL they lie in the row the read holds for the call.
#ifndef CAMBIO_RECMGR_FOUND_RECORD_HPP_
#define CAMBIO_RECMGR_FOUND_RECORD_HPP_

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "recmgr/file_spec.hpp"

namespace cambio::recmgr {

struct FoundRecord {
  const char* bytes = nullptr;
  std::size_t size = 0;
  std::uint64_t id = 0;
  std::uint64_t version = 0;
  std::array<char, kMaxKeyLength> key_bytes;
  std::size_t key_length = 0;

  std::string_view key_value() const { return {key_bytes.data(), key_length}; }
  void set_key_value(std::string_view value) {
    std::memcpy(key_bytes.data(), value.data(), value.size());
    key_length = value.size();
  }
  void set_key_of_record(const KeySpec& key) {
    extract_key(key, bytes, key_bytes.data());
    key_length = key.length;
  }
  // Whether the record still has the key value it was found by.
  bool has_key_value(const KeySpec& key) const {
    std::array<char, kMaxKeyLength> now;
    extract_key(key, bytes, now.data());
    return std::string_view(now.data(), key.length) == key_value();
  }
};

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_FOUND_RECORD_HPP_
