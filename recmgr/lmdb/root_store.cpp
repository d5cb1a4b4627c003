/*
 * Keeps many record files inside one LMDB environment: a catalogue table turns a path below the
 * root into a number, and that number names the file's tables and places its locks. Create and
 * remove run their changes through write_store, which joins the process's active transaction or
 * runs one of its own, growing the map and trying again when room runs out. Such a change also
 * raises a catalogue version, which open_store_tables compares with the one it last walked to
 * learn whether there are new tables to open. Open consults both the committed catalogue and the
 * process's own transaction before it adds a handle.
 */
#include "recmgr/lmdb/root_store.hpp"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "cambio/recmgr.h"
#include "recmgr/lmdb/fault_guard.hpp"
#include "recmgr/lmdb/handle_table.hpp"
#include "recmgr/lmdb/lock_file.hpp"
#include "recmgr/lmdb/record_store.hpp"
#include "recmgr/lmdb/storage_io.hpp"
#include "recmgr/lmdb/transaction.hpp"
#include "recmgr/root_state.hpp"
#include "recmgr/storage_choice.hpp"
#include "runtime/host_path.hpp"
#include "runtime/root_files.hpp"

namespace cambio::recmgr {
namespace {

MDB_val val_of(const std::string& text) { return {text.size(), const_cast<char*>(text.data())}; }
MDB_val val_of(const char* text) { return {std::strlen(text), const_cast<char*>(text)}; }

// The part of a file-system path below the root: C/DATA/ZUVOA02.DAT; empty for a path elsewhere.
std::string below_root(const std::string& path) {
  const std::string root = rt::data_root();
  // The character after the root must be a slash, so a sibling folder with the same beginning is
  // not taken for the root. With root /srv/r, /srv/r/C/A.DAT gives C/A.DAT, while /srv/r2/A.DAT
  // has a 2 at index 6 and gives an empty string, as does /srv/r/ itself.
  if (path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 ||
      path[root.size()] != '/') {
    return {};
  }
  return path.substr(root.size() + 1);
}

// The number of a file in the catalogue, as txn sees it: an LMDB result.
int look_up(MDB_txn* txn, const Environment& store, const std::string& relative,
            std::uint64_t* number) {
  MDB_val key = val_of(relative);
  MDB_val value;
  const int result = mdb_get(txn, store.catalogue(), &key, &value);
  if (result != MDB_SUCCESS) return result;
  // Checked before get_id reads the bytes. The number is then copied out, so it stays valid after
  // txn ends, unlike value, which points into the map.
  if (value.mv_size != kIdLength) return MDB_CORRUPTED;
  *number = get_id(static_cast<const char*>(value.mv_data));
  return MDB_SUCCESS;
}

// Drops every table of a file: its entries, its records and its keys.
int drop_tables(MDB_txn* txn, std::uint64_t number, std::size_t key_count) {
  std::vector<std::string> names = {RecordTables::table_name(number, kMetaTable),
                                    RecordTables::table_name(number, kRecordsTable)};
  for (std::size_t k = 0; k < key_count; ++k) {
    names.push_back(RecordTables::key_table_name(number, k));
  }
  for (const std::string& name : names) {
    MDB_dbi dbi = 0;
    int result = mdb_dbi_open(txn, name.c_str(), 0, &dbi);
    // A table that is not there is passed over, which lets key_count be an upper bound:
    // key_count_of gives kMaxKeys when the definition cannot be read.
    if (result == MDB_NOTFOUND) continue;
    // The 1 deletes the table and closes its handle, where 0 would only empty it, so a copy of the
    // handle kept elsewhere is no longer usable.
    if (result == MDB_SUCCESS) result = mdb_drop(txn, dbi, 1);
    if (result != MDB_SUCCESS) return result;
  }
  return MDB_SUCCESS;
}

// The key count of a file, from its file definition, for dropping its tables.
std::size_t key_count_of(MDB_txn* txn, std::uint64_t number) {
  // The definition lies in the very tables that are to go, so it has to be read before drop_tables
  // starts.
  RecordTables tables;
  return tables.load(txn, number) == Status::ok ? tables.spec.keys.size() : kMaxKeys;
}

// A missing entry, a failed read or a value of the wrong length counts as 0. make_root_store
// writes no such entry, so a new store is at 0 and the first bump stores 1.
std::uint64_t catalogue_version(MDB_txn* txn, const Environment& store) {
  MDB_val name = val_of(kCatalogueVersionEntry);
  MDB_val value;
  if (mdb_get(txn, store.store_entries(), &name, &value) != MDB_SUCCESS ||
      value.mv_size != kIdLength) {
    return 0;
  }
  return get_id(static_cast<const char*>(value.mv_data));
}

// Runs in the transaction that changes the catalogue, so the two are committed or undone together,
// and a process that sees the new version also sees the new catalogue.
int bump_catalogue_version(MDB_txn* txn, const Environment& store) {
  char bytes[kIdLength];
  put_id(bytes, catalogue_version(txn, store) + 1);
  MDB_val name = val_of(kCatalogueVersionEntry);
  MDB_val value{kIdLength, bytes};
  return mdb_put(txn, store.store_entries(), &name, &value, 0);
}

// Builds the store beside its place and links it in, so that a store is there whole or not at
// all; one another process linked in first is kept.
Status make_root_store(const std::string& path) {
  StorageIo& io = storage_io();
  const std::string folder = io.make_build_folder(path);
  if (folder.empty())
    return errno == ENOSPC || errno == EDQUOT ? Status::disk_full : status_of(errno);
  const std::string building = folder + "/" + kRootStoreName;
  MDB_env* env = nullptr;
  OwnedMappings mapped;
  int result = open_new_environment(building, &env, &mapped, true);
  if (result == MDB_SUCCESS) {
    MDB_txn* txn = nullptr;
    MDB_dbi entries = 0;
    MDB_dbi catalogue = 0;
    result = mdb_txn_begin(env, nullptr, 0, &txn);
    if (result == MDB_SUCCESS) result = mdb_dbi_open(txn, kStoreTable, MDB_CREATE, &entries);
    if (result == MDB_SUCCESS) {
      MDB_val name = val_of(kFormatEntry);
      MDB_val mark = val_of(kStoreFormatMark);
      result = mdb_put(txn, entries, &name, &mark, 0);
    }
    if (result == MDB_SUCCESS) result = mdb_dbi_open(txn, kCatalogueTable, MDB_CREATE, &catalogue);
    if (txn != nullptr) {
      // Commit and abort both end the transaction, so txn is not touched again; the comma
      // expression aborts and still hands on the first error.
      result = result == MDB_SUCCESS ? io.commit(txn) : (mdb_txn_abort(txn), result);
    }
    mdb_env_close(env);
  }
  Status status = Status::ok;
  if (result != MDB_SUCCESS) {
    // EIO alone does not tell a failing disk from a full one, so the room left decides: with
    // little left, either code answers disk_full; otherwise status_of translates it.
    status = (result == EIO || result == ENOSPC) && io.disk_nearly_full(folder) ? Status::disk_full
                                                                                : status_of(result);
  } else if (::link(building.c_str(), path.c_str()) != 0 && errno != EEXIST) {
    // EEXIST does not come here: link does not replace an existing file, so the store another
    // process put there first stays and counts as success.
    status = errno == ENOSPC ? Status::disk_full : status_of(errno);
  } else {
    // Syncing the parent folder puts the new directory entry on disk, which the commit of the
    // file's contents does not do.
    const std::string parent = std::filesystem::path(path).parent_path().string();
    const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  ::unlink(building.c_str());
  ::unlink((building + "-lock").c_str());
  ::rmdir(folder.c_str());
  return status;
}

// A descriptor on the store's lock file holding a file's open lock: shared, or exclusive.
int take_open_lock(const Environment& store, std::uint64_t number, LockKind kind, Status* status) {
  // Each number starts its own range of 1 << 40 offsets, so the open locks of two files lie at
  // different bytes: file 7 starts at 7,696,581,394,432. Callers take a negative descriptor to
  // mean the lock was not had, with the reason in status.
  return recmgr::take_open_lock(store.path(), file_lock_base(number) + kOpenLockByte, kind, status);
}

// A write on the store: joined to the process's transaction when one is active, else a write
// transaction of its own, committed when body answers ok. body answers a WriteResult.
template <class Body>
Status write_store(const std::shared_ptr<Environment>& store, Body&& body) {
  Transaction& transaction = Transaction::instance();
  if (transaction.active()) {
    MDB_txn* txn = nullptr;
    const Status status = transaction.write_txn(store, &txn);
    if (status != Status::ok) return status;
    const WriteResult result = body(txn);
    // Body's changes share txn with the transaction's earlier writes and cannot be undone alone,
    // so a storage failure dooms the whole transaction.
    if (result.storage_failed()) transaction.doom();
    return result.status();
  }
  // Body may run up to nine times, each in a fresh transaction, with the map grown in between,
  // eight times at most. It must therefore start over from the store's contents, and what it keeps
  // outside, such as a lock descriptor, has to allow for a repeat.
  for (int attempt = 0;; ++attempt) {
    MDB_txn* txn = nullptr;
    const Status status = store->begin_write(&txn);
    if (status != Status::ok) return status;
    WriteResult result = body(txn);
    if (result.ok()) {
      result = store->commit(txn, true);
    } else {
      store->abort(txn);
    }
    if (!result.needs_room()) return result.status();
    if (attempt >= 8 || store->grow_map() != MDB_SUCCESS) return Status::disk_full;
  }
}

}  // namespace

Status open_store_tables(Environment& store) {
  MDB_txn* read = nullptr;
  int result = store.begin_read(&read);
  if (result != MDB_SUCCESS) return status_of(result);
  const std::uint64_t version = catalogue_version(read, store);
  if (version == store.store_tables_version()) {
    mdb_txn_abort(read);
    return Status::ok;
  }
  MDB_cursor* cursor = nullptr;
  result = mdb_cursor_open(read, store.catalogue(), &cursor);
  MDB_val key;
  MDB_val value;
  for (int step = MDB_FIRST; result == MDB_SUCCESS; step = MDB_NEXT) {
    result = mdb_cursor_get(cursor, &key, &value, static_cast<MDB_cursor_op>(step));
    if (result != MDB_SUCCESS || value.mv_size != kIdLength) continue;
    const std::uint64_t number = get_id(static_cast<const char*>(value.mv_data));
    if (store.store_tables().count(number) != 0) continue;
    RecordTables tables;
    // A file whose tables do not load is left out: its Open answers for it.
    if (tables.load(read, number) == Status::ok) store.store_tables()[number] = std::move(tables);
  }
  // LMDB does not close a read transaction's cursors when it ends, so the cursor is closed by
  // hand, on success and failure alike.
  if (cursor != nullptr) mdb_cursor_close(cursor);
  if (result != MDB_NOTFOUND) {
    mdb_txn_abort(read);
    return status_of(result);
  }
  result = mdb_txn_commit(read);  // keeps the tables opened in it
  if (result != MDB_SUCCESS) return status_of(result);
  // Set only after the commit has kept the handles; on an earlier failure the old version stays,
  // and the next call walks the catalogue again.
  store.store_tables_version() = version;
  return Status::ok;
}

bool root_store_chosen() {
  const StorageChoice& choice = storage_choice();
  return choice.backend == StorageChoice::Backend::lmdb && choice.one_store;
}

std::string root_store_path() { return rt::data_root() + "/" + kRootStoreName; }

std::shared_ptr<Environment> open_root_store(bool make, Status* status) {
  const std::string path = root_store_path();
  std::shared_ptr<Environment> store = Environment::open(path, status, true);
  // Only a missing store leads to making one; another failure goes back to the caller, so a store
  // that is there but does not open is not built over.
  if (store || *status != Status::file_not_found || !make) return store;
  *status = make_root_store(path);
  if (*status != Status::ok) return nullptr;
  return Environment::open(path, status, true);
}

bool kept_apart(const std::string& path) {
  // A file in a folder lent to this process lies outside the root, and so outside its store.
  if (below_root(path).empty()) return true;
  const std::string name = std::filesystem::path(path).filename().string();
  for (const std::string& pattern : storage_choice().files_apart) {
    // Only the file name is matched, not its folder: a pattern JOB*.DAT fits C/DATA/JOB1.DAT and
    // D/JOB2.DAT alike.
    if (::fnmatch(pattern.c_str(), name.c_str(), 0) == 0) return true;
  }
  return false;
}

Status open_in_root_store(const Request& request, const std::string& path) {
  const int mode = request.key_number;
  const std::string relative = below_root(path);
  if (relative.empty()) return Status::invalid_file_name;
  Status status = Status::ok;
  std::shared_ptr<Environment> store = open_root_store(false, &status);
  if (!store) return status;
  UsingEnvironment using_environment(store.get());

  // The committed catalogue, and this process's transaction, which may have made or replaced
  // the file since.
  MDB_txn* read = nullptr;
  int result = store->begin_read(&read);
  if (result != MDB_SUCCESS) return status_of(result);
  std::uint64_t committed = 0;
  result = look_up(read, *store, relative, &committed);
  if (result != MDB_SUCCESS && result != MDB_NOTFOUND) {
    mdb_txn_abort(read);
    return status_of(result);
  }
  std::uint64_t number = committed;
  MDB_txn* write = Transaction::instance().find(*store);
  if (write != nullptr) {
    // The transaction's view takes the place of the committed one. If it replaced file 7 by file
    // 9, number is 9 and committed 7; if it removed the file, number stays 0 and Open answers
    // file_not_found; if it made the file, committed is 0.
    number = 0;
    result = look_up(write, *store, relative, &number);
    if (result != MDB_SUCCESS && result != MDB_NOTFOUND) {
      mdb_txn_abort(read);
      return status_of(result);
    }
  }
  if (number == 0) {
    mdb_txn_abort(read);
    return Status::file_not_found;
  }
  // Tables opened in a committed read stay open for the process; those of a file the
  // transaction made are opened in it, and go if it is undone. A write transaction cannot use
  // tables opened after it began: every other file's were opened before it (open_store_tables).
  RecordTables tables;
  const bool made_in_transaction = number != committed;
  const auto cached = store->store_tables().find(number);
  if (!made_in_transaction && cached != store->store_tables().end()) {
    tables = cached->second;
    mdb_txn_abort(read);
  } else if (made_in_transaction || write == nullptr) {
    status = tables.load(made_in_transaction ? write : read, number);
    result = mdb_txn_commit(read);
    if (status == Status::ok && result != MDB_SUCCESS) status = status_of(result);
    if (status != Status::ok) {
      return status == Status::not_a_record_file ? Status::io_error : status;
    }
    // Only tables from the committed read are cached: a handle opened in the write transaction is
    // closed if that is undone, and the cache would then hold a dead one.
    if (!made_in_transaction) store->store_tables()[number] = tables;
  } else {
    mdb_txn_abort(read);
    return Status::io_error;  // its tables did not load before the transaction's write began
  }

  HandleTable& table = HandleTable::instance();
  if (store->read_only_medium()) {
    if (mode != RECMGR_MODE_READ_ONLY) return Status::read_only;
    table.add(std::make_unique<Handle>(store, std::move(tables), mode, -1, 0), request.block);
    return Status::ok;
  }
  const bool exclusive = mode == RECMGR_MODE_EXCLUSIVE;
  const int lock_fd =
      take_open_lock(*store, number, exclusive ? LockKind::kExclusive : LockKind::kShared, &status);
  if (lock_fd < 0) {
    // An exclusive Open that meets another holder answers incompatible_mode; a shared one, which
    // only an exclusive holder can block, answers file_locked.
    return status == Status::file_locked && exclusive ? Status::incompatible_mode : status;
  }
  auto handle =
      std::make_unique<Handle>(store, std::move(tables), mode, lock_fd, file_lock_base(number));
  if (made_in_transaction) Transaction::instance().note_made(*store, number);
  table.add(std::move(handle), request.block);
  return Status::ok;
}

Status create_in_root_store(const Request& request, const std::string& path, const FileSpec& spec) {
  const bool replace = request.key_number == 0;
  const std::string relative = below_root(path);
  if (relative.empty()) return Status::invalid_file_name;
  // The folders stay as a root of files has them: the host finds its folders there.
  rt::make_folders(std::filesystem::path(path).parent_path().string(), rt::FolderLinks::kFollowed);
  Status status = Status::ok;
  std::shared_ptr<Environment> store = open_root_store(true, &status);
  if (!store) return status;
  UsingEnvironment using_environment(store.get());
  if (store->read_only_medium()) return Status::read_only;

  // A file that is there and may not be replaced answers at once, without waiting for writers.
  if (!replace && root_store_file_exists(path) == Status::ok) return Status::file_exists;
  // Kept outside the body, which write_store may run again: a second run finds the lock already
  // held and does not ask for it anew.
  int old_lock = -1;
  std::uint64_t made = 0;
  status = write_store(store, [&](MDB_txn* txn) -> WriteResult {
    std::uint64_t old = 0;
    int result = look_up(txn, *store, relative, &old);
    if (result == MDB_SUCCESS) {
      if (!replace) return Status::file_exists;
      // Replaced only when no handle in any process has it open; held until the new one is in.
      if (old_lock < 0) {
        Status locked = Status::ok;
        old_lock = take_open_lock(*store, old, LockKind::kExclusive, &locked);
        if (old_lock < 0) return locked;
      }
      result = drop_tables(txn, old, key_count_of(txn, old));
      // mdb_drop closed the handles this entry holds; left here, it would pass dead handles to a
      // later Open.
      store->store_tables().erase(old);
    } else if (result == MDB_NOTFOUND) {
      result = MDB_SUCCESS;
    }
    if (result != MDB_SUCCESS) return WriteResult::of_lmdb(result);
    MDB_val name = val_of(kNextFileEntry);
    MDB_val value;
    // Without a counter entry the first file gets number 1, which leaves 0 free to mean no file,
    // as open_in_root_store uses it.
    std::uint64_t next = 1;
    result = mdb_get(txn, store->store_entries(), &name, &value);
    if (result == MDB_SUCCESS && value.mv_size == kIdLength) {
      next = get_id(static_cast<const char*>(value.mv_data));
    } else if (result != MDB_NOTFOUND) {
      // A counter of the wrong length was still read with success, so the error code has to be set
      // by hand; going on with 1 could give out a number in use.
      return WriteResult::of_lmdb(result == MDB_SUCCESS ? MDB_CORRUPTED : result);
    }
    char bytes[kIdLength];
    // The counter moves past this file in the same transaction: a stored 9 becomes 10 and the new
    // file is 9. mdb_put copies the value, so bytes can serve again for the catalogue entry.
    put_id(bytes, next + 1);
    value = {kIdLength, bytes};
    result = mdb_put(txn, store->store_entries(), &name, &value, 0);
    RecordTables tables;
    if (result == MDB_SUCCESS) result = tables.make(txn, next, spec);
    if (result == MDB_SUCCESS) {
      MDB_val key = val_of(relative);
      put_id(bytes, next);
      value = {kIdLength, bytes};
      result = mdb_put(txn, store->catalogue(), &key, &value, 0);
    }
    if (result == MDB_SUCCESS) result = bump_catalogue_version(txn, *store);
    if (result == MDB_SUCCESS) made = next;
    return WriteResult::of_lmdb(result);
  });
  if (old_lock >= 0) ::close(old_lock);
  if (status == Status::ok && Transaction::instance().active()) {
    Transaction::instance().note_made(*store, made);
  }
  return status;
}

Status root_store_file_exists(const std::string& path) {
  const std::string relative = below_root(path);
  if (relative.empty()) return Status::file_not_found;
  Status status = Status::ok;
  std::shared_ptr<Environment> store = open_root_store(false, &status);
  if (!store) return status;
  UsingEnvironment using_environment(store.get());
  // Inside the process's transaction the catalogue is read through it: a file it made is there.
  MDB_txn* write = Transaction::instance().find(*store);
  MDB_txn* read = nullptr;
  // A read is begun only when the process has no write transaction on the store, and only that
  // read is aborted below; the write transaction goes on.
  if (write == nullptr) {
    if (const int begun = store->begin_read(&read); begun != MDB_SUCCESS) return status_of(begun);
  }
  std::uint64_t number = 0;
  const int result = look_up(write != nullptr ? write : read, *store, relative, &number);
  if (read != nullptr) mdb_txn_abort(read);
  return result == MDB_NOTFOUND ? Status::file_not_found : status_of(result);
}

Status remove_from_root_store(const std::string& path) {
  const std::string relative = below_root(path);
  if (relative.empty()) return Status::invalid_file_name;
  Status status = Status::ok;
  std::shared_ptr<Environment> store = open_root_store(false, &status);
  if (!store) return status;
  UsingEnvironment using_environment(store.get());
  if (store->read_only_medium()) return Status::read_only;
  int lock = -1;
  status = write_store(store, [&](MDB_txn* txn) -> WriteResult {
    std::uint64_t number = 0;
    int result = look_up(txn, *store, relative, &number);
    if (result == MDB_NOTFOUND) return Status::file_not_found;
    if (result != MDB_SUCCESS) return WriteResult::of_lmdb(result);
    if (lock < 0) {
      Status locked = Status::ok;
      lock = take_open_lock(*store, number, LockKind::kExclusive, &locked);
      if (lock < 0) return locked;
    }
    result = drop_tables(txn, number, key_count_of(txn, number));
    MDB_val key = val_of(relative);
    if (result == MDB_SUCCESS) result = mdb_del(txn, store->catalogue(), &key, nullptr);
    if (result == MDB_SUCCESS) result = bump_catalogue_version(txn, *store);
    if (result == MDB_SUCCESS) store->store_tables().erase(number);
    return WriteResult::of_lmdb(result);
  });
  if (lock >= 0) ::close(lock);
  return status;
}

Status load_store_file(MDB_txn* txn, const Environment& store, const std::string& path,
                       RecordTables* tables) {
  const std::string relative = below_root(path);
  if (relative.empty()) return Status::file_not_found;
  std::uint64_t number = 0;
  const int result = look_up(txn, store, relative, &number);
  if (result == MDB_NOTFOUND) return Status::file_not_found;
  if (result != MDB_SUCCESS) return status_of(result);
  // The tables are opened in the caller's txn, which is neither committed nor aborted here, so how
  // the caller ends it decides whether the handles stay open.
  const Status status = tables->load(txn, number);
  return status == Status::not_a_record_file ? Status::io_error : status;
}

Status root_store_file_paths(std::vector<std::string>* paths) {
  Status status = Status::ok;
  std::shared_ptr<Environment> store = open_root_store(false, &status);
  // A store not made yet holds no files, which is success with paths unchanged.
  if (!store) return status == Status::file_not_found ? Status::ok : status;
  UsingEnvironment using_environment(store.get());
  // Inside the root's held state, the files of that state.
  MDB_txn* held = root_state().store == store ? root_state().txn : nullptr;
  MDB_txn* read = held;
  int result = held != nullptr ? MDB_SUCCESS : store->begin_read(&read);
  if (result != MDB_SUCCESS) return status_of(result);
  MDB_cursor* cursor = nullptr;
  result = mdb_cursor_open(read, store->catalogue(), &cursor);
  MDB_val key;
  MDB_val value;
  for (int step = MDB_FIRST; result == MDB_SUCCESS; step = MDB_NEXT) {
    result = mdb_cursor_get(cursor, &key, &value, static_cast<MDB_cursor_op>(step));
    // LMDB's key memory is valid only while the transaction lives, so each path is copied; paths
    // already in the list stay.
    if (result == MDB_SUCCESS)
      paths->emplace_back(static_cast<const char*>(key.mv_data), key.mv_size);
  }
  if (cursor != nullptr) mdb_cursor_close(cursor);
  // A held transaction belongs to root_state, so it is not ended here.
  if (held == nullptr) mdb_txn_abort(read);
  return result == MDB_NOTFOUND ? Status::ok : status_of(result);
}

}  // namespace cambio::recmgr
