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
// A root without the file, or without a [storage] table, keeps LMDB files. A password never
// sits in this file: libpq reads it from its password file (~/.pgpass or PGPASSFILE).
#ifndef CAMBIO_RECMGR_STORAGE_CHOICE_HPP_
#define CAMBIO_RECMGR_STORAGE_CHOICE_HPP_

#include <string>

namespace cambio::recmgr {

inline constexpr const char* kStorageSettingsFile = "recmgr.toml";

struct StorageChoice {
  enum class Backend { lmdb, postgresql, unusable };
  Backend backend = Backend::lmdb;
  std::string connection;  // libpq connection string
  std::string schema;      // a plain lower-case identifier
  std::string problem;     // why the settings cannot be used (backend unusable)
};

// The choice of the current data root. The file is read again when it changed.
const StorageChoice& storage_choice();

// Reads settings text; the name is used in the problem's wording.
StorageChoice parse_storage_choice(const std::string& text, const std::string& name);

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_STORAGE_CHOICE_HPP_
