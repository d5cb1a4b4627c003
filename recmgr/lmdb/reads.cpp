// The reads of a file of LMDB (record_reads.hpp): the handle's snapshot, or the process's
// transaction, and its cursors. Every operation on a handle is run from here
// (operation_dispatch.hpp).
//
// Everything read from the file is checked before it is used: a key entry must have its key's
// length plus an id, a stored record its version and the file's record length, and a walk must
// move strictly forward (or back) in key order, so a damaged file answers 2 instead of handing
// over bytes that are not a record or going round in circles. Nothing a read finds owns memory
// (found_record.hpp).
#include "cambio/recmgr.h"
#include "recmgr/lmdb/operations.hpp"
#include "recmgr/lmdb/record_store.hpp"
#include "recmgr/operation_dispatch.hpp"
#include "recmgr/record_reads.hpp"

namespace cambio::recmgr {
namespace {

// The status of an LMDB failure on a read.
Status read_status(int result) {
  return result == MDB_CORRUPTED || result == MDB_NOTFOUND ? Status::io_error : status_of(result);
}

void take_stored(const StoredRecord& stored, FoundRecord* found) {
  found->version = stored.version;
  found->bytes = stored.bytes;
  found->size = stored.size;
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

// The reads' backend on a handle, for one call. Between calls that follow each other closely a
// key's cursor stays on the record a Get handed over, and the next Get Next or Get Previous
// moves on from it without a seek.
class HandleReads {
 public:
  explicit HandleReads(Handle& handle) : handle_(handle) {}

  Handle& file() { return handle_; }
  Status lost(Status status) {
    handle_.position() = {};
    handle_.set_cursor_on_current(-1);
    return status;
  }

  Status begin_read() {
    const int result = handle_.read_txn(&txn_, &fresh_);
    return result == MDB_SUCCESS ? Status::ok : status_of(result);
  }

  Status find_by_key(const Request& request, FoundRecord* found) {
    const int key = request.key_number;
    MDB_cursor* cursor = handle_.cursor(handle_.tables().keys[static_cast<std::size_t>(key)]);
    if (cursor == nullptr) return Status::io_error;
    const bool on_current = !fresh_ && handle_.cursor_on_current(key);
    handle_.set_cursor_on_current(-1);  // the cursor moves now
    MDB_val entry;
    int result = seek_entry(handle_, request, cursor, on_current, &entry);
    if (result == MDB_INVALID) return Status::invalid_operation;
    if (result == MDB_NOTFOUND) return kNoRecord;
    if (result != MDB_SUCCESS) return lost(read_status(result));
    found->id = entry_id(entry);
    found->set_key_value(entry_value(entry));
    StoredRecord stored;
    result = fetch_record(txn_, handle_.tables().records, handle_.spec(), found->id, &stored);
    // A key entry without its record is damage in the file, not a missing record.
    if (result != MDB_SUCCESS) return lost(read_status(result));
    take_stored(stored, found);
    return Status::ok;
  }

  Status find_by_id(std::uint64_t id, FoundRecord* found) {
    handle_.set_cursor_on_current(-1);
    StoredRecord stored;
    const int result = fetch_record(txn_, handle_.tables().records, handle_.spec(), id, &stored);
    if (result == MDB_NOTFOUND) return kNoRecord;
    if (result != MDB_SUCCESS) return lost(read_status(result));
    found->id = id;
    take_stored(stored, found);
    return Status::ok;
  }

  Status find_after_current(const Request& /*request*/, FoundRecord* found) {
    handle_.set_cursor_on_current(-1);
    MDB_cursor* cursor = handle_.cursor(handle_.tables().records);
    if (cursor == nullptr) return Status::io_error;
    const std::uint64_t current = handle_.position().id;
    char id_bytes[kIdLength];
    put_id(id_bytes, current + 1);
    MDB_val key{kIdLength, id_bytes};
    MDB_val value;
    int result = mdb_cursor_get(cursor, &key, &value, MDB_SET_RANGE);
    if (result == MDB_NOTFOUND) return kNoRecord;
    if (result != MDB_SUCCESS) return lost(read_status(result));
    // Ids only go up: a record id that is not past the current one is damage, and walking on
    // from it would never end.
    if (key.mv_size != kIdLength || get_id(static_cast<const char*>(key.mv_data)) <= current) {
      return lost(Status::io_error);
    }
    found->id = get_id(static_cast<const char*>(key.mv_data));
    StoredRecord stored;
    result = read_stored(value, handle_.spec(), &stored);
    if (result != MDB_SUCCESS) return lost(read_status(result));
    take_stored(stored, found);
    return Status::ok;
  }

  // The cursor stays on the record for the next Get Next or Get Previous, in the same snapshot.
  void got_by_key(const Request& request) {
    if (handle_.reading_snapshot() && !request.locking()) {
      handle_.set_cursor_on_current(request.key_number);
    }
  }

  Status count_records(std::uint64_t* count) {
    MDB_stat table;
    const int result = mdb_stat(txn_, handle_.tables().records, &table);
    if (result != MDB_SUCCESS) return read_status(result);
    *count = table.ms_entries;
    return Status::ok;
  }

  Status lock_record(std::uint64_t id, bool single) {
    return handle_.lock_record(id, single) ? Status::ok : Status::record_locked;
  }

  // The record was read before the lock was taken; a writer that looked for locks before this
  // one was taken may still have been on its way. So the file's writer lock is taken and let go
  // (any such writer has then committed) and, when anything was committed since the read, the
  // record is read again from a fresh snapshot. Reads through the process's transaction see no
  // other writer.
  Status refresh_after_lock(FoundRecord& found, bool* read_again) {
    if (!handle_.reading_snapshot()) return Status::ok;
    if (!handle_.environment().wait_for_writers()) return Status::record_locked;
    if (!handle_.snapshot_stale()) return Status::ok;
    int result = handle_.read_txn(&txn_, &fresh_);
    StoredRecord stored;
    if (result == MDB_SUCCESS) {
      result = fetch_record(txn_, handle_.tables().records, handle_.spec(), found.id, &stored);
    }
    if (result == MDB_NOTFOUND) return kNoRecord;
    if (result != MDB_SUCCESS) return read_status(result);
    take_stored(stored, &found);
    *read_again = true;
    return Status::ok;
  }

 private:
  Handle& handle_;
  MDB_txn* txn_ = nullptr;
  bool fresh_ = false;
};

}  // namespace

Status run_operation_on(Handle& handle, const Request& request) {
  HandleReads reads(handle);
  return run_operation(reads, request);
}

}  // namespace cambio::recmgr
