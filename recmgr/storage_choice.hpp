// Where a data root keeps its record files: in LMDB files below the root (the default), or in
// a PostgreSQL database, one schema per root.
//
// The choice is the root's file recmgr.toml:
//
//   [storage]
//   backend = "postgresql"                # or "lmdb"
//   connection = "service=cambio"        # a libpq connection string; empty: the PG* variables
//   schema = "branch_0042"
//
// On LMDB, `layout = "one-store"` (the default) keeps every record file of the root in one
// store, ROOT/recmgr.mdb (root_store.hpp), so that a transaction commits every file it wrote at
// once; `layout = "files"` keeps each in a file of its own. In one store, files whose names
// match `files_apart` (shell patterns; by default the print queue's job lines, 00000123.1) are
// still kept in files of their own: they are written unsynced and read once; so is a file of its
// own found on disk, made before the root kept one store.
//
// A root without the file, or without a [storage] table, keeps one LMDB store. A password never
// sits in this file: libpq reads it from its password file (~/.pgpass or PGPASSFILE).
#ifndef CAMBIO_RECMGR_STORAGE_CHOICE_HPP_
#define CAMBIO_RECMGR_STORAGE_CHOICE_HPP_

#include <string>
#include <vector>

namespace cambio::recmgr {

inline constexpr const char* kStorageSettingsFile = "recmgr.toml";
// The print queue's job lines: the job number, a point and the run mode.
inline constexpr const char* kJobLinesPattern = "[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9].[0-9]";

struct StorageChoice {
  enum class Backend { lmdb, postgresql, unusable };
  Backend backend = Backend::lmdb;
  std::string connection;  // libpq connection string
  std::string schema;      // a plain lower-case identifier
  std::string problem;     // why the settings cannot be used (backend unusable)
  bool one_store = true;   // LMDB: every file in the root's store (layout = "files": not)
  std::vector<std::string> files_apart = {kJobLinesPattern};
};

// The choice of the current data root. The file is read again when it changed.
const StorageChoice& storage_choice();

// Reads settings text; the name is used in the problem's wording.
StorageChoice parse_storage_choice(const std::string& text, const std::string& name);

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_STORAGE_CHOICE_HPP_
