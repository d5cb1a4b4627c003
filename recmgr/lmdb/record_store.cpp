/*
 * Compares, decodes and searches the byte strings kept in the record and key tables. A record
 * fetched by id passes one length check before its version and bytes are handed out. The
 * uniqueness test walks a key table from the value's lowest possible entry, checking the shape and
 * order of each entry it visits.
 */
#include "recmgr/lmdb/record_store.hpp"

#include <algorithm>

namespace cambio::recmgr {

int compare_entry(const MDB_val& entry, std::string_view value, std::uint64_t id) {
  EntryKey other(value, id);
  const MDB_val bytes = other.val();
  const std::size_t common = std::min(entry.mv_size, bytes.mv_size);
  const int order = std::memcmp(entry.mv_data, bytes.mv_data, common);
  if (order != 0) return order;
  // When one is a prefix of the other the shorter sorts first, as in LMDB's default key order.
  return entry.mv_size < bytes.mv_size ? -1 : (entry.mv_size > bytes.mv_size ? 1 : 0);
}

int read_stored(const MDB_val& value, const FileSpec& spec, StoredRecord* out) {
  // With 100-byte records the least is 108: a fixed-length file accepts exactly 108, a
  // variable-length one 108 or more.
  const std::size_t least = kVersionLength + spec.record_length;
  if (value.mv_size < least || (value.mv_size > least && !spec.variable_length())) {
    return MDB_CORRUPTED;
  }
  std::memcpy(&out->version, value.mv_data, kVersionLength);
  // No copy is made: the pointer lasts only as long as the value's own data, which LMDB keeps
  // until the transaction ends or writes.
  out->bytes = static_cast<const char*>(value.mv_data) + kVersionLength;
  out->size = value.mv_size - kVersionLength;
  return MDB_SUCCESS;
}

int fetch_record(MDB_txn* txn, MDB_dbi records, const FileSpec& spec, std::uint64_t id,
                 StoredRecord* out) {
  char id_bytes[kIdLength];
  put_id(id_bytes, id);
  MDB_val key{kIdLength, id_bytes};
  MDB_val value;
  const int result = mdb_get(txn, records, &key, &value);
  if (result != MDB_SUCCESS) return result;
  return read_stored(value, spec, out);
}

int unique_value_taken(MDB_txn* txn, MDB_dbi key_table, std::string_view value,
                       std::uint64_t except_id, bool* taken) {
  MDB_cursor* cursor = nullptr;
  int result = mdb_cursor_open(txn, key_table, &cursor);
  if (result != MDB_SUCCESS) return result;
  EntryKey seek(value, kLowestId);
  MDB_val key = seek.val();
  MDB_val data;
  *taken = false;
  result = mdb_cursor_get(cursor, &key, &data, MDB_SET_RANGE);
  std::uint64_t last_id = 0;
  bool first = true;
  while (result == MDB_SUCCESS) {
    // Entries of one value come in rising id order; anything else is damage.
    if (!entry_fits(key, value.size()) || (!first && entry_id(key) <= last_id)) {
      result = MDB_CORRUPTED;
      break;
    }
    if (entry_value(key) != value) break;
    first = false;
    last_id = entry_id(key);
    // The excepted record may hold the value itself, so its entry is passed over and the walk goes
    // on.
    if (entry_id(key) != except_id) {
      *taken = true;
      break;
    }
    result = mdb_cursor_get(cursor, &key, &data, MDB_NEXT);
  }
  mdb_cursor_close(cursor);
  // Running off the table's end is the normal finish when no other record holds the value.
  return result == MDB_NOTFOUND ? MDB_SUCCESS : result;
}

}  // namespace cambio::recmgr
