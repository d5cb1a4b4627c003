// The operations on an open file, by code: the same table for every backend. The reads are
// written once over the backend (record_reads.hpp); insert, update and erase are the backend's
// own, found by the namespace of its file(), which also has an unlock_all member.
#ifndef CAMBIO_RECMGR_OPERATION_DISPATCH_HPP_
#define CAMBIO_RECMGR_OPERATION_DISPATCH_HPP_

#include "cambio/recmgr.h"
#include "recmgr/record_reads.hpp"
#include "recmgr/request.hpp"
#include "recmgr/status.hpp"

namespace cambio::recmgr {

// Every code that names no other operation is a Get by key.
template <class Backend>
Status run_operation(Backend& backend, const Request& request) {
  switch (request.operation) {
    case RECMGR_OP_INSERT:
      return insert(backend.file(), request);
    case RECMGR_OP_UPDATE:
      return update(backend.file(), request);
    case RECMGR_OP_DELETE:
      return erase(backend.file(), request);
    case RECMGR_OP_GET_DIRECT:
      return get_direct(backend, request);
    case RECMGR_OP_STEP_NEXT:
      return step_next(backend, request);
    case RECMGR_OP_GET_POSITION:
      return get_position(backend.file().position(), request);
    case RECMGR_OP_STAT:
      return stat(backend, request);
    case RECMGR_OP_EXTEND:
      return Status::not_allowed;
    case RECMGR_OP_UNLOCK:
      backend.file().unlock_all();
      return Status::ok;
    default:
      return get_by_key(backend, request);
  }
}

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_OPERATION_DISPATCH_HPP_
