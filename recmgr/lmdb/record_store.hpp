// How records and key entries sit in the data file's tables.
//
// records: 8-byte big-endian record id → 8-byte little-endian version, then the record bytes.
// key k:   the key value followed by the 8-byte big-endian record id → nothing. The id suffix
//          keeps duplicates in insertion order and makes every entry unique.
#ifndef CAMBIO_RECMGR_LMDB_RECORD_STORE_HPP_
#define CAMBIO_RECMGR_LMDB_RECORD_STORE_HPP_

#include <lmdb.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "recmgr/file_spec.hpp"

namespace cambio::recmgr {

inline constexpr std::size_t kIdLength = 8;
inline constexpr std::size_t kVersionLength = 8;

inline void put_id(char* out, std::uint64_t id) {
  for (int i = 7; i >= 0; --i) {
    out[i] = static_cast<char>(id & 0xFF);
    id >>= 8;
  }
}

inline std::uint64_t get_id(const char* in) {
  std::uint64_t id = 0;
  for (int i = 0; i < 8; ++i) id = (id << 8) | static_cast<unsigned char>(in[i]);
  return id;
}

// A key entry: key value and id, built in place.
class EntryKey {
 public:
  EntryKey(std::string_view value, std::uint64_t id) {
    std::memcpy(bytes_.data(), value.data(), value.size());
    put_id(bytes_.data() + value.size(), id);
    size_ = value.size() + kIdLength;
  }
  MDB_val val() { return {size_, bytes_.data()}; }

 private:
  std::array<char, kMaxKeyLength + kIdLength> bytes_;
  std::size_t size_;
};

inline constexpr std::uint64_t kLowestId = 0;
inline constexpr std::uint64_t kHighestId = ~std::uint64_t{0};

// The id of a key entry, and its key value.
inline std::uint64_t entry_id(const MDB_val& entry) {
  return get_id(static_cast<const char*>(entry.mv_data) + entry.mv_size - kIdLength);
}
inline std::string_view entry_value(const MDB_val& entry) {
  return {static_cast<const char*>(entry.mv_data), entry.mv_size - kIdLength};
}

// Whether a key entry can be one of a key of this length: its value and an id. An entry of
// another length is damage in the file; nothing is read from it.
inline bool entry_fits(const MDB_val& entry, std::size_t key_length) {
  return entry.mv_size == key_length + kIdLength;
}

// Whether an entry lies strictly after (or before) the entry of (value, id) in key order.
int compare_entry(const MDB_val& entry, std::string_view value, std::uint64_t id);

struct StoredRecord {
  std::uint64_t version = 0;
  const char* bytes = nullptr;
  std::size_t size = 0;
};

// A stored value read as a record of the file: MDB_CORRUPTED when it cannot be one (shorter
// than a version and a record, or longer in a file of fixed-length records).
int read_stored(const MDB_val& value, const FileSpec& spec, StoredRecord* out);

// The record of an id; MDB_NOTFOUND when there is none, MDB_CORRUPTED as read_stored.
int fetch_record(MDB_txn* txn, MDB_dbi records, const FileSpec& spec, std::uint64_t id,
                 StoredRecord* out);

// Whether the unique key already holds this value on a record other than except_id.
int unique_value_taken(MDB_txn* txn, MDB_dbi key_table, std::string_view value,
                       std::uint64_t except_id, bool* taken);

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_LMDB_RECORD_STORE_HPP_
