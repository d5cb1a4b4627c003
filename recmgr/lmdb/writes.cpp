// Insert, Update and Delete. Each is one write transaction on the file (or part of the
// process's transaction): every check comes before the first change, so a refused write
// changes nothing.
#include <string>
#include <vector>

#include "recmgr/lmdb/operations.hpp"
#include "recmgr/lmdb/record_store.hpp"
#include "recmgr/lmdb/transaction.hpp"
#include "recmgr/record_writes.hpp"

namespace cambio::recmgr {
namespace {

// Runs body(txn) in a write transaction and commits it; a full map is grown and the write
// tried again. In the process's transaction the body joins it and nothing is committed here.
template <class Body>
Status write(Handle& handle, Body&& body) {
  Environment& environment = handle.environment();
  Transaction& transaction = Transaction::instance();
  if (transaction.active()) {
    MDB_txn* txn = nullptr;
    const Status status = transaction.write_txn(handle.shared_environment(), &txn);
    if (status != Status::ok) return status;
    // The body runs once here, with no growing and retrying: LMDB's map must not be resized while
    // this process has a transaction open, and the earlier writes of the transaction could not be
    // replayed.
    const WriteResult result = body(txn);
    // LMDB refuses every later call of a write transaction one of its calls failed in: the
    // whole transaction is undone, and it can only end as failed.
    if (result.storage_failed()) transaction.doom();
    return result.status();
  }
  // Attempts 0 to 8 make at most nine runs of the body with eight growths between them. Each run
  // starts on a fresh transaction, so the body must work out its results anew and keep nothing
  // from the run before.
  for (int attempt = 0;; ++attempt) {
    MDB_txn* txn = nullptr;
    const Status status = environment.begin_write(&txn);
    if (status != Status::ok) return status;
    WriteResult result = body(txn);
    if (result.ok()) {
      // The commit's result replaces the body's, so a commit that runs out of room goes through
      // the same growing and retrying as a failed put.
      result = environment.commit(txn, handle.synced());
    } else {
      environment.abort(txn);
    }
    if (!result.needs_room()) return result.status();
    if (attempt >= 8 || environment.grow_map() != MDB_SUCCESS) return Status::disk_full;
  }
}

int put_record(MDB_txn* txn, MDB_dbi records, std::uint64_t id, std::uint64_t version,
               const char* bytes, std::size_t size, unsigned flags) {
  char id_bytes[kIdLength];
  put_id(id_bytes, id);
  MDB_val key{kIdLength, id_bytes};
  MDB_val value{kVersionLength + size, nullptr};
  // MDB_RESERVE makes LMDB set aside the space and point value.mv_data at it, which saves building
  // version and bytes in a buffer first. That pointer holds only until the next change in the
  // transaction, so both copies follow at once.
  int result = mdb_put(txn, records, &key, &value, flags | MDB_RESERVE);
  if (result != MDB_SUCCESS) return result;
  std::memcpy(value.mv_data, &version, kVersionLength);
  std::memcpy(static_cast<char*>(value.mv_data) + kVersionLength, bytes, size);
  return MDB_SUCCESS;
}

// The entry's key is made from the value and the record id and its data is empty, so records
// sharing a value under a key with duplicates each have their own entry.
int put_entry(MDB_txn* txn, MDB_dbi table, std::string_view value, std::uint64_t id) {
  EntryKey entry(value, id);
  MDB_val key = entry.val();
  MDB_val nothing{0, nullptr};
  return mdb_put(txn, table, &key, &nothing, 0);
}

int delete_entry(MDB_txn* txn, MDB_dbi table, std::string_view value, std::uint64_t id) {
  EntryKey entry(value, id);
  MDB_val key = entry.val();
  const int result = mdb_del(txn, table, &key, nullptr);
  // An entry that is already gone counts as deleted, so a missing entry does not fail the update
  // or erase.
  return result == MDB_NOTFOUND ? MDB_SUCCESS : result;
}

// The current record as stored, checked against what this handle read.
// Runs inside the write transaction, with the file's writer lock held: a Get that locks the
// record after this look waits for the commit before it reads (reads.cpp, refresh_after_lock).
WriteResult current_for_change(MDB_txn* txn, Handle& handle, StoredRecord* record) {
  const Position& position = handle.position();
  if (handle.locked_by_other(position.id)) return Status::record_locked;
  const int result = fetch_record(txn, handle.tables().records, handle.spec(), position.id, record);
  if (result == MDB_NOTFOUND) return Status::record_changed;
  if (result != MDB_SUCCESS) return WriteResult::of_lmdb(result);
  // If the handle read version 3 and another write has since stored version 4, the change is
  // refused; otherwise it would silently overwrite that write. A deleted record gets the same
  // answer above.
  if (record->version != position.version) return Status::record_changed;
  return Status::ok;
}

}  // namespace

Status insert(Handle& handle, const Request& request) {
  const FileSpec& spec = handle.spec();
  const Status status =
      run_insert(handle, request, [&](const std::vector<std::string>& values, std::uint64_t* id) {
        return write(handle, [&](MDB_txn* txn) -> WriteResult {
          // All unique keys are looked up before take_record_id() makes the first change, so a
          // duplicate found on the last key leaves nothing to undo, even inside the process's
          // transaction.
          for (std::size_t k = 0; k < spec.keys.size(); ++k) {
            if (spec.keys[k].duplicates) continue;
            bool taken = false;
            const int result =
                unique_value_taken(txn, handle.tables().keys[k], values[k], 0, &taken);
            if (result != MDB_SUCCESS) return WriteResult::of_lmdb(result);
            if (taken) return Status::duplicate_key;
          }
          int result = handle.tables().take_record_id(txn, id);
          if (result == MDB_SUCCESS) {
            // MDB_APPEND places the record at the end without a search, and LMDB refuses a key
            // that does not sort after the last one. Ids must therefore keep growing, and their
            // byte form must sort in the same order. A new record starts at version 1.
            result = put_record(txn, handle.tables().records, *id, 1, request.data,
                                request.data_length, MDB_APPEND);
          }
          // Stops at the first failing put; the error then reaches write(), which aborts the
          // transaction or dooms the process's one.
          for (std::size_t k = 0; result == MDB_SUCCESS && k < spec.keys.size(); ++k) {
            result = put_entry(txn, handle.tables().keys[k], values[k], *id);
          }
          return WriteResult::of_lmdb(result);
        });
      });
  if (status == Status::ok) handle.set_cursor_on_current(-1);
  return status;
}

Status update(Handle& handle, const Request& request) {
  const FileSpec& spec = handle.spec();
  const Position& position = handle.position();
  const Status status = run_update(
      handle, request, [&](const std::vector<std::string>& values, std::uint64_t* version) {
        return write(handle, [&](MDB_txn* txn) -> WriteResult {
          StoredRecord stored;
          const WriteResult checked = current_for_change(txn, handle, &stored);
          if (!checked.ok()) return checked;
          // The old key values come from the stored bytes, because they name the index entries
          // that have to be removed.
          const std::vector<std::string> old_values = key_values(spec, stored.bytes);
          for (std::size_t k = 0; k < spec.keys.size(); ++k) {
            // An unchanged value is skipped before the modifiable test, so a record may be sent
            // back with a fixed key as long as that key keeps its value.
            if (values[k] == old_values[k]) continue;
            if (!spec.keys[k].modifiable) return Status::key_not_modifiable;
            if (spec.keys[k].duplicates) continue;
            bool taken = false;
            const int result =
                unique_value_taken(txn, handle.tables().keys[k], values[k], position.id, &taken);
            if (result != MDB_SUCCESS) return WriteResult::of_lmdb(result);
            if (taken) return Status::duplicate_key;
          }
          *version = stored.version + 1;
          int result = MDB_SUCCESS;
          for (std::size_t k = 0; result == MDB_SUCCESS && k < spec.keys.size(); ++k) {
            if (values[k] == old_values[k]) continue;
            // Only changed keys are touched. When record 7 goes from "red" to "blue", the entry
            // for "red" and 7 is deleted and one for "blue" and 7 is put.
            result = delete_entry(txn, handle.tables().keys[k], old_values[k], position.id);
            if (result == MDB_SUCCESS)
              result = put_entry(txn, handle.tables().keys[k], values[k], position.id);
          }
          if (result == MDB_SUCCESS) {
            // No MDB_APPEND here: the id already exists, and a plain put replaces its value,
            // version included.
            result = put_record(txn, handle.tables().records, position.id, *version, request.data,
                                request.data_length, 0);
          }
          return WriteResult::of_lmdb(result);
        });
      });
  if (status == Status::ok) handle.set_cursor_on_current(-1);
  return status;
}

Status erase(Handle& handle, const Request& /*request*/) {
  const FileSpec& spec = handle.spec();
  const Position& position = handle.position();
  const Status status = run_erase(handle, [&] {
    return write(handle, [&](MDB_txn* txn) -> WriteResult {
      StoredRecord stored;
      const WriteResult checked = current_for_change(txn, handle, &stored);
      if (!checked.ok()) return checked;
      // Taken from the stored record, as an erase gets no key values from its caller.
      const std::vector<std::string> values = key_values(spec, stored.bytes);
      int result = MDB_SUCCESS;
      for (std::size_t k = 0; result == MDB_SUCCESS && k < spec.keys.size(); ++k) {
        result = delete_entry(txn, handle.tables().keys[k], values[k], position.id);
      }
      // The record goes only after its index entries are deleted without error, and in the same
      // transaction, so no commit leaves an entry pointing at a missing record.
      if (result == MDB_SUCCESS) {
        char id_bytes[kIdLength];
        put_id(id_bytes, position.id);
        MDB_val key{kIdLength, id_bytes};
        result = mdb_del(txn, handle.tables().records, &key, nullptr);
      }
      return WriteResult::of_lmdb(result);
    });
  });
  // A refused or failed erase skips this, as in insert and update.
  if (status == Status::ok) handle.set_cursor_on_current(-1);
  return status;
}

}  // namespace cambio::recmgr
