// One open of a record file: its mode, its current record, its record locks and its read
// snapshot.
//
// The current record is kept as the key it was reached by, that key's value, the record id and
// the version read, so the next Get Next or Get Previous seeks from (key value, id) and sees
// whatever was written in between. Between calls that follow each other closely the handle
// keeps its read snapshot and its cursors; before every read it checks whether anyone committed
// since, and if so takes a fresh snapshot and seeks again. A snapshot left idle is let go by the
// snapshot reaper (snapshot_reaper.hpp). During the process's transaction, reads of a file it
// wrote go through the transaction, with cursors that last one call.
#ifndef CAMBIO_RECMGR_LMDB_HANDLE_HPP_
#define CAMBIO_RECMGR_LMDB_HANDLE_HPP_

#include <lmdb.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "recmgr/lmdb/environment.hpp"
#include "recmgr/position.hpp"

namespace cambio::recmgr {

class Handle : public SnapshotHolder {
 public:
  // lock_base: where the file's locks begin in the lock file (0 for a file of its own).
  Handle(std::shared_ptr<Environment> environment, RecordTables tables, int mode, int lock_fd,
         std::int64_t lock_base = 0);
  ~Handle() override;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  Environment& environment() { return *environment_; }
  const std::shared_ptr<Environment>& shared_environment() const { return environment_; }
  const FileSpec& spec() const { return tables_.spec; }
  const RecordTables& tables() const { return tables_; }
  int mode() const { return mode_; }
  bool read_only() const;
  bool synced() const;

  Position& position() { return position_; }

  // The file's tables are gone (handle_table.hpp): nothing more is read through them.
  void forget_tables();
  // In a child process: the parent's snapshot and cursors are let go of without a call into
  // LMDB; the handle answers 3006.
  void abandon();
  bool tables_gone() const { return tables_gone_; }

  // Record locks of this handle.
  bool holds_lock(std::uint64_t id) const;
  // Takes the lock of a record; false when another handle holds it.
  bool lock_record(std::uint64_t id, bool single);
  void unlock_record(std::uint64_t id);
  void unlock_all();
  // Whether another handle holds the lock of a record (this handle's own locks do not count).
  bool locked_by_other(std::uint64_t id);

  // The transaction to read through for one operation: the process transaction's on this file,
  // or the handle's snapshot, made fresh when someone committed since it was taken. An LMDB
  // result.
  int read_txn(MDB_txn** txn, bool* fresh);
  bool reading_snapshot() const { return snapshot_ != nullptr && !through_transaction_; }
  // Whether someone committed since the snapshot was taken.
  bool snapshot_stale() const;
  // A cursor on a table within the transaction read_txn gave; owned by the handle.
  MDB_cursor* cursor(MDB_dbi table);
  // Whether the cursor of a key still stands on the current record (same snapshot, no seek
  // since).
  bool cursor_on_current(int key) const { return cursor_key_ == key && key >= 0; }
  void set_cursor_on_current(int key) { cursor_key_ = key; }

  void drop_snapshot() override;
  void release_snapshot() override;

  // After every call on the handle: cursors of a write transaction are closed (they must not
  // outlive it), a snapshot still held is counted as used.
  void end_call();
  // For the reaper: lets go of the snapshot when no call came since the last look; whether it
  // still holds one.
  bool reap_if_idle();

 private:
  void close_cursors();

  std::shared_ptr<Environment> environment_;
  RecordTables tables_;
  int mode_;
  int lock_fd_;
  std::int64_t lock_base_;
  bool tables_gone_ = false;
  Position position_;
  std::set<std::uint64_t> single_locks_;
  std::set<std::uint64_t> multiple_locks_;

  MDB_txn* snapshot_ = nullptr;  // read-only; reset when dropped
  bool snapshot_live_ = false;
  bool through_transaction_ = false;
  MDB_txn* cursor_txn_ = nullptr;
  std::vector<std::pair<MDB_dbi, MDB_cursor*>> cursors_;
  int cursor_key_ = -1;
  std::uint64_t calls_ = 0;       // calls that ended holding the snapshot
  std::uint64_t calls_seen_ = 0;  // calls_ at the reaper's last look
};

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_LMDB_HANDLE_HPP_
