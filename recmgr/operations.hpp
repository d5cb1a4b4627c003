// The operations of RECMGR on an open handle, and those that need none. Each answers a
// record-manager status (docs/recmgr.md).
#ifndef CAMBIO_RECMGR_OPERATIONS_HPP_
#define CAMBIO_RECMGR_OPERATIONS_HPP_

#include "recmgr/handle.hpp"
#include "recmgr/request.hpp"

namespace cambio::recmgr {

int get_by_key(Handle& handle, const Request& request);
int get_direct(Handle& handle, const Request& request);
int step_next(Handle& handle, const Request& request);
int get_position(Handle& handle, const Request& request);
int insert(Handle& handle, const Request& request);
int update(Handle& handle, const Request& request);
int erase(Handle& handle, const Request& request);
int stat(Handle& handle, const Request& request);

int open_file(const Request& request);
int create_file(const Request& request);

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_OPERATIONS_HPP_
