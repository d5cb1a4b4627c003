// Open: a new handle on a record file, in the mode of the key number.
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "cambio/recmgr.h"
#include "recmgr/file_names.hpp"
#include "recmgr/lmdb/handle_table.hpp"
#include "recmgr/lmdb/lock_file.hpp"
#include "recmgr/lmdb/operations.hpp"
#include "recmgr/lmdb/root_store.hpp"
#include "recmgr/lmdb/transaction.hpp"
#include "recmgr/request_checks.hpp"

namespace cambio::recmgr {
namespace {}  // namespace

Status open_file(const Request& request) {
  const int mode = request.key_number;
  if (!valid_open_mode(mode)) return Status::invalid_key_number;
  const ResolvedName name = resolve_file_name(request.key);
  if (name.status != Status::ok) return name.status;

  // A block that still holds an open handle is reused: its handle is closed first.
  HandleTable& table = HandleTable::instance();
  table.close(request.block);

  Status status = Status::ok;
  std::shared_ptr<Environment> environment = Environment::open(name.path, &status);
  if (!environment) return status;
  if (environment->read_only_medium()) {
    // A file on a medium that cannot be written opens for reading only, without locks.
    if (mode != RECMGR_MODE_READ_ONLY) return Status::read_only;
    table.add(std::make_unique<Handle>(environment, environment->tables(), mode, -1),
              request.block);
    return Status::ok;
  }
  // A file only written unsynced in this process is written through its map.
  const bool unsynced = mode == RECMGR_MODE_ACCELERATED && !Transaction::instance().active();
  status = unsynced                        ? environment->map_for_unsynced_writes()
           : mode != RECMGR_MODE_READ_ONLY ? environment->map_for_synced_writes()
                                           : Status::ok;
  if (status != Status::ok) return status;
  const bool exclusive = mode == RECMGR_MODE_EXCLUSIVE;
  const int lock_fd = take_open_lock(name.path, kOpenLockByte,
                                     exclusive ? LockKind::kExclusive : LockKind::kShared, &status);
  if (lock_fd < 0) {
    return status == Status::file_locked && exclusive ? Status::incompatible_mode : status;
  }
  table.add(std::make_unique<Handle>(environment, environment->tables(), mode, lock_fd),
            request.block);
  return Status::ok;
}

Status open_in_one_store(const Request& request) {
  if (!valid_open_mode(request.key_number)) return Status::invalid_key_number;
  const ResolvedName name = resolve_file_name(request.key);
  if (name.status != Status::ok) return name.status;
  HandleTable::instance().close(request.block);
  if (kept_apart(name.path)) return open_file(request);
  const Status status = open_in_root_store(request, name.path);
  // A file made before the root kept one store is still a file of its own.
  return status == Status::file_not_found ? open_file(request) : status;
}

}  // namespace cambio::recmgr
