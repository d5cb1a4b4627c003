/*
 * Reads a record by id and looks for another record's entry under the same key value, both inside
 * the caller's transaction and answering LMDB result codes.
 */
#include "recmgr/record_store.hpp"

namespace cambio::recmgr {

int fetch_record(MDB_txn* txn, MDB_dbi records, std::uint64_t id, StoredRecord* out) {
  char id_bytes[kIdLength];
  put_id(id_bytes, id);
  MDB_val key{kIdLength, id_bytes};
  MDB_val value;
  const int result = mdb_get(txn, records, &key, &value);
  if (result != MDB_SUCCESS) return result;
  // Without this check the size subtraction below would wrap round.
  if (value.mv_size < kVersionLength) return MDB_CORRUPTED;
  std::memcpy(&out->version, value.mv_data, kVersionLength);
  // Points into LMDB's map, not a copy: good only while the transaction lasts and, in a writing
  // one, until its next write.
  out->bytes = static_cast<const char*>(value.mv_data) + kVersionLength;
  out->size = value.mv_size - kVersionLength;
  return MDB_SUCCESS;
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
  while (result == MDB_SUCCESS && entry_value(key) == value) {
    // With ids 5 and 9 under the value and except_id 5, entry 5 is passed over and 9 sets taken.
    if (entry_id(key) != except_id) {
      *taken = true;
      break;
    }
    result = mdb_cursor_get(cursor, &key, &data, MDB_NEXT);
  }
  mdb_cursor_close(cursor);
  return result == MDB_NOTFOUND ? MDB_SUCCESS : result;
}

}  // namespace cambio::recmgr
