/*
 * Keeps one handle's locks, on the server as advisory locks and in a registry shared by the
 * process's handles. The server grants a session a lock it already has, so the registry decides
 * between handles on the same session. An Open builds the handle and then calls take_open_lock;
 * the destructor gives back the record locks first and the open lock after them. The registry also
 * counts writes, which tells each handle when its read-ahead batch is stale.
 */
#include "recmgr/postgresql/open_file.hpp"

#include <map>
#include <utility>

#include "cambio/recmgr.h"

namespace cambio::recmgr::postgresql {
namespace {

// What this process's handles hold of one file.
struct FileLocks {
  // Handles whose take_open_lock succeeded; the entry goes when this is 0 and no record is locked.
  int opens = 0;
  bool exclusive = false;
  // The one handle that holds each locked record, by record id.
  std::map<std::uint64_t, const OpenFile*> records;
  std::uint64_t writes = 0;
};

using FileId = std::pair<const Session*, std::uint32_t>;

// The map is never destroyed, so a handle closed while the process exits still finds it.
std::map<FileId, FileLocks>& registry() {
  static auto* files = new std::map<FileId, FileLocks>;
  return *files;
}

// Results come in binary, where a true boolean is the single byte 1.
bool yes(const Result& result) { return result.rows() == 1 && result.bytes(0, 0) == "\1"; }

}  // namespace

OpenFile::OpenFile(std::shared_ptr<Session> session, CatalogueEntry entry, int mode)
    : session_(std::move(session)), entry_(std::move(entry)), mode_(mode) {}

// A handle that was refused its open lock has open_locked_ false and must not lower the count or
// unlock on the server.
OpenFile::~OpenFile() {
  unlock_all();
  const FileId id{session_.get(), entry_.table_oid};
  auto found = registry().find(id);
  if (open_locked_ && found != registry().end()) {
    FileLocks& locks = found->second;
    --locks.opens;
    const bool exclusive = mode_ == RECMGR_MODE_EXCLUSIVE;
    if (exclusive) locks.exclusive = false;
    if (usable()) {
      session_->run(
          exclusive ? "open_unlock_x" : "open_unlock_s",
          exclusive ? "SELECT pg_advisory_unlock($1)" : "SELECT pg_advisory_unlock_shared($1)",
          Parameters().number(open_lock_key(entry_.table_oid)), nullptr);
    }
    if (locks.opens == 0 && locks.records.empty()) registry().erase(found);
  }
}

// The server's answer comes first, then the registry's: an exclusive open also needs no other open
// here, and a shared one needs no exclusive open here.
Status OpenFile::take_open_lock(bool got) {
  FileLocks& locks = registry()[{session_.get(), entry_.table_oid}];
  const bool exclusive = mode_ == RECMGR_MODE_EXCLUSIVE;
  Status refused = Status::ok;
  if (!got) {
    refused = exclusive ? Status::incompatible_mode : Status::file_locked;
  } else if (exclusive && locks.opens > 0) {
    refused = Status::incompatible_mode;
  } else if (locks.exclusive) {
    refused = Status::file_locked;
  }
  if (refused != Status::ok) {
    // The server counts grants per session, so this gives back just the one this Open got and
    // leaves those of other handles.
    if (got) {
      session_->run(
          exclusive ? "open_unlock_x" : "open_unlock_s",
          exclusive ? "SELECT pg_advisory_unlock($1)" : "SELECT pg_advisory_unlock_shared($1)",
          Parameters().number(open_lock_key(entry_.table_oid)), nullptr);
    }
    // The lookup above may have just created the entry; a refused open leaves no empty one behind.
    if (locks.opens == 0 && locks.records.empty()) {
      registry().erase({session_.get(), entry_.table_oid});
    }
    return refused;
  }
  ++locks.opens;
  locks.exclusive = exclusive;
  open_locked_ = true;
  return Status::ok;
}

bool OpenFile::read_only() const { return mode_ == RECMGR_MODE_READ_ONLY; }

bool OpenFile::synced() const { return mode_ != RECMGR_MODE_ACCELERATED; }

bool OpenFile::holds_lock(std::uint64_t id) const {
  return single_locks_.count(id) != 0 || multiple_locks_.count(id) != 0;
}

bool OpenFile::locked_here_by_other(std::uint64_t id) const {
  auto found = registry().find({session_.get(), entry_.table_oid});
  if (found == registry().end()) return false;
  auto holder = found->second.records.find(id);
  return holder != found->second.records.end() && holder->second != this;
}

Status OpenFile::lock_record(std::uint64_t id, bool single) {
  // A lock already held is not asked for again: the server would count a second grant, and let_go
  // returns only one.
  if (!holds_lock(id)) {
    if (locked_here_by_other(id)) return Status::record_locked;
    Result got;
    const Status status =
        session_->run("record_lock", "SELECT pg_try_advisory_lock($1)",
                      Parameters().number(record_lock_key(entry_.table_oid, id)), &got);
    if (status != Status::ok) return status;
    if (!yes(got)) return Status::record_locked;
    registry()[{session_.get(), entry_.table_oid}].records[id] = this;
  }
  if (single) {
    // A single-record lock replaces the handle's earlier single lock.
    const std::set<std::uint64_t> earlier = single_locks_;
    // The new lock is held by now, so a refusal leaves the earlier one in place. With 7 held
    // singly, a single lock on 9 lets 7 go, unless 7 is also among the multiple locks.
    single_locks_.clear();
    for (std::uint64_t held : earlier) {
      if (held != id && multiple_locks_.count(held) == 0) let_go(held);
    }
    single_locks_.insert(id);
  } else {
    multiple_locks_.insert(id);
  }
  return Status::ok;
}

// Removes the registry entry without looking at its holder, so callers pass only ids this handle
// held.
void OpenFile::let_go(std::uint64_t id) {
  auto found = registry().find({session_.get(), entry_.table_oid});
  if (found != registry().end()) found->second.records.erase(id);
  if (usable()) {
    session_->run("record_unlock", "SELECT pg_advisory_unlock($1)",
                  Parameters().number(record_lock_key(entry_.table_oid, id)), nullptr);
  }
}

void OpenFile::unlock_record(std::uint64_t id) {
  if (!holds_lock(id)) return;
  single_locks_.erase(id);
  multiple_locks_.erase(id);
  let_go(id);
}

void OpenFile::unlock_all() {
  // A record in both sets was locked once on the server, so the union unlocks it once.
  std::set<std::uint64_t> held = single_locks_;
  held.insert(multiple_locks_.begin(), multiple_locks_.end());
  single_locks_.clear();
  multiple_locks_.clear();
  for (std::uint64_t id : held) let_go(id);
}

std::uint64_t OpenFile::writes() const {
  auto found = registry().find({session_.get(), entry_.table_oid});
  return found == registry().end() ? 0 : found->second.writes;
}

// The count is shared by the handles on this file, so their batches no longer match it either;
// this handle's own batch is dropped at once.
void OpenFile::wrote() {
  ++registry()[{session_.get(), entry_.table_oid}].writes;
  batch_ = {};
}

bool OpenFile::open_here(const Session& session, std::uint32_t table_oid) {
  auto found = registry().find({&session, table_oid});
  return found != registry().end() && found->second.opens > 0;
}

}  // namespace cambio::recmgr::postgresql
