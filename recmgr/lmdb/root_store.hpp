// The root's store: one LMDB environment, ROOT/recmgr.mdb, that holds every record file of a
// data root laid out in one store (storage_choice.hpp), so that one write transaction spans
// every file a process's transaction writes and commits them at once, and one read transaction
// sees one state of them all.
//
// Its catalogue maps a file's path below the root (C/DATA/ZUVOA02.DAT) to the file's number;
// the file's tables are named by that number (record_tables.hpp). Numbers are never reused, so
// a file removed and made again has tables of its own. Locks lie in ROOT/recmgr.mdb-locks: the
// store's own below 1 << 40, each file's open lock and record locks from number << 40 on.
//
// A file whose name the root's settings keep apart (the print queue's job lines, written
// unsynced on accelerated opens and read once) stays a file of its own on disk, and so does a
// file made before the root kept one store: Open finds those on disk.
#ifndef CAMBIO_RECMGR_LMDB_ROOT_STORE_HPP_
#define CAMBIO_RECMGR_LMDB_ROOT_STORE_HPP_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cambio/recmgr.h"
#include "recmgr/lmdb/environment.hpp"
#include "recmgr/request.hpp"

namespace cambio::recmgr {

inline constexpr const char* kRootStoreName = RECMGR_ROOT_STORE_NAME;

// Whether the current root keeps its files in one store, and its path.
bool root_store_chosen();
std::string root_store_path();

// Where a file's locks begin in the store's lock file.
inline std::int64_t file_lock_base(std::uint64_t number) {
  return static_cast<std::int64_t>(number << 40);
}

// The store of the current root: 12 when there is none yet and make is not set.
std::shared_ptr<Environment> open_root_store(bool make, Status* status);

// Opens the tables of every file of the store this process has not opened yet, when the
// catalogue changed since it last looked: LMDB lets a write transaction use only tables opened
// before it began. Called before every write transaction on the store, with its writer lock.
Status open_store_tables(Environment& store);

// Whether a file-system path is one the store holds, or one kept as a file of its own: a file
// the root's settings keep apart, or one outside the root (in a folder lent to the process).
bool kept_apart(const std::string& path);

// Open, Create, and the host's EXIST and REMOVE, for a file of the root's store.
Status open_in_root_store(const Request& request, const std::string& path);
Status create_in_root_store(const Request& request, const std::string& path, const FileSpec& spec);
// 0 there, 12 not there, another status when the store cannot be read.
Status root_store_file_exists(const std::string& path);
Status remove_from_root_store(const std::string& path);
// The tables of the store's file at a file-system path, opened in txn: 12 when the store holds
// no such file.
Status load_store_file(MDB_txn* txn, const Environment& store, const std::string& path,
                       RecordTables* tables);
// The paths below the root of the files the store holds.
Status root_store_file_paths(std::vector<std::string>* paths);

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_LMDB_ROOT_STORE_HPP_
