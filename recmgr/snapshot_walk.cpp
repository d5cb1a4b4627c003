// recmgr_snapshot_walk: every record of one record file, read from one committed state of it,
// for a backup taken while the counters go on posting.
//
// RECMGR's own walks (Get Next, Step Next) see what others commit between two calls, so a walk
// of a file written meanwhile may give a set of records the file never held at any one moment.
// Here the file specification, the record count and every record come from one read: on LMDB,
// one read transaction, held from the first record to the last; on a server, one REPEATABLE READ
// transaction (postgresql/file_snapshot.hpp). Writers in other processes go on meanwhile; on
// LMDB the pages they free are kept until the walk ends, so a long walk makes the file grow a
// little.
//
// The walk runs under the record manager's lock and its fault guard, as a call does: a fault on
// the file's map answers 2 and the file is mapped anew by the next Open. It holds the file's open
// lock shared for its length, as a read-only Open would, so a file another handle holds
// exclusive (one being built, or replaced) answers 85 instead of being read.
#include "recmgr/snapshot_walk.hpp"

#include <lmdb.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "cambio/recmgr.h"
#include "recmgr/entry_lock.hpp"
#include "recmgr/file_names.hpp"
#include "recmgr/lmdb/environment.hpp"
#include "recmgr/lmdb/fault_guard.hpp"
#include "recmgr/lmdb/fork_check.hpp"
#include "recmgr/lmdb/lock_file.hpp"
#include "recmgr/lmdb/record_store.hpp"
#include "recmgr/lmdb/root_store.hpp"
#include "recmgr/lmdb/transaction.hpp"
#include "recmgr/postgresql/file_snapshot.hpp"
#include "recmgr/postgresql/session.hpp"
#include "recmgr/root_state.hpp"
#include "recmgr/status.hpp"
#include "recmgr/storage_choice.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::recmgr {
namespace {

// What the walk holds, where the fault guard can give it back: the frames of a call the guard
// left are gone. One walk at a time runs, under the record manager's lock.
struct WalkHold {
  int lock_fd = -1;
  MDB_txn* txn = nullptr;
  MDB_cursor* cursor = nullptr;
};

WalkHold& hold() {
  static WalkHold held;
  return held;
}

void let_go(void* argument) {
  WalkHold& held = *static_cast<WalkHold*>(argument);
  if (held.cursor != nullptr) mdb_cursor_close(held.cursor);
  if (held.txn != nullptr) mdb_txn_abort(held.txn);
  if (held.lock_fd >= 0) ::close(held.lock_fd);
  held = {};
}

// Damage met on the way answers 2, as a Get meeting it does.
Status read_status(int result) {
  return result == MDB_CORRUPTED || result == MDB_NOTFOUND ? Status::io_error : status_of(result);
}

// The records table in id order, which is insertion order; every entry is checked before it is
// handed over.
Status walk_records(MDB_txn* txn, const RecordTables& tables, SnapshotWalk& walk) {
  WalkHold& held = hold();
  MDB_stat table;
  int result = mdb_stat(txn, tables.records, &table);
  if (result != MDB_SUCCESS) return read_status(result);
  if (!walk.give_spec(stat_image(tables.spec, table.ms_entries))) return Status::ok;
  result = mdb_cursor_open(txn, tables.records, &held.cursor);
  if (result != MDB_SUCCESS) return read_status(result);
  std::uint64_t walked = 0;
  std::uint64_t last_id = 0;
  MDB_val key;
  MDB_val value;
  for (result = mdb_cursor_get(held.cursor, &key, &value, MDB_FIRST); result == MDB_SUCCESS;
       result = mdb_cursor_get(held.cursor, &key, &value, MDB_NEXT)) {
    // Ids only go up: anything else is damage, and walking on from it might never end.
    if (key.mv_size != kIdLength) return Status::io_error;
    const std::uint64_t id = get_id(static_cast<const char*>(key.mv_data));
    if (walked > 0 && id <= last_id) return Status::io_error;
    StoredRecord record;
    if (read_stored(value, tables.spec, &record) != MDB_SUCCESS) return Status::io_error;
    last_id = id;
    ++walked;
    if (!walk.give_record({record.bytes, record.size})) return Status::ok;
  }
  if (result != MDB_NOTFOUND) return read_status(result);
  // The table's count and its entries come from the same state: when they disagree the file is
  // damaged.
  return walked == table.ms_entries ? Status::ok : Status::io_error;
}

struct LmdbWalk {
  std::string path;  // the file-system path of the record file
  SnapshotWalk* walk;
};

Status walk_lmdb_file(const void* argument) {
  const LmdbWalk& job = *static_cast<const LmdbWalk*>(argument);
  WalkHold& held = hold();
  FaultCleanup cleanup(job.path, let_go, &held);
  Status status = Status::ok;
  const std::shared_ptr<Environment> environment = Environment::open(job.path, &status);
  if (!environment) return status;
  UsingEnvironment using_environment(environment.get());
  // A medium that cannot be written has no locks: nobody can write there.
  if (!environment->read_only_medium()) {
    held.lock_fd = take_open_lock(job.path, kOpenLockByte, LockKind::kShared, &status);
    if (held.lock_fd < 0) return status;
  }
  const int result = environment->begin_read(&held.txn);
  if (result != MDB_SUCCESS) {
    held.txn = nullptr;
    let_go(&held);
    return status_of(result);
  }
  status = walk_records(held.txn, environment->tables(), *job.walk);
  let_go(&held);
  // Damage met: nothing more is read through this mapping of the file.
  if (status == Status::io_error || status == Status::reopen) environment->mark_broken();
  return status;
}

// A file of the root's one store: 12 when the store holds none at the path. Inside the root's
// held state (root_state.hpp) it is read through that state.
Status walk_store_file(const void* argument) {
  const LmdbWalk& job = *static_cast<const LmdbWalk*>(argument);
  WalkHold& held = hold();
  FaultCleanup cleanup(job.path, let_go, &held);
  Status status = Status::ok;
  RootState& state = root_state();
  std::shared_ptr<Environment> store = state.store;
  if (state.held && !store) return Status::file_not_found;  // no store when the state was taken
  if (!store) store = open_root_store(false, &status);
  if (!store) return status;
  if (store->broken()) return Status::io_error;
  UsingEnvironment using_environment(store.get());
  MDB_txn* txn = state.txn;
  if (txn == nullptr) {
    const int result = store->begin_read(&held.txn);
    if (result != MDB_SUCCESS) {
      held.txn = nullptr;
      return status_of(result);
    }
    txn = held.txn;
  }
  RecordTables tables;
  status = load_store_file(txn, *store, job.path, &tables);
  if (status == Status::ok && !store->read_only_medium()) {
    held.lock_fd = take_open_lock(store->path(), file_lock_base(tables.number) + kOpenLockByte,
                                  LockKind::kShared, &status);
  }
  if (status == Status::ok) status = walk_records(txn, tables, *job.walk);
  let_go(&held);
  if (status == Status::io_error || status == Status::reopen) store->mark_broken();
  return status;
}

Status walk_file(const char* host_path, SnapshotWalk& walk) {
  // The process's transaction sees writes of its own that no snapshot holds.
  if (Transaction::instance().active() || postgresql::transaction_wanted()) {
    return Status::transaction_active;
  }
  const StorageChoice& choice = storage_choice();
  switch (choice.backend) {
    case StorageChoice::Backend::unusable:
      std::fprintf(stderr, "RECMGR: %s\n", rt::terminal_text(choice.problem).c_str());
      return Status::io_error;
    case StorageChoice::Backend::postgresql:
      return postgresql::walk_snapshot(host_path, choice, walk);
    case StorageChoice::Backend::lmdb:
      break;
  }
  const ResolvedName name = resolve_file_name(host_path);
  if (name.status != Status::ok) return name.status;
  const LmdbWalk job{name.path, &walk};
  if (choice.one_store && !kept_apart(name.path)) {
    const Status status = run_guarded(walk_store_file, &job);
    if (status != Status::file_not_found) return status;
  }
  return run_guarded(walk_lmdb_file, &job);
}

}  // namespace
}  // namespace cambio::recmgr

extern "C" CAMBIO_RECMGR_API int recmgr_snapshot_walk(
    const char* host_path, int (*spec)(const void* image, unsigned length, void* context),
    int (*each)(const void* record, unsigned length, void* context), void* context) {
  using namespace cambio::recmgr;
  if (host_path == nullptr || spec == nullptr || each == nullptr) {
    return code(Status::invalid_operation);
  }
  std::lock_guard<std::mutex> guard(entry_lock());
  leave_the_parents_state_behind();
  SnapshotWalk walk(spec, each, context);
  Status status = Status::ok;
  try {
    status = walk_file(host_path, walk);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "RECMGR: reading a snapshot of a record file: %s\n",
                 cambio::rt::terminal_text(error.what()).c_str());
    status = Status::io_error;
  }
  return walk.stopped() != 0 ? walk.stopped() : code(status);
}
