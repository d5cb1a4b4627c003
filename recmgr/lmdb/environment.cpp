#include "recmgr/lmdb/environment.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <utility>

#include "cambio/recmgr.h"
#include "recmgr/lmdb/fault_guard.hpp"
#include "recmgr/lmdb/lock_file.hpp"
#include "recmgr/lmdb/page_check.hpp"
#include "recmgr/lmdb/reader_table.hpp"
#include "recmgr/lmdb/root_store.hpp"
#include "recmgr/lmdb/storage_io.hpp"
#include "recmgr/lmdb/transaction.hpp"
#include "runtime/root_files.hpp"

namespace cambio::recmgr {
namespace {

constexpr unsigned kEnvironmentFlags = MDB_NOSUBDIR | MDB_NOTLS | MDB_NOSYNC;
constexpr MDB_dbi kMaxTables = 2 + kMaxKeys;
// The root's store: its own two tables, and each file's records, entries and keys.
constexpr MDB_dbi kMaxRootTables = 1024;
constexpr unsigned kMaxReaders = 510;
constexpr int kWriterWaitMs = 100;
// Every writer of a root waits for the root's store, which a posting's transaction holds while
// the module writes the posting's files: as long as for a file of its own, and the caller (the
// access modules, the posting act) tries again within its own bound.
constexpr int kRootWriterWaitMs = kWriterWaitMs;
constexpr std::size_t kRootMapFactor = 4;
// Record files are made with the system's page size; no page is smaller than this.
constexpr std::size_t kLeastPageSize = 4096;
// Disk room reserved ahead of a file's writes: an eighth of the file, within these bounds.
constexpr std::size_t kLeastReserve = std::size_t{256} << 10;
constexpr std::size_t kMostReserve = std::size_t{64} << 20;
// A transaction's map follows its disk's room within a step of a sixteenth of it, within these
// bounds, and is never larger than the last (1 TiB: a process keeps several files mapped).
constexpr std::size_t kLeastMapStep = std::size_t{1} << 20;
constexpr std::size_t kMostMapStep = std::size_t{64} << 20;
constexpr std::size_t kMostMapSize = std::size_t{1} << 40;

// The largest map, from wanted down to least, that the process has the address space for now:
// LMDB lets the old map go before it makes the new one, and a map that cannot be made leaves
// the file without one.
std::size_t mappable(std::size_t wanted, std::size_t least) {
  for (std::size_t size = wanted; size > least; size = std::max(least, size / 2)) {
    void* probe =
        ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe != MAP_FAILED) {
      ::munmap(probe, size);
      return size;
    }
  }
  return least;
}

using Key = std::pair<dev_t, ino_t>;

std::map<Key, std::weak_ptr<Environment>>& environments() {
  static auto* table = new std::map<Key, std::weak_ptr<Environment>>;
  return *table;
}

// Environments kept open after their last handle closed, most recently used first: a file that
// a routine opens and closes on every call (an access module closed at the end of each posting,
// a host routine cancelled after each call) would otherwise map its file anew every time.
constexpr std::size_t kKeptEnvironments = 32;

std::deque<std::shared_ptr<Environment>>& kept() {
  static auto* list = new std::deque<std::shared_ptr<Environment>>;
  return *list;
}

void keep(const std::shared_ptr<Environment>& environment) {
  auto& list = kept();
  const auto it = std::find(list.begin(), list.end(), environment);
  if (it == list.begin() && it != list.end()) return;
  if (it != list.end()) list.erase(it);
  list.push_front(environment);
  while (list.size() > kKeptEnvironments) list.pop_back();
}

void forget(const std::shared_ptr<Environment>& environment) {
  auto& list = kept();
  list.erase(std::remove(list.begin(), list.end(), environment), list.end());
}

// Lets go of kept environments whose file was removed or replaced: they would only hold its
// space on the disk.
void forget_gone_files() {
  auto& list = kept();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [](const std::shared_ptr<Environment>& environment) {
                              if (environment.use_count() > 1) return false;
                              struct stat info {};
                              return ::stat(environment->path().c_str(), &info) != 0 ||
                                     !environment->is_file(info);
                            }),
             list.end());
}

}  // namespace

