// The tables of one record file inside an LMDB store, and the file's definition (its record
// length, page size and keys).
//
// A store that holds one file (a file of its own on disk) names them meta, records and key0,
// key1...; the root's store holds every file of the root, each under its number: 7/meta,
// 7/records, 7/key0... meta holds the format mark, the file's definition as Stat gives it and
// the next record id.
#ifndef CAMBIO_RECMGR_LMDB_RECORD_TABLES_HPP_
#define CAMBIO_RECMGR_LMDB_RECORD_TABLES_HPP_

#include <lmdb.h>

#include <cstdint>
#include <string>
#include <vector>

#include "recmgr/file_spec.hpp"
#include "recmgr/status.hpp"

namespace cambio::recmgr {

struct RecordTables {
  FileSpec spec;
  MDB_dbi meta = 0;
  MDB_dbi records = 0;
  std::vector<MDB_dbi> keys;
  // The file's number in the root's store; 0 for a file of its own.
  std::uint64_t number = 0;

  // The table names of the file of this number (0: a file of its own).
  static std::string table_name(std::uint64_t number, const std::string& table);
  static std::string key_table_name(std::uint64_t number, std::size_t key);

  // Opens the file's tables in txn, reading its file definition: 30 when they do not make a
  // record file.
  Status load(MDB_txn* txn, std::uint64_t file_number);
  // Makes the tables of a new file in txn, with its file definition. An LMDB result.
  int make(MDB_txn* txn, std::uint64_t file_number, const FileSpec& file_spec);

  // Gives the next record id inside a write transaction. An LMDB result.
  int take_record_id(MDB_txn* txn, std::uint64_t* id) const;
  // The most disk room one write of a record can take in new pages.
  std::size_t most_one_write_takes(std::size_t page_size) const;
};

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_LMDB_RECORD_TABLES_HPP_
