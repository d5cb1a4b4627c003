// Create: a new record file with its file specification, whole or not at all.
//
// The file is built under a temporary name beside its place and renamed into it, so a crash
// during Create leaves no half-made file. An existing file is replaced (key number 0) only when
// no handle in any process has it open.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "cambio/recmgr.h"
#include "recmgr/environment.hpp"
#include "recmgr/file_names.hpp"
#include "recmgr/lock_file.hpp"
#include "recmgr/operations.hpp"

namespace cambio::recmgr {
namespace {

int put_meta(MDB_txn* txn, MDB_dbi meta, const char* name, const void* bytes, std::size_t size) {
  MDB_val key{std::strlen(name), const_cast<char*>(name)};
  MDB_val value{size, const_cast<void*>(bytes)};
  return mdb_put(txn, meta, &key, &value, 0);
}

int build(const std::string& path, const FileSpec& spec) {
  MDB_env* env = nullptr;
  int result = open_new_environment(path, &env);
  if (result != MDB_SUCCESS) return result;
  MDB_txn* txn = nullptr;
  result = mdb_txn_begin(env, nullptr, 0, &txn);
  MDB_dbi meta = 0;
  MDB_dbi table = 0;
  if (result == MDB_SUCCESS) result = mdb_dbi_open(txn, kMetaTable, MDB_CREATE, &meta);
  if (result == MDB_SUCCESS) {
    result = put_meta(txn, meta, kFormatEntry, kFormatMark, std::strlen(kFormatMark));
  }
  if (result == MDB_SUCCESS) {
    const std::string image = stat_image(spec, 0);
    result = put_meta(txn, meta, kSpecEntry, image.data(), image.size());
  }
  if (result == MDB_SUCCESS) {
    const std::uint64_t first_id = 1;
    result = put_meta(txn, meta, kNextIdEntry, &first_id, sizeof first_id);
  }
  if (result == MDB_SUCCESS) result = mdb_dbi_open(txn, kRecordsTable, MDB_CREATE, &table);
  for (std::size_t k = 0; result == MDB_SUCCESS && k < spec.keys.size(); ++k) {
    result = mdb_dbi_open(txn, key_table_name(k).c_str(), MDB_CREATE, &table);
  }
  result = result == MDB_SUCCESS ? mdb_txn_commit(txn) : (mdb_txn_abort(txn), result);
  mdb_env_close(env);
  return result;
}

void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

int create_file(const Request& request) {
  const ParsedSpec parsed = parse_file_spec(request.data, request.data_length);
  if (parsed.status != RECMGR_STATUS_OK) return parsed.status;
  if (request.key_number != 0 && request.key_number != -1) {
    return RECMGR_STATUS_INVALID_KEY_NUMBER;
  }
  const ResolvedName name = resolve_file_name(request.key);
  if (name.status != RECMGR_STATUS_OK) return name.status;

  const std::filesystem::path path(name.path);
  std::error_code error;
  const bool exists = std::filesystem::exists(path, error);
  if (exists && request.key_number == -1) return RECMGR_STATUS_FILE_EXISTS;
  if (exists && !std::filesystem::is_regular_file(path, error)) {
    return RECMGR_STATUS_INVALID_FILE_NAME;
  }
  std::filesystem::create_directories(path.parent_path(), error);

  // Held for the whole Create: no one opens the file while it is being replaced.
  const int lock_fd = open_lock_file(name.path);
  if (lock_fd < 0) return RECMGR_STATUS_IO_ERROR;
  if (!try_lock(lock_fd, kOpenLockByte, LockKind::kExclusive)) {
    ::close(lock_fd);
    return RECMGR_STATUS_FILE_LOCKED;
  }

  const std::string building = name.path + ".new-" + std::to_string(::getpid());
  ::unlink(building.c_str());
  ::unlink((building + "-lock").c_str());
  int result = build(building, parsed.spec);
  ::unlink((building + "-lock").c_str());
  int status = RECMGR_STATUS_OK;
  if (result != MDB_SUCCESS) {
    status = status_of(result);
    ::unlink(building.c_str());
  } else if (::rename(building.c_str(), name.path.c_str()) != 0) {
    status = errno == ENOSPC ? RECMGR_STATUS_DISK_FULL : RECMGR_STATUS_IO_ERROR;
    ::unlink(building.c_str());
  } else {
    // The reader table of a replaced file described the old one; LMDB makes it anew.
    ::unlink((name.path + "-lock").c_str());
    sync_folder(path.parent_path().string());
  }
  ::close(lock_fd);
  return status;
}

}  // namespace cambio::recmgr