namespace {

MDB_val synced_entry() { return {std::strlen(kSyncedEntry), const_cast<char*>(kSyncedEntry)}; }

bool has_synced_entry(MDB_txn* txn, MDB_dbi meta) {
  MDB_val name = synced_entry();
  MDB_val value;
  return mdb_get(txn, meta, &name, &value) == MDB_SUCCESS;
}

}  // namespace

int open_new_environment(const std::string& path, MDB_env** env, OwnedMappings* mapped,
                         bool root_store) {
  // Both files are made before LMDB maps them, so that a fault on them (a full disk that cannot
  // give a page room) is known for a fault on the record manager's own files.
  for (const std::string& name : {path, path + "-lock"}) {
    const mode_t mode = name == path ? rt::modes_at(path).file : kSideFileMode;
    if (const int error = storage_io().make_side_file(name, mode); error != 0) return error;
    mapped->own(name);
  }
  int result = mdb_env_create(env);
  if (result != MDB_SUCCESS) return result;
  mdb_env_set_maxdbs(*env, root_store ? kMaxRootTables : kMaxTables);
  mdb_env_set_maxreaders(*env, kMaxReaders);
  mdb_env_set_mapsize(*env, storage_io().least_map_size());
  result = mdb_env_open(*env, path.c_str(), MDB_NOSUBDIR | MDB_NOTLS, kSideFileMode);
  if (result != MDB_SUCCESS) {
    mdb_env_close(*env);
    *env = nullptr;
  }
  return result;
}

