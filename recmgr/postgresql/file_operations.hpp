// RECMGR's operations on record files kept on PostgreSQL: the same statuses, positions and
// locks as on LMDB files (docs/recmgr.md).
#ifndef CAMBIO_RECMGR_POSTGRESQL_FILE_OPERATIONS_HPP_
#define CAMBIO_RECMGR_POSTGRESQL_FILE_OPERATIONS_HPP_

#include <string>

#include "recmgr/block_table.hpp"
#include "recmgr/postgresql/open_file.hpp"
#include "recmgr/request.hpp"
#include "recmgr/storage_choice.hpp"

namespace cambio::recmgr::postgresql {

class OpenFileTable : public BlockTable<OpenFile> {
 public:
  static OpenFileTable& instance();

 private:
  OpenFileTable() : BlockTable<OpenFile>("RMPG") {}
};

// A file is known on the server by its path below the root, so the same root reached through
// another folder name names the same files: the path below the root of a resolved file name.
std::string path_below_root(const std::string& path);

// Open and Create of the file the key buffer names, on the root's server.
Status open_file(const Request& request, const StorageChoice& choice);
Status create_file(const Request& request, const StorageChoice& choice);

// Whether the file a 44-character host path names is on the server (0, else 12 or a failure:
// never 12 for a session that was lost, which is connected afresh and asked again), and its
// removal (85 when some process has it open).
Status file_exists(const char* host_path, const StorageChoice& choice);
Status remove_file(const char* host_path, const StorageChoice& choice);

// Every operation on an open file.
Status run_on_file(OpenFile& file, const Request& request);

// The process's transaction on every server it uses.
void begin_transaction();
Status end_transaction();
void abort_transaction();

}  // namespace cambio::recmgr::postgresql

#endif  // CAMBIO_RECMGR_POSTGRESQL_FILE_OPERATIONS_HPP_
