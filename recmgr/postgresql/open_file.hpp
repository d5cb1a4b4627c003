// One open of a record file on PostgreSQL: its mode, its current record, its record locks and
// the records read ahead for a walk.
//
// Locks are the session's advisory locks, so they vanish with the connection. The handles of
// one process share its session, and the server does not set a session's locks against each
// other: between the handles of this process the same locks are kept here.
//
// Inside the process's transaction a Close keeps the file's shared open lock, parked, and the
// file's catalogue entry with it, until the transaction ends: the next Open of the file in the
// transaction takes both without a round trip to the server, and the transaction's end lets
// every parked lock go in one statement. Meanwhile another process cannot open the file
// exclusive or remove it, as it could not while the transaction held its open.
//
// A walk (Get Next, Get Previous, Step Next) reads the records after the current one in
// batches, one statement each, and hands them over one by one. A batch is dropped as soon as
// this process writes the file; what other processes committed meanwhile is seen from the next
// batch on. A Get with a lock never comes from a batch.
#ifndef CAMBIO_RECMGR_POSTGRESQL_OPEN_FILE_HPP_
#define CAMBIO_RECMGR_POSTGRESQL_OPEN_FILE_HPP_

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>

#include "recmgr/position.hpp"
#include "recmgr/postgresql/catalogue.hpp"
#include "recmgr/postgresql/session.hpp"
#include "recmgr/request.hpp"

namespace cambio::recmgr::postgresql {

struct ReadRecord {
  std::uint64_t id = 0;
  std::uint64_t version = 0;
  std::string bytes;
};

// Records read ahead, in the order a walk hands them over.
struct Batch {
  int operation = -1;  // Get Next, Get Previous or Step Next
  int key = -1;
  std::uint64_t writes_seen = 0;  // this process's writes to the file when it was read
  bool last = false;              // the statement found fewer than it asked for
  std::size_t asked = 0;
  std::deque<ReadRecord> records;
};

class OpenFile {
 public:
  // path: the file's path below the root, as the catalogue has it.
  OpenFile(std::shared_ptr<Session> session, CatalogueEntry entry, std::string path, int mode);
  ~OpenFile();
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  // Keeps the open lock of the mode, which the Open's lookup asked the server for (got: whether
  // it came): 85 when another handle holds the file exclusive (or, for an exclusive open, 88
  // when anyone else has it open). A lock the server gave that this process must refuse goes
  // back.
  Status take_open_lock(bool got);

  Session& session() { return *session_; }
  const CatalogueEntry& file() const { return entry_; }
  const FileSpec& spec() const { return entry_.spec; }
  int mode() const { return mode_; }
  bool read_only() const;
  bool synced() const;
  // A handle whose connection was lost answers 3006 until it is opened again.
  bool usable() const { return !session_->lost(); }

  Position& position() { return position_; }
  Batch& batch() { return batch_; }

  bool holds_lock(std::uint64_t id) const;
  // 0 when the lock is held now; 84 when another handle (here or in another process) holds it,
  // or when a write of another process that has the record (in flight, or in its transaction)
  // does not end within kLockWaitMs.
  Status lock_record(std::uint64_t id, bool single);
  void unlock_record(std::uint64_t id);
  void unlock_all();
  // Whether another handle of this process holds the lock of a record.
  bool locked_here_by_other(std::uint64_t id) const;

  // This process's writes to the file, counted so read-ahead batches know they are stale.
  std::uint64_t writes() const;
  void wrote();

  // Whether this process has the file of a table open.
  static bool open_here(const Session& session, std::uint32_t table_oid);

  // The catalogue entry of a file closed in the session's transaction, whose open lock is
  // parked; the lock passes to the Open that takes the entry. False when there is none.
  static bool take_parked(Session& session, const std::string& path, CatalogueEntry* entry);
  // Lets go of every parked open lock of the session (at the end of its transaction), and of
  // the one of a path that is removed or made again (its entry would be stale).
  static void let_go_parked(Session& session);
  static void let_go_parked(Session& session, const std::string& path);

 private:
  void let_go(std::uint64_t id);
  // The record lock of a key for this session.
  Status take_record_lock(std::int64_t key);

  std::shared_ptr<Session> session_;
  CatalogueEntry entry_;
  std::string path_;
  int mode_;
  bool open_locked_ = false;
  Position position_;
  Batch batch_;
  std::set<std::uint64_t> single_locks_;
  std::set<std::uint64_t> multiple_locks_;
};

}  // namespace cambio::recmgr::postgresql

#endif  // CAMBIO_RECMGR_POSTGRESQL_OPEN_FILE_HPP_
