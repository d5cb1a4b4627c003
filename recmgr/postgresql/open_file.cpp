#include "recmgr/postgresql/open_file.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>
#include <utility>
#include <vector>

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

// A shared open lock kept after the file's last Close inside the session's transaction.
struct ParkedOpen {
  CatalogueEntry entry;
  int count = 0;  // the locks parked
};

using ParkedId = std::pair<std::uint64_t, std::string>;  // the session's serial, the path

std::map<ParkedId, ParkedOpen>& parked() {
  static auto* opens = new std::map<ParkedId, ParkedOpen>;
  return *opens;
}

// Open-lock keys whose locks go back at the end of the session's transaction.
std::map<std::uint64_t, std::vector<std::int64_t>>& parked_keys() {
  static auto* keys = new std::map<std::uint64_t, std::vector<std::int64_t>>;
  return *keys;
}

void unlock_shared(Session& session, const std::vector<std::int64_t>& keys) {
  if (keys.empty() || session.lost()) return;
  // The keys are numbers this process made: the text is built from them alone.
  std::string text = "SELECT";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    text += (i == 0 ? " " : ", ") + ("pg_advisory_unlock_shared(" + std::to_string(keys[i])) + ")";
  }
  session.run_plain(text);
}

}  // namespace

OpenFile::OpenFile(std::shared_ptr<Session> session, CatalogueEntry entry, std::string path,
                   int mode)
    : session_(std::move(session)), entry_(std::move(entry)), path_(std::move(path)), mode_(mode) {}

OpenFile::~OpenFile() {
  unlock_all();
  const FileId id{session_.get(), entry_.table_oid};
  auto found = registry().find(id);
  if (open_locked_ && found != registry().end()) {
    FileLocks& locks = found->second;
    --locks.opens;
    const bool exclusive = mode_ == RECMGR_MODE_EXCLUSIVE;
    if (exclusive) locks.exclusive = false;
    if (!exclusive && usable() && session_->in_transaction()) {
      // Each open took a lock of its own on the server: each Close parks one.
      parked().insert({{session_->serial(), path_}, ParkedOpen{entry_, 0}}).first->second.count++;
      parked_keys()[session_->serial()].push_back(open_lock_key(entry_.table_oid));
    } else if (usable()) {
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

Status OpenFile::take_record_lock(std::int64_t key) {
  // 1: taken. 2: held shared only, by writes of other sessions in flight or a record another
  // process's transaction wrote. 0: held exclusive by another session, a record lock.
  const char* text =
      "SELECT CASE WHEN pg_try_advisory_lock($1) THEN 1 "
      "WHEN pg_try_advisory_lock_shared($1) AND pg_advisory_unlock_shared($1) THEN 2 "
      "ELSE 0 END";
  // Writes are waited for, as a locking Get on LMDB files waits for the file's writer, within
  // the same bound; a record lock answers 84 at once. The lock is only ever tried, never queued
  // for on the server: a session queued for it would make the writers' own tries fail,
  // the holder's among them.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMs);
  auto pause = std::chrono::microseconds(50);
  for (;;) {
    Result got;
    const Status status = session_->run("record_lock", text, Parameters().number(key), &got);
    if (status != Status::ok) return status;
    const std::int64_t answer = got.rows() == 1 ? got.number(0, 0) : 0;
    if (answer == 1) return Status::ok;
    if (answer != 2 || std::chrono::steady_clock::now() >= until) return Status::record_locked;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(2000));
  }
}

Status OpenFile::lock_record(std::uint64_t id, bool single) {
  if (!holds_lock(id)) {
    if (locked_here_by_other(id)) return Status::record_locked;
    const Status status = take_record_lock(record_lock_key(entry_.table_oid, id));
    if (status != Status::ok) return status;
    registry()[{session_.get(), entry_.table_oid}].records[id] = this;
  }
  if (single) {
    // A single-record lock replaces the handle's earlier single lock.
    const std::set<std::uint64_t> earlier = single_locks_;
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

bool OpenFile::take_parked(Session& session, const std::string& path, CatalogueEntry* entry) {
  auto found = parked().find({session.serial(), path});
  if (found == parked().end()) return false;
  if (session.lost() || !session.in_transaction()) {
    parked().erase(found);
    return false;
  }
  *entry = found->second.entry;
  if (--found->second.count == 0) parked().erase(found);
  auto& keys = parked_keys()[session.serial()];
  const auto key = std::find(keys.begin(), keys.end(), open_lock_key(entry->table_oid));
  if (key != keys.end()) keys.erase(key);
  return true;
}

void OpenFile::let_go_parked(Session& session) {
  for (auto it = parked().begin(); it != parked().end();) {
    it = it->first.first == session.serial() ? parked().erase(it) : std::next(it);
  }
  auto found = parked_keys().find(session.serial());
  if (found == parked_keys().end()) return;
  const std::vector<std::int64_t> keys = std::move(found->second);
  parked_keys().erase(found);
  unlock_shared(session, keys);
}

void OpenFile::let_go_parked(Session& session, const std::string& path) {
  std::vector<std::int64_t> keys;
  CatalogueEntry entry;
  while (take_parked(session, path, &entry)) keys.push_back(open_lock_key(entry.table_oid));
  unlock_shared(session, keys);
}

}  // namespace cambio::recmgr::postgresql
