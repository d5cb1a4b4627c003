// The Get operations, Step Next, Get Position and Stat.
#include <string>

#include "cambio/recmgr.h"
#include "recmgr/operations.hpp"
#include "recmgr/record_store.hpp"

namespace cambio::recmgr {
namespace {

bool valid_key(const Handle& handle, int key) {
  return key >= 0 && static_cast<std::size_t>(key) < handle.spec().keys.size();
}

int lost(Handle& handle, int status) {
  handle.position() = {};
  handle.set_cursor_on_current(-1);
  return status;
}

// Hands a found record to the caller and makes it current: the lock first (when asked for),
// then the length check, then the bytes, its length and its key value. Nothing is written when
// the lock or the length fails; a refused lock keeps the current record so the call can be
// repeated, a short buffer leaves none.
int deliver(Handle& handle, const Request& request, std::uint64_t id, const StoredRecord& record,
            int key, std::string_view key_value) {
  if (request.locking() && !handle.lock_record(id, request.single_lock())) {
    return RECMGR_STATUS_RECORD_LOCKED;
  }
  if (record.size > request.data_length) return lost(handle, RECMGR_STATUS_DATA_LENGTH);
  // The key value first, the record after it: a caller that passes its record as the key buffer
  // too gets the record whole.
  if (key >= 0) std::memmove(request.key, key_value.data(), key_value.size());
  std::memcpy(request.data, record.bytes, record.size);
  request.set_data_length(record.size);
  Position& position = handle.position();
  position.valid = true;
  position.on_record = true;
  position.key = key;
  position.key_value.assign(key_value);
  position.id = id;
  position.version = record.version;
  return RECMGR_STATUS_OK;
}


int not_found_status(int operation) {
  return operation == RECMGR_OP_GET_EQUAL ? RECMGR_STATUS_KEY_NOT_FOUND : RECMGR_STATUS_END_OF_FILE;
}

}  // namespace

int get_by_key(Handle& handle, const Request& request) {
  const int key = request.key_number;
  if (!valid_key(handle, key)) return lost(handle, RECMGR_STATUS_INVALID_KEY_NUMBER);
  const int operation = request.operation;
  const bool stepping = operation == RECMGR_OP_GET_NEXT || operation == RECMGR_OP_GET_PREVIOUS;
  Position& position = handle.position();
  if (stepping) {
    if (!position.valid) return RECMGR_STATUS_INVALID_POSITIONING;
    if (position.key != key) return lost(handle, RECMGR_STATUS_DIFFERENT_KEY_NUMBER);
  }

  MDB_txn* txn = nullptr;
  bool fresh = false;
  int result = handle.read_txn(&txn, &fresh);
  if (result != MDB_SUCCESS) return status_of(result);
  MDB_cursor* cursor = handle.cursor(handle.environment().key(static_cast<std::size_t>(key)));
  if (cursor == nullptr) return RECMGR_STATUS_IO_ERROR;

  const std::size_t key_length = handle.spec().keys[static_cast<std::size_t>(key)].length;
  const std::string_view asked(request.key, key_length);
  MDB_val entry;
  MDB_val nothing;
  const bool on_current = !fresh && handle.cursor_on_current(key);
  handle.set_cursor_on_current(-1);  // the cursor moves now

  switch (operation) {
    case RECMGR_OP_GET_EQUAL:
    case RECMGR_OP_GET_GREATER_OR_EQUAL:
    case RECMGR_OP_GET_GREATER: {
      EntryKey seek(asked, operation == RECMGR_OP_GET_GREATER ? kHighestId : kLowestId);
      entry = seek.val();
      result = mdb_cursor_get(cursor, &entry, &nothing, MDB_SET_RANGE);
      if (result == MDB_SUCCESS && operation == RECMGR_OP_GET_EQUAL &&
          entry_value(entry) != asked) {
        result = MDB_NOTFOUND;
      }
      break;
    }
    case RECMGR_OP_GET_LESS:
    case RECMGR_OP_GET_LESS_OR_EQUAL: {
      EntryKey seek(asked, operation == RECMGR_OP_GET_LESS ? kLowestId : kHighestId);
      entry = seek.val();
      result = mdb_cursor_get(cursor, &entry, &nothing, MDB_SET_RANGE);
      result =
          mdb_cursor_get(cursor, &entry, &nothing, result == MDB_SUCCESS ? MDB_PREV : MDB_LAST);
      break;
    }
    case RECMGR_OP_GET_FIRST:
      result = mdb_cursor_get(cursor, &entry, &nothing, MDB_FIRST);
      break;
    case RECMGR_OP_GET_LAST:
      result = mdb_cursor_get(cursor, &entry, &nothing, MDB_LAST);
      break;
    case RECMGR_OP_GET_NEXT:
      if (on_current) {
        result = mdb_cursor_get(cursor, &entry, &nothing, MDB_NEXT);
      } else {
        EntryKey seek(position.key_value, position.id);
        MDB_val wanted = seek.val();
        entry = wanted;
        result = mdb_cursor_get(cursor, &entry, &nothing, MDB_SET_RANGE);
        if (result == MDB_SUCCESS && entry.mv_size == wanted.mv_size &&
            std::memcmp(entry.mv_data, wanted.mv_data, wanted.mv_size) == 0) {
          result = mdb_cursor_get(cursor, &entry, &nothing, MDB_NEXT);
        }
      }
      break;
    case RECMGR_OP_GET_PREVIOUS:
      if (on_current) {
        result = mdb_cursor_get(cursor, &entry, &nothing, MDB_PREV);
      } else {
        EntryKey seek(position.key_value, position.id);
        entry = seek.val();
        result = mdb_cursor_get(cursor, &entry, &nothing, MDB_SET_RANGE);
        result =
            mdb_cursor_get(cursor, &entry, &nothing, result == MDB_SUCCESS ? MDB_PREV : MDB_LAST);
      }
      break;
    default:
      return RECMGR_STATUS_INVALID_OPERATION;
  }
  if (result == MDB_NOTFOUND) return lost(handle, not_found_status(operation));
  if (result != MDB_SUCCESS) return lost(handle, status_of(result));

  const std::uint64_t id = entry_id(entry);
  StoredRecord record;
  result = fetch_record(txn, handle.environment().records(), id, &record);
  // A key entry without its record is damage in the file, not a missing file.
  if (result == MDB_NOTFOUND) return lost(handle, RECMGR_STATUS_IO_ERROR);
  if (result != MDB_SUCCESS) return lost(handle, status_of(result));
  const int status = deliver(handle, request, id, record, key, entry_value(entry));
  if (status == RECMGR_STATUS_OK && handle.reading_snapshot()) handle.set_cursor_on_current(key);
  return status;
}

int get_direct(Handle& handle, const Request& request) {
  const int key = request.key_number;
  if (!valid_key(handle, key)) return lost(handle, RECMGR_STATUS_INVALID_KEY_NUMBER);
  if (request.data_length < 4) return RECMGR_STATUS_DATA_LENGTH;
  std::uint32_t position = 0;
  std::memcpy(&position, request.data, sizeof position);
  MDB_txn* txn = nullptr;
  bool fresh = false;
  int result = handle.read_txn(&txn, &fresh);
  if (result != MDB_SUCCESS) return status_of(result);
  handle.set_cursor_on_current(-1);
  StoredRecord record;
  result = fetch_record(txn, handle.environment().records(), position, &record);
  if (result == MDB_NOTFOUND || position == 0) {
    return lost(handle, RECMGR_STATUS_INVALID_RECORD_ADDRESS);
  }
  if (result != MDB_SUCCESS) return status_of(result);
  std::string key_value;
  extract_key(handle.spec().keys[static_cast<std::size_t>(key)], record.bytes, key_value);
  return deliver(handle, request, position, record, key, key_value);
}

int step_next(Handle& handle, const Request& request) {
  Position& position = handle.position();
  if (!position.valid) return RECMGR_STATUS_INVALID_POSITIONING;
  MDB_txn* txn = nullptr;
  bool fresh = false;
  int result = handle.read_txn(&txn, &fresh);
  if (result != MDB_SUCCESS) return status_of(result);
  handle.set_cursor_on_current(-1);
  MDB_cursor* cursor = handle.cursor(handle.environment().records());
  if (cursor == nullptr) return RECMGR_STATUS_IO_ERROR;
  char id_bytes[kIdLength];
  put_id(id_bytes, position.id + 1);
  MDB_val key{kIdLength, id_bytes};
  MDB_val value;
  result = mdb_cursor_get(cursor, &key, &value, MDB_SET_RANGE);
  if (result == MDB_NOTFOUND) return lost(handle, RECMGR_STATUS_END_OF_FILE);
  if (result != MDB_SUCCESS) return lost(handle, status_of(result));
  StoredRecord record;
  std::memcpy(&record.version, value.mv_data, kVersionLength);
  record.bytes = static_cast<const char*>(value.mv_data) + kVersionLength;
  record.size = value.mv_size - kVersionLength;
  return deliver(handle, request, get_id(static_cast<const char*>(key.mv_data)), record, -1, {});
}

int get_position(Handle& handle, const Request& request) {
  const Position& position = handle.position();
  if (!position.on_record) return RECMGR_STATUS_INVALID_POSITIONING;
  if (request.data_length < 4) return RECMGR_STATUS_DATA_LENGTH;
  const auto value = static_cast<std::uint32_t>(position.id);
  std::memcpy(request.data, &value, sizeof value);
  request.set_data_length(sizeof value);
  return RECMGR_STATUS_OK;
}

int stat(Handle& handle, const Request& request) {
  MDB_txn* txn = nullptr;
  bool fresh = false;
  int result = handle.read_txn(&txn, &fresh);
  if (result != MDB_SUCCESS) return status_of(result);
  MDB_stat table;
  result = mdb_stat(txn, handle.environment().records(), &table);
  if (result != MDB_SUCCESS) return status_of(result);
  const std::string image = stat_image(handle.spec(), table.ms_entries);
  if (image.size() > request.data_length) return RECMGR_STATUS_DATA_LENGTH;
  std::memcpy(request.data, image.data(), image.size());
  request.set_data_length(image.size());
  return RECMGR_STATUS_OK;
}

}  // namespace cambio::recmgr
