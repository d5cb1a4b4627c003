// Create: a new record file with its file specification, whole or not at all.
//
// The file is built in a private folder beside its place and renamed into it, so a crash
// during Create leaves no half-made file (at most the folder .recmgr-build-XXXXXX). An existing
// file is replaced (key number 0) only when no handle in any process has it open.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "cambio/recmgr.h"
#include "recmgr/file_names.hpp"
#include "recmgr/lmdb/environment.hpp"
#include "recmgr/lmdb/fault_guard.hpp"
#include "recmgr/lmdb/lock_file.hpp"
#include "recmgr/lmdb/operations.hpp"
#include "recmgr/lmdb/root_store.hpp"
#include "recmgr/lmdb/storage_io.hpp"
#include "runtime/root_files.hpp"

namespace cambio::recmgr {
namespace {

int build(const std::string& path, const FileSpec& spec) {
  MDB_env* env = nullptr;
  OwnedMappings mapped;
  int result = open_new_environment(path, &env, &mapped);
  if (result != MDB_SUCCESS) return result;
  MDB_txn* txn = nullptr;
  result = mdb_txn_begin(env, nullptr, 0, &txn);
  RecordTables tables;
  if (result == MDB_SUCCESS) result = tables.make(txn, 0, spec);
  result = result == MDB_SUCCESS ? storage_io().commit(txn) : (mdb_txn_abort(txn), result);
  mdb_env_close(env);
  return result;
}

// What a Create leaves after a fault: its lock, a lock file it made, its build folder.
struct CreateLeftovers {
  int lock_fd = -1;
  bool made_locks = false;
  std::string locks;
  std::string folder;
  std::string building;
};

void undo_create(void* argument) {
  auto* left = static_cast<CreateLeftovers*>(argument);
  if (!left->building.empty()) {
    ::unlink(left->building.c_str());
    ::unlink((left->building + "-lock").c_str());
  }
  if (!left->folder.empty()) ::rmdir(left->folder.c_str());
  if (left->made_locks) ::unlink(left->locks.c_str());
  if (left->lock_fd >= 0) ::close(left->lock_fd);
}

void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Status create_file(const Request& request) {
  const ParsedSpec parsed = parse_file_spec(request.data, request.data_length);
  if (parsed.status != Status::ok) return parsed.status;
  if (request.key_number != 0 && request.key_number != -1) {
    return Status::invalid_key_number;
  }
  const ResolvedName name = resolve_file_name(request.key);
  if (name.status != Status::ok) return name.status;

  StorageIo& io = storage_io();
  const std::filesystem::path path(name.path);
  struct stat info {};
  const bool exists = io.look(name.path, &info) == 0;
  if (exists && request.key_number == -1) return Status::file_exists;
  // A link in the file's place is never replaced through, nor by, a record file.
  if (exists && !S_ISREG(info.st_mode)) return Status::invalid_file_name;
  // Nor through a link in place of its reader table (which Create removes) or its lock file.
  for (const std::string& side : {name.path + "-lock", lock_file_path(name.path)}) {
    struct stat side_info {};
    if (io.look(side, &side_info) == 0 && !S_ISREG(side_info.st_mode)) {
      return Status::invalid_file_name;
    }
  }
  rt::make_folders(path.parent_path().string(), rt::FolderLinks::kFollowed);

  // Held for the whole Create: no one opens the file while it is being replaced. A lock file
  // this Create made goes again when the Create fails.
  struct stat locks_info {};
  const bool had_locks = io.look(lock_file_path(name.path), &locks_info) == 0;
  const int lock_fd = open_lock_file(name.path);
  if (lock_fd < 0) {
    return errno == ELOOP    ? Status::invalid_file_name
           : errno == ENOSPC ? Status::disk_full
                             : status_of(errno);
  }
  if (!try_lock(lock_fd, kOpenLockByte, LockKind::kExclusive)) {
    ::close(lock_fd);
    return Status::file_locked;
  }
  // Outlives the call: a fault leaves its frames behind.
  static CreateLeftovers leftovers;
  leftovers = {lock_fd, !had_locks, lock_file_path(name.path), {}, {}};
  FaultCleanup cleanup(name.path, undo_create, &leftovers);

  // Built in a folder of its own beside its place (nobody else can put a link in it), then
  // renamed into place: a crash during Create leaves no half-made file.
  Status status = Status::ok;
  const std::string folder = io.make_build_folder(name.path);
  if (folder.empty()) {
    status = errno == ENOSPC || errno == EDQUOT ? Status::disk_full : status_of(errno);
  } else {
    const std::string building = folder + "/" + path.filename().string();
    leftovers.folder = folder;
    leftovers.building = building;
    int result = build(building, parsed.spec);
    if ((result == EIO || result == ENOSPC) && io.disk_nearly_full(folder)) {
      status = Status::disk_full;
    } else if (result != MDB_SUCCESS) {
      status = status_of(result);
    } else if (const int moved = io.put_in_place(building, name.path); moved != 0) {
      status = moved == ENOSPC ? Status::disk_full : status_of(moved);
    } else {
      // The reader table of a replaced file described the old one; LMDB makes it anew.
      ::unlink((name.path + "-lock").c_str());
      sync_folder(path.parent_path().string());
    }
    ::unlink(building.c_str());
    ::unlink((building + "-lock").c_str());
    ::rmdir(folder.c_str());
  }
  if (status != Status::ok && !had_locks) ::unlink(lock_file_path(name.path).c_str());
  ::close(lock_fd);
  return status;
}

Status create_in_one_store(const Request& request) {
  const ParsedSpec parsed = parse_file_spec(request.data, request.data_length);
  if (parsed.status != Status::ok) return parsed.status;
  if (request.key_number != 0 && request.key_number != -1) return Status::invalid_key_number;
  const ResolvedName name = resolve_file_name(request.key);
  if (name.status != Status::ok) return name.status;
  if (kept_apart(name.path)) return create_file(request);
  // A file of its own made before the root kept one store is not made again in the store
  // unless it may be replaced.
  struct stat info {};
  if (request.key_number == -1 && storage_io().look(name.path, &info) == 0) {
    return Status::file_exists;
  }
  return create_in_root_store(request, name.path, parsed.spec);
}

}  // namespace cambio::recmgr
