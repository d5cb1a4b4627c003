/*
 * Lists a data root's files with one query on its catalogue, in the session for the chosen
 * connection and schema.
 */
#include "recmgr/postgresql/file_listing.hpp"

#include <memory>

#include "recmgr/postgresql/session.hpp"

namespace cambio::recmgr::postgresql {

Status list_file_paths(const StorageChoice& choice, std::vector<std::string>* paths) {
  Status status = Status::ok;
  const std::shared_ptr<Session> session = Session::of(choice.connection, choice.schema, &status);
  if (!session) return status;
  status = session->join_transaction();
  if (status != Status::ok) return status;
  Result result;
  status =
      session->run("list_files", "SELECT path FROM " + session->quoted_schema() + ".recmgr_files",
                   Parameters(), &result);
  if (status != Status::ok) return status;
  // Emptied only after the query has succeeded, so a failing call leaves the caller's list as it
  // was.
  paths->clear();
  for (int row = 0; row < result.rows(); ++row) paths->emplace_back(result.bytes(row, 0));
  return Status::ok;
}

}  // namespace cambio::recmgr::postgresql
