// Checks and small steps the reads and writes on PostgreSQL share.
#ifndef CAMBIO_RECMGR_POSTGRESQL_RECORD_CHECKS_HPP_
#define CAMBIO_RECMGR_POSTGRESQL_RECORD_CHECKS_HPP_

#include <string>
#include <vector>

#include "recmgr/postgresql/open_file.hpp"
#include "recmgr/request_checks.hpp"

namespace cambio::recmgr::postgresql {

// The handle has no current record after this answer.
inline Status lost(OpenFile& file, Status status) {
  file.position() = {};
  file.batch() = {};
  return status;
}

// Joins the process's transaction when there is one.
inline Status ready(OpenFile& file) {
  if (!file.usable()) return Status::reopen;
  return file.session().join_transaction();
}

}  // namespace cambio::recmgr::postgresql

#endif  // CAMBIO_RECMGR_POSTGRESQL_RECORD_CHECKS_HPP_
