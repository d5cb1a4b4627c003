// Statuses for the results of LMDB and of the system.
#include "recmgr/status.hpp"

#include <lmdb.h>

#include <cerrno>

namespace cambio::recmgr {

Status status_of(int result) {
  switch (result) {
    case MDB_SUCCESS:
      return Status::ok;
    case MDB_MAP_FULL:
    case ENOSPC:
    case EDQUOT:
      return Status::disk_full;
    case MDB_INVALID:
    case MDB_VERSION_MISMATCH:
    case MDB_NOTFOUND:
    case MDB_INCOMPATIBLE:
      return Status::not_a_record_file;
    case MDB_PANIC:
      // The environment cannot go on; a fresh open of the file may.
      return Status::reopen;
    case MDB_CORRUPTED:
    case MDB_PAGE_NOTFOUND:
    case MDB_BAD_TXN:
      // Damage in the file: opening it again would meet the same pages.
      return Status::io_error;
    case MDB_READERS_FULL:
      // Every reader slot of the file is taken by a live process: busy, not damaged.
      return Status::file_locked;
    case ENOENT:
      return Status::file_not_found;
    case EACCES:
    case EROFS:
      return Status::read_only;
    default:
      return Status::io_error;
  }
}

WriteResult WriteResult::of_lmdb(int lmdb_result) {
  if (lmdb_result == MDB_SUCCESS) return Status::ok;
  return WriteResult(status_of(lmdb_result), lmdb_result == MDB_MAP_FULL, true);
}

}  // namespace cambio::recmgr
