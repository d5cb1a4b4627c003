// Direct edits of a record file's data file with the LMDB C API, to damage a key table the way
// no record-manager operation can. The data file holds the tables "meta", "records" and one per
// key, "key0", "key1"...; a key entry is the key value followed by the record id, 8 bytes
// big-endian, and holds nothing. No record manager in this process may have the file open.
#ifndef CAMBIO_TESTS_APPS_LMDB_TABLES_HPP_
#define CAMBIO_TESTS_APPS_LMDB_TABLES_HPP_

#include <lmdb.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace cambio::testing {

// A key table's entry for a record id.
std::string key_entry(std::string_view key_value, std::uint64_t id);

// Runs edit in one write transaction on the named table of the data file, and commits it.
void edit_table(const std::filesystem::path& data_file, const std::string& table,
                const std::function<void(MDB_txn*, MDB_dbi)>& edit);

// Deletes and adds key entries (gtest failures when LMDB refuses).
void delete_entry(MDB_txn* txn, MDB_dbi table, const std::string& key);
void put_entry(MDB_txn* txn, MDB_dbi table, const std::string& key, const std::string& value);

}  // namespace cambio::testing

#endif  // CAMBIO_TESTS_APPS_LMDB_TABLES_HPP_
