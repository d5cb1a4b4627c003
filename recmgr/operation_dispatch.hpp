// The operations on an open file, by code: the same table for every kind of handle. Each kind
// provides get_by_key, get_direct, step_next, get_position, insert, update, erase and stat for
// its handle type, found by the handle's namespace, and an unlock_all member.
#ifndef CAMBIO_RECMGR_OPERATION_DISPATCH_HPP_
#define CAMBIO_RECMGR_OPERATION_DISPATCH_HPP_

#include "cambio/recmgr.h"
#include "recmgr/request.hpp"
#include "recmgr/status.hpp"

namespace cambio::recmgr {

template <class File>
Status run_operation(File& file, const Request& request) {
  switch (request.operation) {
    case RECMGR_OP_INSERT:
      return insert(file, request);
    case RECMGR_OP_UPDATE:
      return update(file, request);
    case RECMGR_OP_DELETE:
      return erase(file, request);
    case RECMGR_OP_GET_DIRECT:
      return get_direct(file, request);
    case RECMGR_OP_STEP_NEXT:
      return step_next(file, request);
    case RECMGR_OP_GET_POSITION:
      return get_position(file, request);
    case RECMGR_OP_STAT:
      return stat(file, request);
    case RECMGR_OP_EXTEND:
      return Status::not_allowed;
    case RECMGR_OP_UNLOCK:
      file.unlock_all();
      return Status::ok;
    default:
      return get_by_key(file, request);
  }
}

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_OPERATION_DISPATCH_HPP_
