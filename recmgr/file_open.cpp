// Open: a new handle on a record file, in the mode of the key number.
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "cambio/recmgr.h"
#include "recmgr/file_names.hpp"
#include "recmgr/handle_table.hpp"
#include "recmgr/lock_file.hpp"
#include "recmgr/operations.hpp"

namespace cambio::recmgr {
namespace {

bool valid_mode(int mode) {
  return mode == RECMGR_MODE_NORMAL || mode == RECMGR_MODE_ACCELERATED ||
         mode == RECMGR_MODE_READ_ONLY || mode == RECMGR_MODE_VERIFY ||
         mode == RECMGR_MODE_EXCLUSIVE;
}

}  // namespace

int open_file(const Request& request) {
  const int mode = request.key_number;
  if (!valid_mode(mode)) return RECMGR_STATUS_INVALID_KEY_NUMBER;
  const ResolvedName name = resolve_file_name(request.key);
  if (name.status != RECMGR_STATUS_OK) return name.status;

  // A block that still holds an open handle is reused: its handle is closed first.
  HandleTable& table = HandleTable::instance();
  table.close(request.block);

  int status = RECMGR_STATUS_OK;
  std::shared_ptr<Environment> environment = Environment::open(name.path, &status);
  if (!environment) return status;
  if (environment->read_only_medium()) {
    // A file on a medium that cannot be written opens for reading only, without locks.
    if (mode != RECMGR_MODE_READ_ONLY) return RECMGR_STATUS_READ_ONLY;
    table.add(std::make_unique<Handle>(std::move(environment), mode, -1), request.block);
    return RECMGR_STATUS_OK;
  }
  const int lock_fd = open_lock_file(name.path);
  if (lock_fd < 0) return errno == ELOOP ? RECMGR_STATUS_INVALID_FILE_NAME : RECMGR_STATUS_IO_ERROR;
  if (mode == RECMGR_MODE_EXCLUSIVE) {
    if (!try_lock(lock_fd, kOpenLockByte, LockKind::kExclusive)) {
      ::close(lock_fd);
      return RECMGR_STATUS_INCOMPATIBLE_MODE;
    }
  } else if (!try_lock(lock_fd, kOpenLockByte, LockKind::kShared)) {
    ::close(lock_fd);
    return RECMGR_STATUS_FILE_LOCKED;
  }
  table.add(std::make_unique<Handle>(std::move(environment), mode, lock_fd), request.block);
  return RECMGR_STATUS_OK;
}

}  // namespace cambio::recmgr
