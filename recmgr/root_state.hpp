// One state of a whole data root, held for a backup between recmgr_snapshot_begin and
// recmgr_snapshot_end (cambio/recmgr.h): on the root's one store a read transaction, on a
// server a REPEATABLE READ transaction of the root's session. Snapshot walks and the listing
// read through it. While it is held, this process opens and creates no file: LMDB lets only one
// transaction of a process open tables at a time, and a server's session is inside the read.
#ifndef CAMBIO_RECMGR_ROOT_STATE_HPP_
#define CAMBIO_RECMGR_ROOT_STATE_HPP_

#include <lmdb.h>

#include <memory>

#include "recmgr/lmdb/environment.hpp"
#include "recmgr/status.hpp"

namespace cambio::recmgr {

struct RootState {
  bool held = false;
  std::shared_ptr<Environment> store;  // the root's one store, when the root has one
  MDB_txn* txn = nullptr;              // its read transaction
};

RootState& root_state();

Status begin_root_state();
Status end_root_state();

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_ROOT_STATE_HPP_
