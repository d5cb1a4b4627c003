// Checks and small steps the reads and writes on PostgreSQL share.
#ifndef CAMBIO_RECMGR_POSTGRESQL_RECORD_CHECKS_HPP_
#define CAMBIO_RECMGR_POSTGRESQL_RECORD_CHECKS_HPP_

#include <string>
#include <vector>

#include "recmgr/postgresql/open_file.hpp"

namespace cambio::recmgr::postgresql {

inline bool valid_key(const OpenFile& file, int key) {
  return key >= 0 && static_cast<std::size_t>(key) < file.spec().keys.size();
}

// The handle has no current record after this answer.
inline Status lost(OpenFile& file, Status status) {
  file.position() = {};
  file.batch() = {};
  return status;
}

inline Status check_length(const OpenFile& file, const Request& request) {
  const FileSpec& spec = file.spec();
  if (request.data_length < spec.record_length) return Status::data_length;
  if (request.data_length > spec.record_length && !spec.variable_length()) {
    return Status::data_length;
  }
  return Status::ok;
}

inline std::vector<std::string> key_values(const FileSpec& spec, const char* record) {
  std::vector<std::string> values(spec.keys.size());
  for (std::size_t k = 0; k < spec.keys.size(); ++k) extract_key(spec.keys[k], record, values[k]);
  return values;
}

// Joins the process's transaction when there is one.
inline Status ready(OpenFile& file) {
  if (!file.usable()) return Status::reopen;
  return file.session().join_transaction();
}

}  // namespace cambio::recmgr::postgresql

#endif  // CAMBIO_RECMGR_POSTGRESQL_RECORD_CHECKS_HPP_