namespace {

// What a look at the path says before anything is opened: ok for a regular file that can hold
// a record file, else the status that refuses it.
Status look_at_file(StorageIo& io, const std::string& path, struct stat* info) {
  if (const int error = io.look(path, info); error != 0) {
    return error == ENOENT ? Status::file_not_found : Status::io_error;
  }
  if (S_ISLNK(info->st_mode)) return Status::invalid_file_name;
  // An empty or special file is no record file; LMDB would make a new database in an empty one.
  // Every record file holds at least its two header pages.
  if (!S_ISREG(info->st_mode) || info->st_size < static_cast<off_t>(2 * kLeastPageSize)) {
    return Status::not_a_record_file;
  }
  return Status::ok;
}

// Whether the file's header pages are sound, read before LMDB maps it.
Status check_headers(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return status_of(errno);
  const bool sound = headers_sound(fd);
  ::close(fd);
  return sound ? Status::ok : Status::not_a_record_file;
}

// Whether LMDB's reader table can be set up or joined now: no process holds it exclusive, as
// one does while it sets the table up, within the open bound. A program that maps the file
// without the record manager's lock and stops there would make LMDB wait for it without end.
// Only looked at (F_GETLK): this process holds no lock on the table before LMDB opens it, so the
// descriptor closed here lets go of none.
bool reader_table_free(const std::string& reader_table) {
  const int fd = ::open(reader_table.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return true;  // LMDB answers for a table it cannot open
  const bool free = poll_within(kOpenWaitMs, [fd] {
    struct flock probe {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 1;
    return ::fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type == F_UNLCK;
  });
  ::close(fd);
  return free;
}

// The environment this process has open on the file already, if it may serve this path.
std::shared_ptr<Environment> already_open(const Key& key, const std::string& path) {
  if (auto found = environments()[key].lock(); found && !found->holds_pages()) {
    // Cut while this process kept it mapped: nothing more is read through that map.
    found->mark_broken();
  }
  auto found = environments()[key].lock();
  if (!found) return nullptr;
  // A file removed while this process kept it mapped gives its inode number to the next file
  // made: that file is another one.
  if (found->removed()) {
    environments().erase(key);
    forget(found);
    return nullptr;
  }
  // The same file reached by another name (a file built under a temporary name and renamed
  // into place): an environment nobody uses any more is opened again under the name that holds
  // the file now, so its lock files are the ones every other process uses.
  if (found->path() == path || found.use_count() > 2 ||
      std::find(kept().begin(), kept().end(), found) == kept().end()) {
    keep(found);
    return found;
  }
  forget(found);
  return nullptr;
}

}  // namespace

std::shared_ptr<Environment> Environment::open(const std::string& path, Status* status,
                                               bool root_store) {
  struct stat info {};
  *status = look_at_file(storage_io(), path, &info);
  if (*status != Status::ok) return nullptr;
  const Key key{info.st_dev, info.st_ino};
  if (auto found = already_open(key, path)) return found;
  forget_gone_files();
  *status = check_headers(path);
  if (*status != Status::ok) return nullptr;

  std::shared_ptr<Environment> environment(new Environment);
  environment->path_ = path;
  environment->root_store_ = root_store;
  // A file that does not open leaves no lock file that its Open made.
  const auto refuse = [&environment](Status refusal) {
    environment->remove_made_lock_file();
    return refusal;
  };
  *status = environment->map(info);
  if (*status != Status::ok) return refuse(*status), nullptr;
  UsingEnvironment using_environment(environment.get());
  // Slots that processes which are gone left in the reader table: the page check needs one.
  free_slots_of_gone_processes(environment->env_);
  if (!environment->holds_pages()) {
    *status = refuse(Status::io_error);
    return nullptr;
  }
  if (!environment->read_only_medium_) {
    // On a full disk the writer lock's page may not be given room yet: the file opens for
    // reading, and its writes answer 18 until there is room for it.
    const Status gate = environment->attach_writer_gate();
    if (gate == Status::io_error || gate == Status::file_locked) {
      *status = gate;
      return nullptr;
    }
    // A writer that died inside its commit is found here, before anything is read.
    if (gate == Status::ok && environment->lock_writer_gate(0)) environment->writer_gate_.unlock();
  }
  // A file exactly as the last whole check of its pages left it (and the commits since carried
  // forward) needs no check: the check reads every page, which a busy day's file makes long.
  WriterGate::CheckedState before;
  const bool known = environment->file_state(&before);
  if (!known || !environment->checked_as(before)) {
    const PageCheckResult checked = check_pages(environment->env_);
    if (!checked.sound) {
      // Damage answers 2; a check that could not begin its read, or that writers kept from
      // holding one state, says the file is busy or why, never that it is damaged.
      *status = refuse(checked.storage_result != MDB_SUCCESS ? status_of(checked.storage_result)
                       : checked.busy                        ? Status::file_locked
                                                             : Status::io_error);
      return nullptr;
    }
    if (known) environment->note_checked(before);
  }
  *status = environment->load_tables();
  if (*status != Status::ok) return refuse(*status), nullptr;
  environments()[key] = environment;
  environment->device_ = info.st_dev;
  environment->inode_ = info.st_ino;
  keep(environment);
  return environment;
}

Status Environment::map(const struct stat& info, std::size_t map_size) {
  StorageIo& io = storage_io();
  // LMDB's reader table beside the file is made here, never through a link, before LMDB opens
  // it by name. On a read-only medium it cannot be: the file is then opened for reading only,
  // without one (nobody can write there).
  const std::string reader_table = path_ + "-lock";
  struct stat table_info {};
  const bool had_reader_table = io.look(reader_table, &table_info) == 0;
  if (had_reader_table && !S_ISREG(table_info.st_mode)) return Status::invalid_file_name;
  if (const int error = io.make_side_file(reader_table, kSideFileMode); error == EROFS) {
    read_only_medium_ = true;
  } else if (error != 0) {
    return error == ELOOP ? Status::invalid_file_name : status_of(error);
  }
  // The record manager's lock file, beside: LMDB sets its reader table up under a lock that
  // it waits for without end, so processes map the file one at a time under a lock of the
  // record manager's that is waited for within the open bound.
  if (!read_only_medium_ && lock_fd_ < 0) {
    struct stat locks_info {};
    made_lock_file_ = io.look(lock_file_path(path_), &locks_info) != 0;
    lock_fd_ = open_lock_file(path_);
    if (lock_fd_ < 0) return errno == ELOOP ? Status::invalid_file_name : status_of(errno);
  }
  if (lock_fd_ >= 0 && !lock_within(lock_fd_, kMapOpenByte, kOpenWaitMs)) {
    return errno == EAGAIN ? Status::file_locked : status_of(errno);
  }
  if (!read_only_medium_ && !reader_table_free(reader_table)) {
    if (lock_fd_ >= 0) unlock(lock_fd_, kMapOpenByte);
    return Status::file_locked;
  }
  int result = mdb_env_create(&env_);
  if (result == MDB_SUCCESS) {
    mdb_env_set_assert(env_, on_storage_assertion);
    mdb_env_set_maxdbs(env_, root_store_ ? kMaxRootTables : kMaxTables);
    mdb_env_set_maxreaders(env_, kMaxReaders);
    // The root's store holds every file: one transaction (a merge of a day's transfers, a
    // load) may write a great deal into it, and a transaction cannot grow the map. A map costs
    // address space only; the file grows with its pages.
    const std::size_t least =
        root_store_ ? io.least_map_size() * kRootMapFactor : io.least_map_size();
    mdb_env_set_mapsize(env_, map_size != 0
                                  ? map_size
                                  : std::max(least, static_cast<std::size_t>(info.st_size) * 2));
    const unsigned flags = kEnvironmentFlags | (read_only_medium_ ? MDB_RDONLY : 0u) |
                           (written_map_ ? MDB_WRITEMAP | MDB_NORDAHEAD : 0u);
    // A fault on the reader table (a full disk that cannot give its pages room) or on the
    // file's pages is a fault on the record manager's own files.
    if (!read_only_medium_) mapped_.own(reader_table);
    mapped_.own(info);
    result = mdb_env_open(env_, path_.c_str(), flags, kSideFileMode);
  }
  if (lock_fd_ >= 0) unlock(lock_fd_, kMapOpenByte);
  if (result == MDB_SUCCESS && !read_only_medium_ &&
      (io.look(reader_table, &table_info) != 0 || !S_ISREG(table_info.st_mode))) {
    result = ELOOP;  // replaced by a link while it was being opened
  }
  if (result == MDB_SUCCESS) return Status::ok;
  mapped_.release();
  if (!had_reader_table && !read_only_medium_) ::unlink(reader_table.c_str());
  return result == EACCES  ? Status::read_only
         : result == ELOOP ? Status::invalid_file_name
                           : Status::not_a_record_file;
}

Status Environment::load_tables() {
  MDB_txn* txn = nullptr;
  const int result = begin_read(&txn);
  if (result != MDB_SUCCESS) return status_of(result);
  const Status status = load(txn);
  if (status != Status::ok) {
    mdb_txn_abort(txn);
    return status;
  }
  const int committed = mdb_txn_commit(txn);  // keeps the table handles opened in it
  return committed == MDB_SUCCESS ? Status::ok : status_of(committed);
}

Status Environment::load(MDB_txn* txn) {
  if (root_store_) {
    if (mdb_dbi_open(txn, kStoreTable, 0, &store_entries_) != MDB_SUCCESS) {
      return Status::not_a_record_file;
    }
    MDB_val name{std::strlen(kFormatEntry), const_cast<char*>(kFormatEntry)};
    MDB_val value;
    if (mdb_get(txn, store_entries_, &name, &value) != MDB_SUCCESS ||
        std::string_view(static_cast<const char*>(value.mv_data), value.mv_size) !=
            kStoreFormatMark ||
        mdb_dbi_open(txn, kCatalogueTable, 0, &catalogue_) != MDB_SUCCESS) {
      return Status::not_a_record_file;
    }
    // Every commit to the root's store is synced: it holds the root's books.
    holds_synced_writes_ = true;
    return Status::ok;
  }
  const Status status = tables_.load(txn, 0);
  if (status == Status::ok) holds_synced_writes_ = has_synced_entry(txn, tables_.meta);
  return status;
}

Environment::~Environment() {
  for (auto it = environments().begin(); it != environments().end();) {
    it = it->second.expired() ? environments().erase(it) : std::next(it);
  }
  close_map();
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

void Environment::remove_made_lock_file() {
  if (lock_fd_ < 0 || !made_lock_file_) return;
  ::close(lock_fd_);
  lock_fd_ = -1;
  ::unlink(lock_file_path(path_).c_str());
}

void Environment::close_map() {
  if (env_ != nullptr) mdb_env_close(env_);
  env_ = nullptr;
  mapped_.release();
}

bool Environment::removed() const {
  int fd = -1;
  struct stat file {};
  return env_ != nullptr && mdb_env_get_fd(env_, &fd) == MDB_SUCCESS && ::fstat(fd, &file) == 0 &&
         file.st_nlink == 0;
}

bool Environment::holds_pages() const {
  // The header first, the size after: pages are written before the header that counts them,
  // so a file growing meanwhile is never taken for a cut one.
  MDB_envinfo info;
  MDB_stat stat;
  if (mdb_env_info(env_, &info) != MDB_SUCCESS || mdb_env_stat(env_, &stat) != MDB_SUCCESS) {
    return false;
  }
  int fd = -1;
  struct stat file {};
  if (mdb_env_get_fd(env_, &fd) != MDB_SUCCESS || ::fstat(fd, &file) != 0) return false;
  const auto pages = static_cast<std::uint64_t>(info.me_last_pgno) + 1;
  const std::uint64_t page_size = stat.ms_psize;
  if (page_size < kLeastPageSize || pages > std::uint64_t{1} << 40) return false;
  return static_cast<std::uint64_t>(file.st_size) >= pages * page_size;
}

std::uint64_t Environment::last_committed() const {
  MDB_envinfo info;
  mdb_env_info(env_, &info);
  return info.me_last_txnid;
}

void Environment::add_holder(SnapshotHolder* holder) { holders_.push_back(holder); }

void Environment::remove_holder(SnapshotHolder* holder) {
  holders_.erase(std::remove(holders_.begin(), holders_.end(), holder), holders_.end());
}

bool Environment::file_state(WriterGate::CheckedState* state) const {
  int fd = -1;
  struct stat file {};
  if (env_ == nullptr || mdb_env_get_fd(env_, &fd) != MDB_SUCCESS || ::fstat(fd, &file) != 0) {
    return false;
  }
  state->device = file.st_dev;
  state->inode = file.st_ino;
  state->size = static_cast<std::uint64_t>(file.st_size);
  state->modified_seconds = file.st_mtim.tv_sec;
  state->modified_nanoseconds = file.st_mtim.tv_nsec;
  state->transaction = last_committed();
  return true;
}

bool Environment::checked_as(const WriterGate::CheckedState& state) const {
  WriterGate::CheckedState checked;
  return writer_gate_.checked_state(&checked) && checked == state;
}

void Environment::note_checked(const WriterGate::CheckedState& before) {
  // Only when nothing was written while the check read: the state it found is then this one.
  if (!writer_gate_.attached() || !lock_writer_gate(kWriterWaitMs)) return;
  WriterGate::CheckedState now;
  if (file_state(&now) && now == before) writer_gate_.set_checked_state(now);
  writer_gate_.unlock();
}

bool Environment::lock_writer_gate(int wait_ms) {
  if (!writer_gate_.lock_within(wait_ms)) return false;
  // A writer killed inside its commit, once the commit's meta page was on file and before LMDB's
  // reader table took the commit's number, leaves every reader on the state before it until the
  // next write transaction: LMDB sets the number right when it takes the writer mutex the dead
  // process held. One write transaction, begun and undone at once, lets the reads that follow
  // see what was committed.
  if (writer_gate_.taken_from_dead_writer() && !read_only_medium_) {
    MDB_txn* txn = nullptr;
    if (mdb_txn_begin(env_, nullptr, 0, &txn) == MDB_SUCCESS) mdb_txn_abort(txn);
  }
  return true;
}

Status Environment::attach_writer_gate() {
  if (writer_gate_.attached()) return Status::ok;
  const int error = writer_gate_.attach(lock_fd_);
  if (error == 0) return Status::ok;
  if (error == EAGAIN) return Status::file_locked;
  return error == ENOSPC || error == EDQUOT ? Status::disk_full : Status::io_error;
}

Status Environment::map_for_unsynced_writes() {
  // A file that holds synced writes is written synced by every open (commit): it is mapped
  // plainly, as for a synced handle.
  if (holds_synced_writes_) return map_for_synced_writes();
  if (written_map_ || read_only_medium_ || !holders_.empty()) return Status::ok;
  return remap(true);
}

Status Environment::map_for_synced_writes() { return written_map_ ? remap(false) : Status::ok; }

Status Environment::remap(bool written_map) {
  if (open_write_ != nullptr) return Status::ok;
  struct stat info {};
  int fd = -1;
  MDB_envinfo map_info;
  MDB_stat pages;
  if (mdb_env_get_fd(env_, &fd) != MDB_SUCCESS || ::fstat(fd, &info) != 0 ||
      mdb_env_info(env_, &map_info) != MDB_SUCCESS || mdb_env_stat(env_, &pages) != MDB_SUCCESS) {
    return Status::io_error;
  }
  // A file written through its map is made as long as the map (the part past its pages a hole),
  // so that map is kept small: twice what the file holds, and it grows as the file does. Never
  // shorter than the file is: another process writing it through a larger map of its own would
  // meet the end of the file in the middle of a write.
  const std::size_t used = (map_info.me_last_pgno + 1) * pages.ms_psize;
  const std::size_t map_size =
      written_map
          ? std::max({used * 2, used + kLeastReserve, static_cast<std::size_t>(info.st_size)})
          : map_info.me_mapsize;
  for (SnapshotHolder* holder : holders_) holder->release_snapshot();
  close_map();
  written_map_ = written_map;
  Status status = map(info, map_size);
  if (status == Status::ok) status = load_tables();
  // Nothing more is read or written through this environment: its handles answer 3006, and an
  // Open maps the file afresh.
  if (status != Status::ok) mark_broken();
  return status;
}

void Environment::drop_snapshots() {
  for (SnapshotHolder* holder : holders_) holder->drop_snapshot();
}

int Environment::grow_map() {
  MDB_envinfo info;
  mdb_env_info(env_, &info);
  drop_snapshots();
  return mdb_env_set_mapsize(env_, info.me_mapsize * 2);
}

Status Environment::map_for_transaction() {
  if (read_only_medium_ || written_map_) return Status::ok;
  MDB_envinfo info;
  MDB_stat stat;
  int fd = -1;
  struct stat file {};
  if (mdb_env_info(env_, &info) != MDB_SUCCESS || mdb_env_stat(env_, &stat) != MDB_SUCCESS ||
      mdb_env_get_fd(env_, &fd) != MDB_SUCCESS || ::fstat(fd, &file) != 0) {
    return Status::io_error;
  }
  // What the file holds or has room reserved for already, and what the disk has besides: the
  // map reaches that far, so that a transaction that needs more than the disk can give answers
  // 18 at the write that needs it, before it is committed.
  const std::size_t page = stat.ms_psize;
  const std::size_t used = (info.me_last_pgno + 1) * page;
  const std::size_t held = std::max({used, static_cast<std::size_t>(file.st_size), reserved_});
  const std::optional<std::uint64_t> room = storage_io().disk_room(path_);
  if (!room) return Status::ok;  // the map stays as it is
  const std::size_t reach =
      (static_cast<std::size_t>(std::min<std::uint64_t>(held + *room, kMostMapSize)) + page - 1) /
      page * page;
  // The disk's room changes with every file on it: the file is mapped anew only when the map is
  // off by more than a step.
  const std::size_t step = std::clamp(reach / 16, kLeastMapStep, kMostMapStep);
  const std::size_t map = info.me_mapsize;
  if (reach <= map ? map - reach <= step : reach - map <= step) return Status::ok;
  const std::size_t size = reach < map ? reach : mappable(reach, map);
  if (size == map) return Status::ok;
  drop_snapshots();
  if (mdb_env_set_mapsize(env_, size) != MDB_SUCCESS) {
    // The old map is gone and the new one could not be made: nothing more is read or written
    // through this environment; an Open maps the file afresh.
    mark_broken();
    return Status::io_error;
  }
  return Status::ok;
}

int Environment::adopt_grown_map() {
  drop_snapshots();
  if (!written_map_) return mdb_env_set_mapsize(env_, 0);
  MDB_envinfo info;
  MDB_stat stat;
  int fd = -1;
  struct stat file {};
  if (mdb_env_info(env_, &info) != MDB_SUCCESS || mdb_env_stat(env_, &stat) != MDB_SUCCESS ||
      mdb_env_get_fd(env_, &fd) != MDB_SUCCESS || ::fstat(fd, &file) != 0) {
    return EIO;
  }
  const std::size_t used = (info.me_last_pgno + 1) * stat.ms_psize;
  return mdb_env_set_mapsize(
      env_, std::max({used * 2, used + kLeastReserve, static_cast<std::size_t>(file.st_size)}));
}

Status Environment::make_room() {
  // Grow before a write can meet a full map: a write transaction that fills it is lost.
  MDB_envinfo info;
  MDB_stat stat;
  mdb_env_info(env_, &info);
  mdb_env_stat(env_, &stat);
  const std::size_t used = (info.me_last_pgno + 1) * stat.ms_psize;
  if (used > info.me_mapsize / 4 * 3) grow_map();
  // Disk room for the next writes is reserved ahead, so a full disk answers before anything is
  // written rather than in the middle of a commit. Written through the map, a page without disk
  // room behind it would fault instead of failing: there the room of the largest write the file
  // can take is always kept ahead.
  const std::size_t one_write =
      written_map_ ? tables_.most_one_write_takes(stat.ms_psize) : kLeastReserve / 4;
  if (used + std::max(kLeastReserve / 2, one_write) <= reserved_) return Status::ok;
  int fd = -1;
  if (mdb_env_get_fd(env_, &fd) != MDB_SUCCESS) return Status::ok;
  const std::size_t ahead = std::clamp(used / 8, std::max(kLeastReserve, 2 * one_write),
                                       std::max(kMostReserve, 2 * one_write));
  int error = storage_io().reserve(fd, static_cast<off_t>(used + ahead));
  if (error == ENOSPC || error == EDQUOT) {
    // Not that much room: what one more write needs may still be there.
    error = storage_io().reserve(fd, static_cast<off_t>(used + one_write));
    if (error == ENOSPC || error == EDQUOT) return Status::disk_full;
    return Status::ok;
  }
  if (error == 0) reserved_ = used + ahead;
  return Status::ok;
}

bool Environment::disk_nearly_full() const { return storage_io().disk_nearly_full(path_); }

int Environment::begin_read(MDB_txn** txn) {
  int result = begin_read_transaction(env_, txn);
  if (result == MDB_MAP_RESIZED) {
    adopt_grown_map();
    result = begin_read_transaction(env_, txn);
  }
  return result;
}

int Environment::renew_read(MDB_txn* txn) {
  int result = mdb_txn_renew(txn);
  if (result == MDB_MAP_RESIZED) {
    adopt_grown_map();
    result = mdb_txn_renew(txn);
  }
  return result;
}

Status Environment::begin_write(MDB_txn** txn) {
  if (const Status gate = attach_writer_gate(); gate != Status::ok) {
    return gate == Status::file_locked ? Status::record_locked : gate;
  }
  if (!lock_writer_gate(root_store_ ? kRootWriterWaitMs : kWriterWaitMs)) {
    return Status::record_locked;
  }
  // A commit carries the checked state forward only from the state it was checked in.
  // The noted state is read first: a file without one (written through its map, say) costs no
  // stat on every write.
  WriterGate::CheckedState noted;
  WriterGate::CheckedState now;
  carry_checked_ = writer_gate_.checked_state(&noted) && file_state(&now) && noted == now;
  // A write transaction can use only the tables opened before it began: in the root's store,
  // those of files other processes made since are opened first.
  if (root_store_) {
    if (const Status opened = open_store_tables(*this); opened != Status::ok) {
      writer_gate_.unlock();
      return opened;
    }
  }
  // Snapshots of this process's handles would keep the pages this write frees from being used
  // again; they need a fresh one after the commit anyway.
  drop_snapshots();
  if (make_room() != Status::ok) {
    writer_gate_.unlock();
    return Status::disk_full;
  }
  int result = mdb_txn_begin(env_, nullptr, 0, txn);
  if (result == MDB_MAP_RESIZED) {
    adopt_grown_map();
    result = mdb_txn_begin(env_, nullptr, 0, txn);
  }
  if (result != MDB_SUCCESS) {
    writer_gate_.unlock();
    return status_of(result);
  }
  open_write_ = *txn;
  note_write_begun();
  return Status::ok;
}

bool Environment::wait_for_writers() {
  if (read_only_medium_) return true;
  // Without its writer lock (a full disk gave it no room) this process cannot wait for the
  // writers of other processes; the record is read as it is.
  if (attach_writer_gate() != Status::ok) return true;
  if (!lock_writer_gate(root_store_ ? kRootWriterWaitMs : kWriterWaitMs)) return false;
  writer_gate_.unlock();
  return true;
}

bool Environment::marked_synced(MDB_txn* txn) {
  if (!holds_synced_writes_ && !root_store_)
    holds_synced_writes_ = has_synced_entry(txn, tables_.meta);
  return holds_synced_writes_;
}

WriteResult Environment::commit(MDB_txn* txn, bool sync) {
  // An unsynced commit reuses pages the last synced state still uses, and a power cut can then
  // keep some of its pages and not others: the synced writes would be lost with that state. So
  // once a file holds a synced write, every commit on it is synced, whichever open made it; the
  // first synced commit marks the file.
  if (marked_synced(txn)) {
    sync = true;
  } else if (sync) {
    MDB_val name = synced_entry();
    MDB_val value{1, const_cast<char*>("1")};
    if (const int marked = mdb_put(txn, tables_.meta, &name, &value, 0); marked != MDB_SUCCESS) {
      abort(txn);
      return WriteResult::of_lmdb(marked);
    }
  }
  // The environment runs without sync; a synced commit turns it on for this one commit, so LMDB
  // flushes the data pages before it writes and flushes the meta page.
  if (sync) mdb_env_set_flags(env_, MDB_NOSYNC, 0);
  open_write_ = nullptr;
  const int result = storage_io().commit(txn);
  if (sync && result == MDB_SUCCESS) holds_synced_writes_ = true;
  if (carry_checked_ && result == MDB_SUCCESS) {
    WriterGate::CheckedState now;
    if (file_state(&now)) writer_gate_.set_checked_state(now);
  }
  carry_checked_ = false;
  note_write_ended();
  if (sync) mdb_env_set_flags(env_, MDB_NOSYNC, 1);
  writer_gate_.unlock();
  if (result == MDB_MAP_FULL) return WriteResult::map_full();
  // A write cut short by a full disk reaches LMDB as an I/O error.
  if ((result == EIO || result == ENOSPC) && disk_nearly_full()) return Status::disk_full;
  return status_of(result);
}

void Environment::abort(MDB_txn* txn) {
  carry_checked_ = false;
  if (open_write_ == txn) open_write_ = nullptr;
  mdb_txn_abort(txn);
  note_write_ended();
  writer_gate_.unlock();
}

void Environment::abandon() {
  env_ = nullptr;  // the parent's: never closed here
  open_write_ = nullptr;
  holders_.clear();
  broken_ = true;
}

void Environment::abandon_all_after_fork() {
  for (auto& [key, weak] : environments()) {
    if (auto environment = weak.lock()) environment->abandon();
  }
  for (const auto& environment : kept()) environment->abandon();
  environments().clear();
  kept().clear();
}

void Environment::mark_broken() {
  // A write transaction of the process's transaction is undone by the transaction, which lists
  // it: undone here behind its back, it would be ended twice.
  Transaction::instance().doom_if_writing(*this);
  if (open_write_ != nullptr) abort(open_write_);
  drop_snapshots();
  broken_ = true;
  auto& table = environments();
  for (auto it = table.begin(); it != table.end();) {
    const auto found = it->second.lock();
    it = found.get() == this ? table.erase(it) : std::next(it);
  }
  auto& list = kept();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [this](const std::shared_ptr<Environment>& environment) {
                              return environment.get() == this;
                            }),
             list.end());
}

}  // namespace cambio::recmgr
