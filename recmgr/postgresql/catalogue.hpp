// The record files of a data root on PostgreSQL.
//
// A schema per root holds a catalogue, recmgr_files (the path below the root, as bytes, the file's
// number and its file specification as Stat returns it), and one table per file, rec_N:
//
//   id      bigint, given in insertion order from the table's sequence, never reused
//   version bigint, 1 when inserted, one more at each Update
//   data    bytea, the record
//   k0, k1… bytea, the key values
//
// A unique key has a unique index on its column; a key with duplicates an index on (kN, id),
// so duplicates come back in insertion order. Key values compare as unsigned bytes, as bytea
// does. Names of tables and indexes are made of the file's number only: nothing a caller
// passes becomes part of a statement's text.
#ifndef CAMBIO_RECMGR_POSTGRESQL_CATALOGUE_HPP_
#define CAMBIO_RECMGR_POSTGRESQL_CATALOGUE_HPP_

#include <cstdint>
#include <functional>
#include <string>

#include "recmgr/file_spec.hpp"
#include "recmgr/postgresql/session.hpp"

namespace cambio::recmgr::postgresql {

// The statements that make the catalogue in a schema, or what is missing of it
// (root_schema.hpp says when).
std::string catalogue_statements(const std::string& quoted_schema);

struct CatalogueEntry {
  std::int64_t file_no = 0;
  std::uint32_t table_oid = 0;  // the server's number of the file's table, unique in the database
  FileSpec spec;
  std::string table;  // schema-qualified, quoted
};

// The file at a path below the root: 12 when there is none, 2 when its specification is damaged.
// An Open takes the file's open lock in the same statement (shared, or exclusive for an
// exclusive open): *locked says whether it came.
enum class OpenLock { none, shared, exclusive };
Status find_file(Session& session, const std::string& path, CatalogueEntry* entry,
                 OpenLock lock = OpenLock::none, bool* locked = nullptr);

// Makes the file at a path (replacing the one there when replace is set), in one transaction
// of its own: it appears whole or not at all. `in_use` says whether this process has the old
// file open; another process holding it open answers 85 as well. Without replace, a file that
// is there answers 59, open or not, and nothing is locked for it.
Status make_file(Session& session, const std::string& path, const FileSpec& spec, bool replace,
                 const std::function<bool(std::uint32_t table_oid)>& in_use);

// Removes the file at a path, in one transaction of its own (or behind a savepoint in the
// process's): 12 when there is none, 85 when some process has it open.
Status drop_file(Session& session, const std::string& path,
                 const std::function<bool(std::uint32_t table_oid)>& in_use);

// The lock keys of a file: one for its opens, one per record.
std::int64_t open_lock_key(std::uint32_t table_oid);
std::int64_t record_lock_key(std::uint32_t table_oid, std::uint64_t id);

}  // namespace cambio::recmgr::postgresql

#endif  // CAMBIO_RECMGR_POSTGRESQL_CATALOGUE_HPP_
