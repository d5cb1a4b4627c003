/*
 * Opens an LMDB data file directly, runs a caller's edit in one write transaction and commits it.
 * key_entry makes the keys, and the callback passes them to delete_entry or put_entry with the
 * transaction and table it was given.
 */
#include "tests/apps/lmdb_tables.hpp"

#include <gtest/gtest.h>

namespace cambio::testing {

// LMDB compares keys byte by byte, so with the high byte first, equal key values sort by id. Id
// 258 ends in 01 02.
std::string key_entry(std::string_view key_value, std::uint64_t id) {
  std::string entry(key_value);
  for (int shift = 56; shift >= 0; shift -= 8)
    entry += static_cast<char>((id >> static_cast<unsigned>(shift)) & 0xFF);
  return entry;
}

void edit_table(const std::filesystem::path& data_file, const std::string& table,
                const std::function<void(MDB_txn*, MDB_dbi)>& edit) {
  MDB_env* env = nullptr;
  ASSERT_EQ(mdb_env_create(&env), MDB_SUCCESS);
  // Named tables can be opened only if their number is set before mdb_env_open.
  mdb_env_set_maxdbs(env, 32);
  mdb_env_set_mapsize(env, std::size_t{256} << 20);
  ASSERT_EQ(mdb_env_open(env, data_file.c_str(), MDB_NOSUBDIR, 0644), MDB_SUCCESS) << data_file;
  MDB_txn* txn = nullptr;
  ASSERT_EQ(mdb_txn_begin(env, nullptr, 0, &txn), MDB_SUCCESS);
  MDB_dbi dbi = 0;
  // Without MDB_CREATE a misspelt table name fails here and does not make a new, empty table.
  const int opened = mdb_dbi_open(txn, table.c_str(), 0, &dbi);
  EXPECT_EQ(opened, MDB_SUCCESS) << "no table " << table << " in " << data_file;
  if (opened == MDB_SUCCESS) edit(txn, dbi);
  EXPECT_EQ(mdb_txn_commit(txn), MDB_SUCCESS);
  mdb_env_close(env);
}

void delete_entry(MDB_txn* txn, MDB_dbi table, const std::string& key) {
  MDB_val k{key.size(), const_cast<char*>(key.data())};
  EXPECT_EQ(mdb_del(txn, table, &k, nullptr), MDB_SUCCESS) << "no entry to delete";
}

void put_entry(MDB_txn* txn, MDB_dbi table, const std::string& key, const std::string& value) {
  MDB_val k{key.size(), const_cast<char*>(key.data())};
  MDB_val v{value.size(), const_cast<char*>(value.data())};
  EXPECT_EQ(mdb_put(txn, table, &k, &v, 0), MDB_SUCCESS);
}

}  // namespace cambio::testing
