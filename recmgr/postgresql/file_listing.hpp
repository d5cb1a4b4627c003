// The record files of a data root kept on PostgreSQL, as its catalogue names them.
#ifndef CAMBIO_RECMGR_POSTGRESQL_FILE_LISTING_HPP_
#define CAMBIO_RECMGR_POSTGRESQL_FILE_LISTING_HPP_

#include <string>
#include <vector>

#include "recmgr/status.hpp"
#include "recmgr/storage_choice.hpp"

namespace cambio::recmgr::postgresql {

// The path below the root of every file in the catalogue ("C/DATA/ZUVOA02.DAT"), in no
// particular order. Inside the process's transaction, files it made and has not committed yet
// are among them. A status other than 0 when the server cannot be reached or asked.
Status list_file_paths(const StorageChoice& choice, std::vector<std::string>* paths);

}  // namespace cambio::recmgr::postgresql

#endif  // CAMBIO_RECMGR_POSTGRESQL_FILE_LISTING_HPP_
