// The Get operations, Step Next, Get Position and Stat.
//
// Everything read from the file is checked before it is used: a key entry must have its key's
// length plus an id, a stored record its version and the file's record length, and a walk must
// move strictly forward (or back) in key order, so a damaged file answers 2 instead of handing
// over bytes that are not a record or going round in circles.
#include <array>
#include <optional>
#include <string>

#include "cambio/recmgr.h"
#include "recmgr/lmdb/operations.hpp"
#include "recmgr/lmdb/record_store.hpp"
#include "recmgr/request_checks.hpp"

namespace cambio::recmgr {
namespace {

// A locking Get tries this many times to lock a record that others keep moving.
constexpr int kLockTries = 100;
// What one try of a Get ends with: a status, or nothing when the record it locked moved away
// before the lock was taken, and the Get is tried again.
using Attempt = std::optional<Status>;
constexpr Attempt kMoved = std::nullopt;

bool valid_key(const Handle& handle, int key) { return recmgr::valid_key(handle.spec(), key); }

Status lost(Handle& handle, Status status) {
  handle.position() = {};
  handle.set_cursor_on_current(-1);
  return status;
}

// The status of an LMDB failure on a read.
Status read_status(int result) {
  return result == MDB_CORRUPTED || result == MDB_NOTFOUND ? Status::io_error : status_of(result);
}

// What a Get found: the record's id, the record, and its key value on the key it went by.
// Nothing here owns memory: a fault while the file is read leaves the call by a long jump
// (fault_guard.hpp), which gives back nothing.
struct Found {
  std::uint64_t id = 0;
  StoredRecord record;
  std::array<char, kMaxKeyLength> key_bytes;
  std::size_t key_length = 0;

