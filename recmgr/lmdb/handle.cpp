/*
 * Serves reads through the process's write transaction when it covers this environment, and
 * otherwise through a read-only snapshot kept between calls. read_txn makes that choice and has to
 * run before cursor, which opens on the transaction left in cursor_txn_. end_call then closes
 * write cursors or counts the call, which is how reap_if_idle tells a used snapshot from an idle
 * one. Record locks are single bytes of the lock file, and two sets remember which ones this
 * handle holds.
 */
#include "recmgr/lmdb/handle.hpp"

#include <unistd.h>

#include "cambio/recmgr.h"
#include "recmgr/lmdb/lock_file.hpp"
#include "recmgr/lmdb/snapshot_reaper.hpp"
#include "recmgr/lmdb/transaction.hpp"

namespace cambio::recmgr {

Handle::Handle(std::shared_ptr<Environment> environment, RecordTables tables, int mode, int lock_fd,
               std::int64_t lock_base)
    : environment_(std::move(environment)),
      tables_(std::move(tables)),
      mode_(mode),
      lock_fd_(lock_fd),
      lock_base_(lock_base) {
  // The environment is given a pointer to this handle, so the destructor has to withdraw it.
  environment_->add_holder(this);
}

Handle::~Handle() {
  // LMDB does not free the cursors of a read-only transaction with it, so they are closed
  // explicitly.
  close_cursors();
  if (snapshot_ != nullptr) mdb_txn_abort(snapshot_);
  environment_->remove_holder(this);
  // Closing the descriptor lets go of the open lock and every record lock of this handle.
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

void Handle::forget_tables() {
  release_snapshot();
  tables_gone_ = true;
}

void Handle::abandon() {
  cursors_.clear();
  cursor_txn_ = nullptr;
  cursor_key_ = -1;
  snapshot_ = nullptr;
  snapshot_live_ = false;
  through_transaction_ = false;
  tables_gone_ = true;
}

bool Handle::read_only() const { return mode_ == RECMGR_MODE_READ_ONLY; }

bool Handle::synced() const { return mode_ != RECMGR_MODE_ACCELERATED; }

bool Handle::holds_lock(std::uint64_t id) const {
  return single_locks_.count(id) != 0 || multiple_locks_.count(id) != 0;
}

bool Handle::lock_record(std::uint64_t id, bool single) {
  // With lock_base_ 0, record 5 is locked at byte 0 + 1024 + 5 = 1029.
  const auto byte = lock_base_ + kRecordLockBase + static_cast<std::int64_t>(id);
  // Without a lock file (a read-only medium) nobody can write: every lock is granted.
  if (lock_fd_ >= 0 && !holds_lock(id) && !try_lock(lock_fd_, byte, LockKind::kExclusive)) {
    return false;
  }
  // The new lock is already granted here, so a refused request leaves the earlier single lock in
  // place.
  if (single) {
    // A single-record lock replaces the handle's earlier single lock.
    for (std::uint64_t held : single_locks_) {
      // One byte serves both sets: moving the single lock from 7 to 9 frees record 7 only if it is
      // not also a multiple lock.
      if (held != id && multiple_locks_.count(held) == 0) {
        unlock(lock_fd_, lock_base_ + kRecordLockBase + static_cast<std::int64_t>(held));
      }
    }
    single_locks_.clear();
    single_locks_.insert(id);
  } else {
    multiple_locks_.insert(id);
  }
  return true;
}

void Handle::unlock_record(std::uint64_t id) {
  if (!holds_lock(id)) return;
  single_locks_.erase(id);
  multiple_locks_.erase(id);
  unlock(lock_fd_, lock_base_ + kRecordLockBase + static_cast<std::int64_t>(id));
}

void Handle::unlock_all() {
  for (std::uint64_t id : single_locks_)
    unlock(lock_fd_, lock_base_ + kRecordLockBase + static_cast<std::int64_t>(id));
  for (std::uint64_t id : multiple_locks_) {
    unlock(lock_fd_, lock_base_ + kRecordLockBase + static_cast<std::int64_t>(id));
  }
  single_locks_.clear();
  multiple_locks_.clear();
}

bool Handle::locked_by_other(std::uint64_t id) {
  if (lock_fd_ < 0 || holds_lock(id)) return false;
  const auto byte = lock_base_ + kRecordLockBase + static_cast<std::int64_t>(id);
  // The lock is probed by taking it and giving it straight back.
  if (!try_lock(lock_fd_, byte, LockKind::kExclusive)) return true;
  unlock(lock_fd_, byte);
  return false;
}

void Handle::close_cursors() {
  for (auto& [table, cursor] : cursors_) mdb_cursor_close(cursor);
  cursors_.clear();
  cursor_txn_ = nullptr;
  cursor_key_ = -1;
}

void Handle::drop_snapshot() {
  if (!through_transaction_) close_cursors();
  // A reset gives up the snapshot but keeps the transaction object, which read_txn can renew;
  // release_snapshot aborts it instead.
  if (snapshot_ != nullptr && snapshot_live_) mdb_txn_reset(snapshot_);
  snapshot_live_ = false;
}

void Handle::release_snapshot() {
  close_cursors();
  if (snapshot_ != nullptr) mdb_txn_abort(snapshot_);
  snapshot_ = nullptr;
  snapshot_live_ = false;
  through_transaction_ = false;
}

void Handle::end_call() {
  if (through_transaction_) {
    close_cursors();
  } else if (snapshot_live_) {
    ++calls_;
    watch_snapshots();
  }
}

bool Handle::reap_if_idle() {
  if (!snapshot_live_ || through_transaction_) return false;
  // With calls_ at 4 and calls_seen_ at 3 the snapshot survives this look; if calls_ is still 4 at
  // the next, it is dropped.
  if (calls_ == calls_seen_) {
    drop_snapshot();
    return false;
  }
  calls_seen_ = calls_;
  return true;
}

bool Handle::snapshot_stale() const {
  return !snapshot_live_ || mdb_txn_id(snapshot_) != environment_->last_committed();
}

int Handle::read_txn(MDB_txn** txn, bool* fresh) {
  if (MDB_txn* write = Transaction::instance().find(*environment_)) {
    if (!through_transaction_) {
      // Dropped before the flag is set, because drop_snapshot leaves cursors alone once
      // through_transaction_ is true.
      drop_snapshot();
      through_transaction_ = true;
    }
    // Cursors opened in a write transaction are closed at the end of the call: the transaction
    // may end before the next one, and LMDB frees them with it.
    if (cursor_txn_ != write) close_cursors();
    cursor_txn_ = write;
    *txn = write;
    *fresh = true;  // writes of this transaction may have moved anything
    // No cursor counts as standing on the current record, so the caller has to seek.
    cursor_key_ = -1;
    return MDB_SUCCESS;
  }
  through_transaction_ = false;
  *fresh = false;
  // An equal transaction id means nothing was committed since, so the snapshot and the cursor
  // positions still hold.
  if (snapshot_live_ && mdb_txn_id(snapshot_) == environment_->last_committed()) {
    *txn = snapshot_;
    return MDB_SUCCESS;
  }
  // Someone committed since, or the snapshot was let go: a fresh one, and every cursor must
  // seek again.
  *fresh = true;
  cursor_key_ = -1;
  // LMDB renews only a transaction that was reset first.
  if (snapshot_live_) {
    mdb_txn_reset(snapshot_);
    snapshot_live_ = false;
  }
  int result;
  if (snapshot_ == nullptr) {
    result = environment_->begin_read(&snapshot_);
    // Left null, so that the next read begins a transaction rather than renewing one that never
    // started.
    if (result != MDB_SUCCESS) snapshot_ = nullptr;
  } else {
    result = environment_->renew_read(snapshot_);
  }
  if (result != MDB_SUCCESS) return result;
  snapshot_live_ = true;
  // Cursors from another transaction are closed; those opened on this snapshot's object are kept
  // and renewed.
  if (cursor_txn_ != snapshot_) close_cursors();
  for (auto& [table, cursor] : cursors_) mdb_cursor_renew(snapshot_, cursor);
  cursor_txn_ = snapshot_;
  *txn = snapshot_;
  return MDB_SUCCESS;
}

MDB_cursor* Handle::cursor(MDB_dbi table) {
  for (auto& [dbi, cursor] : cursors_) {
    if (dbi == table) return cursor;
  }
  MDB_cursor* cursor = nullptr;
  if (mdb_cursor_open(cursor_txn_, table, &cursor) != MDB_SUCCESS) return nullptr;
  cursors_.emplace_back(table, cursor);
  return cursor;
}

}  // namespace cambio::recmgr
