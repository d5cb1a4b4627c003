// What a backup says of a record file's records, and checks again after every copy: how many
// there are and a CRC-32 over each in insertion order, its length (4 bytes, little-endian) and
// then its bytes, so that records cut at other places, or in another order, do not agree.
#ifndef CAMBIO_APPS_CAMBIO_BACKUP_RECORD_TALLY_HPP_
#define CAMBIO_APPS_CAMBIO_BACKUP_RECORD_TALLY_HPP_

#include <array>
#include <cstdint>
#include <string_view>

#include "apps/cambio-files/cambio_files.hpp"

namespace cambio::app {

class RecordTally {
 public:
  void add(std::string_view record) {
    std::array<char, 4> length{};
    files::put_le(length.data(), length.size(), record.size());
    crc_.add({length.data(), length.size()});
    crc_.add(record);
    ++records_;
  }
  std::uint64_t records() const { return records_; }
  std::uint32_t crc() const { return crc_.value(); }

 private:
  files::Crc32 crc_;
  std::uint64_t records_ = 0;
};

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_BACKUP_RECORD_TALLY_HPP_