  std::string_view key_value() const { return {key_bytes.data(), key_length}; }
  void set_key_value(std::string_view value) {
    std::memcpy(key_bytes.data(), value.data(), value.size());
    key_length = value.size();
  }
  void set_key_of_record(const KeySpec& key) {
    extract_key(key, record.bytes, key_bytes.data());
    key_length = key.length;
  }
};

// Takes the lock a Get asks for on the record it found, and makes sure the record handed over
// is the record as it is now. The record was read before the lock was taken; a writer that
// looked for locks before this one was taken may still have been on its way. So once the lock
// is held, the file's writer lock is taken and let go (any such writer has then committed) and,
// when anything was committed since the read, the record is read again from a fresh snapshot.
// kMoved when it is gone or no longer has the key value it was found by (the lock is let go).
Attempt lock_found(Handle& handle, const Request& request, int key, Found& found) {
  const bool held = handle.holds_lock(found.id);
  if (!handle.lock_record(found.id, request.single_lock())) return Status::record_locked;
  if (held || !handle.reading_snapshot()) return Status::ok;
  Environment& environment = handle.environment();
  if (!environment.wait_for_writers()) {
    handle.unlock_record(found.id);
    return Status::record_locked;
  }
  if (!handle.snapshot_stale()) return Status::ok;
  MDB_txn* txn = nullptr;
  bool fresh = false;
  int result = handle.read_txn(&txn, &fresh);
  if (result == MDB_SUCCESS) {
    result = fetch_record(txn, handle.tables().records, handle.spec(), found.id, &found.record);
  }
  if (result == MDB_SUCCESS && key >= 0) {
    std::array<char, kMaxKeyLength> now;
    const KeySpec& spec = handle.spec().keys[static_cast<std::size_t>(key)];
    extract_key(spec, found.record.bytes, now.data());
    if (std::string_view(now.data(), spec.length) != found.key_value()) result = MDB_NOTFOUND;
  }
  if (result == MDB_SUCCESS) return Status::ok;
  handle.unlock_record(found.id);
  return result == MDB_NOTFOUND ? kMoved : read_status(result);
}

// Hands a found record to the caller and makes it current: the lock first (when asked for),
// then the length check, then the bytes, its length and its key value. Nothing is written when
// the lock or the length fails; a refused lock keeps the current record so the call can be
// repeated, a short buffer leaves none.
Attempt deliver(Handle& handle, const Request& request, int key, Found& found) {
  if (request.locking()) {
    const Attempt locked = lock_found(handle, request, key, found);
    if (locked != Status::ok) return locked;
  }
  const StoredRecord& record = found.record;
  if (record.size > request.data_length) return lost(handle, Status::data_length);
  // The key value first, the record after it: a caller that passes its record as the key buffer
  // too gets the record whole.
  if (key >= 0) std::memmove(request.key, found.key_bytes.data(), found.key_length);
  std::memcpy(request.data, record.bytes, record.size);
  request.set_data_length(record.size);
  Position& position = handle.position();
  position.valid = true;
  position.on_record = true;
  position.key = key;
  position.key_value.assign(found.key_value());
  position.id = found.id;
  position.version = record.version;
  return Status::ok;
}

Status not_found_status(int operation) {
  return operation == RECMGR_OP_GET_EQUAL ? Status::key_not_found : Status::end_of_file;
}

// Moves the key's cursor to the entry a Get asks for. MDB_NOTFOUND when there is none,
// MDB_CORRUPTED when the entry cannot be one or a walk did not move the way it goes.
int seek_entry(Handle& handle, const Request& request, MDB_cursor* cursor, bool on_current,
               MDB_val* entry) {
  const int key = request.key_number;
  const std::size_t key_length = handle.spec().keys[static_cast<std::size_t>(key)].length;
  const std::string_view asked(request.key, key_length);
  const Position& position = handle.position();
  const int operation = request.operation;
  MDB_val nothing;
  int result;
  switch (operation) {
    case RECMGR_OP_GET_EQUAL:
    case RECMGR_OP_GET_GREATER_OR_EQUAL:
    case RECMGR_OP_GET_GREATER: {
      EntryKey seek(asked, operation == RECMGR_OP_GET_GREATER ? kHighestId : kLowestId);
      *entry = seek.val();
      result = mdb_cursor_get(cursor, entry, &nothing, MDB_SET_RANGE);
      break;
    }
    case RECMGR_OP_GET_LESS:
    case RECMGR_OP_GET_LESS_OR_EQUAL: {
      EntryKey seek(asked, operation == RECMGR_OP_GET_LESS ? kLowestId : kHighestId);
      *entry = seek.val();
      result = mdb_cursor_get(cursor, entry, &nothing, MDB_SET_RANGE);
      result = mdb_cursor_get(cursor, entry, &nothing, result == MDB_SUCCESS ? MDB_PREV : MDB_LAST);
      break;
    }
    case RECMGR_OP_GET_FIRST:
      result = mdb_cursor_get(cursor, entry, &nothing, MDB_FIRST);
      break;
    case RECMGR_OP_GET_LAST:
      result = mdb_cursor_get(cursor, entry, &nothing, MDB_LAST);
      break;
    case RECMGR_OP_GET_NEXT:
      if (on_current) {
        result = mdb_cursor_get(cursor, entry, &nothing, MDB_NEXT);
      } else {
        EntryKey seek(position.key_value, position.id);
        *entry = seek.val();
        result = mdb_cursor_get(cursor, entry, &nothing, MDB_SET_RANGE);
        if (result == MDB_SUCCESS && compare_entry(*entry, position.key_value, position.id) == 0) {
          result = mdb_cursor_get(cursor, entry, &nothing, MDB_NEXT);
        }
      }
      break;
    case RECMGR_OP_GET_PREVIOUS:
      if (on_current) {
        result = mdb_cursor_get(cursor, entry, &nothing, MDB_PREV);
      } else {
        EntryKey seek(position.key_value, position.id);
        *entry = seek.val();
        result = mdb_cursor_get(cursor, entry, &nothing, MDB_SET_RANGE);
        result =
            mdb_cursor_get(cursor, entry, &nothing, result == MDB_SUCCESS ? MDB_PREV : MDB_LAST);
      }
      break;
    default:
      return MDB_INVALID;
  }
  if (result != MDB_SUCCESS) return result;
  if (!entry_fits(*entry, key_length)) return MDB_CORRUPTED;
  if (operation == RECMGR_OP_GET_EQUAL && entry_value(*entry) != asked) return MDB_NOTFOUND;
  if (operation == RECMGR_OP_GET_NEXT &&
      compare_entry(*entry, position.key_value, position.id) <= 0) {
    return MDB_CORRUPTED;
  }
  if (operation == RECMGR_OP_GET_PREVIOUS &&
      compare_entry(*entry, position.key_value, position.id) >= 0) {
    return MDB_CORRUPTED;
  }
  return MDB_SUCCESS;
}

// One try of a Get by key: finds the entry, reads its record and hands it over.
Attempt get_once(Handle& handle, const Request& request) {
  const int key = request.key_number;
  MDB_txn* txn = nullptr;
  bool fresh = false;
  int result = handle.read_txn(&txn, &fresh);
  if (result != MDB_SUCCESS) return status_of(result);
  MDB_cursor* cursor = handle.cursor(handle.tables().keys[static_cast<std::size_t>(key)]);
  if (cursor == nullptr) return Status::io_error;
  const bool on_current = !fresh && handle.cursor_on_current(key);
  handle.set_cursor_on_current(-1);  // the cursor moves now

  MDB_val entry;
  result = seek_entry(handle, request, cursor, on_current, &entry);
  if (result == MDB_INVALID) return Status::invalid_operation;
  if (result == MDB_NOTFOUND) return lost(handle, not_found_status(request.operation));
  if (result != MDB_SUCCESS) return lost(handle, read_status(result));

  Found found;
  found.id = entry_id(entry);
  found.set_key_value(entry_value(entry));
  result = fetch_record(txn, handle.tables().records, handle.spec(), found.id, &found.record);
  // A key entry without its record is damage in the file, not a missing file.
  if (result != MDB_SUCCESS) return lost(handle, read_status(result));
  const Attempt status = deliver(handle, request, key, found);
  if (status == Status::ok && handle.reading_snapshot() && !request.locking()) {
    handle.set_cursor_on_current(key);
  }
  return status;
}

}  // namespace

Status get_by_key(Handle& handle, const Request& request) {
  const int key = request.key_number;
  if (!valid_key(handle, key)) return lost(handle, Status::invalid_key_number);
  const int operation = request.operation;
  if (operation == RECMGR_OP_GET_NEXT || operation == RECMGR_OP_GET_PREVIOUS) {
    const Position& position = handle.position();
    if (!position.valid) return Status::invalid_positioning;
    if (position.key != key) return lost(handle, Status::different_key_number);
  }
  for (int attempt = 0; attempt < kLockTries; ++attempt) {
    if (const Attempt status = get_once(handle, request); status != kMoved) return *status;
  }
  return Status::record_locked;
}

Status get_direct(Handle& handle, const Request& request) {
  const int key = request.key_number;
  if (!valid_key(handle, key)) return lost(handle, Status::invalid_key_number);
  if (request.data_length < 4) return Status::data_length;
  std::uint32_t position = 0;
  std::memcpy(&position, request.data, sizeof position);
  MDB_txn* txn = nullptr;
  bool fresh = false;
  int result = handle.read_txn(&txn, &fresh);
  if (result != MDB_SUCCESS) return status_of(result);
  handle.set_cursor_on_current(-1);
  if (position == 0) return lost(handle, Status::invalid_record_address);
  for (int attempt = 0; attempt < kLockTries; ++attempt) {
    Found found;
    found.id = position;
    result = fetch_record(txn, handle.tables().records, handle.spec(), position, &found.record);
    if (result == MDB_NOTFOUND) return lost(handle, Status::invalid_record_address);
    if (result != MDB_SUCCESS) return lost(handle, read_status(result));
    found.set_key_of_record(handle.spec().keys[static_cast<std::size_t>(key)]);
    if (const Attempt status = deliver(handle, request, key, found); status != kMoved) {
      return *status;
    }
    result = handle.read_txn(&txn, &fresh);
    if (result != MDB_SUCCESS) return status_of(result);
  }
  return Status::record_locked;
}

Status step_next(Handle& handle, const Request& request) {
  Position& position = handle.position();
  if (!position.valid) return Status::invalid_positioning;
  for (int attempt = 0; attempt < kLockTries; ++attempt) {
    MDB_txn* txn = nullptr;
    bool fresh = false;
    int result = handle.read_txn(&txn, &fresh);
    if (result != MDB_SUCCESS) return status_of(result);
    handle.set_cursor_on_current(-1);
    MDB_cursor* cursor = handle.cursor(handle.tables().records);
    if (cursor == nullptr) return Status::io_error;
    char id_bytes[kIdLength];
    put_id(id_bytes, position.id + 1);
    MDB_val key{kIdLength, id_bytes};
    MDB_val value;
    result = mdb_cursor_get(cursor, &key, &value, MDB_SET_RANGE);
    if (result == MDB_NOTFOUND) return lost(handle, Status::end_of_file);
    if (result != MDB_SUCCESS) return lost(handle, read_status(result));
    // Ids only go up: a record id that is not past the current one is damage, and walking on
    // from it would never end.
    if (key.mv_size != kIdLength || get_id(static_cast<const char*>(key.mv_data)) <= position.id) {
      return lost(handle, Status::io_error);
    }
    Found found;
    found.id = get_id(static_cast<const char*>(key.mv_data));
    result = read_stored(value, handle.spec(), &found.record);
    if (result != MDB_SUCCESS) return lost(handle, read_status(result));
    if (const Attempt status = deliver(handle, request, -1, found); status != kMoved) {
      return *status;
    }
  }
  return Status::record_locked;
}

Status get_position(Handle& handle, const Request& request) {
  const Position& position = handle.position();
  if (!position.on_record) return Status::invalid_positioning;
  if (request.data_length < 4) return Status::data_length;
  const auto value = static_cast<std::uint32_t>(position.id);
  std::memcpy(request.data, &value, sizeof value);
  request.set_data_length(sizeof value);
  return Status::ok;
}

Status stat(Handle& handle, const Request& request) {
  MDB_txn* txn = nullptr;
  bool fresh = false;
  int result = handle.read_txn(&txn, &fresh);
  if (result != MDB_SUCCESS) return status_of(result);
  MDB_stat table;
  result = mdb_stat(txn, handle.tables().records, &table);
  if (result != MDB_SUCCESS) return read_status(result);
  const std::string image = stat_image(handle.spec(), table.ms_entries);
  if (image.size() > request.data_length) return Status::data_length;
  std::memcpy(request.data, image.data(), image.size());
  request.set_data_length(image.size());
  return Status::ok;
}

}  // namespace cambio::recmgr
