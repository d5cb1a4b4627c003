// The operations of RECMGR on an open handle, and those that need none. Each answers a
// status (docs/recmgr.md).
#ifndef CAMBIO_RECMGR_LMDB_OPERATIONS_HPP_
#define CAMBIO_RECMGR_LMDB_OPERATIONS_HPP_

#include "recmgr/lmdb/handle.hpp"
#include "recmgr/request.hpp"

namespace cambio::recmgr {

// Every operation on an open file but Close, by its code (operation_dispatch.hpp).
Status run_operation_on(Handle& handle, const Request& request);
Status insert(Handle& handle, const Request& request);
Status update(Handle& handle, const Request& request);
Status erase(Handle& handle, const Request& request);

Status open_file(const Request& request);
Status create_file(const Request& request);
// On a root that keeps its files in one store (root_store.hpp).
Status open_in_one_store(const Request& request);
Status create_in_one_store(const Request& request);

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_LMDB_OPERATIONS_HPP_
