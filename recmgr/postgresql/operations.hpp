// The operations on an open record file on PostgreSQL.
#ifndef CAMBIO_RECMGR_POSTGRESQL_OPERATIONS_HPP_
#define CAMBIO_RECMGR_POSTGRESQL_OPERATIONS_HPP_

#include "recmgr/postgresql/open_file.hpp"
#include "recmgr/request.hpp"

namespace cambio::recmgr::postgresql {

// Every operation on an open file but Close, by its code (operation_dispatch.hpp).
Status run_operation_on(OpenFile& file, const Request& request);
Status insert(OpenFile& file, const Request& request);
Status update(OpenFile& file, const Request& request);
Status erase(OpenFile& file, const Request& request);

}  // namespace cambio::recmgr::postgresql

#endif  // CAMBIO_RECMGR_POSTGRESQL_OPERATIONS_HPP_
