// The fixture of the record-manager tests: a temporary data root of the test's own, and the
// host paths and file-system paths of the test files below it.
#ifndef CAMBIO_TESTS_RECMGR_RECMGR_FIXTURE_HPP_
#define CAMBIO_TESTS_RECMGR_RECMGR_FIXTURE_HPP_

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/recmgr/layouts.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/support/temp_root.hpp"

namespace cambio::testing::recmgr {

class RecmgrTest : public ::testing::Test {
 protected:
  // C:\DATA\NAME.DAT lies at ROOT/C/DATA/NAME.DAT.
  std::filesystem::path data_folder() const { return root_.path() / "C" / "DATA"; }

  // Whether this run keeps the record files on the test's PostgreSQL server rather than in
  // LMDB files below the root.
  bool on_server() const { return settings().find("postgresql") != std::string::npos; }
  // Whether this run keeps them in a store (the root's one LMDB store, or a server) rather than
  // in files of their own.
  bool in_store() const { return !root_.keeps_files_of_their_own(); }

  // Whether Create left a record file at a place below the root: the file itself, or in a store
  // its folder (the file is in the store's catalogue, and Open finds it there).
  bool has_record_file(const std::filesystem::path& place) const {
    return in_store() ? std::filesystem::is_directory(place.parent_path())
                      : std::filesystem::is_regular_file(place);
  }

  std::string settings() const { return root_.read("recmgr.toml"); }

  // The file on disk that holds the record file at a place below the root: the file itself, or
  // in one store the root's store (whose side files are the store's too).
  std::string data_file(const std::filesystem::path& place) const {
    return in_store() && !on_server() ? (root_.path() / "recmgr.mdb").string() : place.string();
  }

  // The names of the entries of a folder below the root (empty when it is missing).
  std::set<std::string> entries(const std::filesystem::path& folder) const {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
      names.insert(entry.path().filename().string());
    return names;
  }

  // Everything below the root, as relative paths, but for the root's storage settings and its
  // one store.
  std::set<std::string> everything() const {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_.path(), error))
      names.insert(std::filesystem::relative(entry.path(), root_.path()).string());
    for (const char* store : {"recmgr.toml", "recmgr.mdb", "recmgr.mdb-lock", "recmgr.mdb-locks"})
      names.erase(store);
    return names;
  }

  cambio::testing::TempRoot root_;
};

// Walks a key from Get First to the end of file: the records in key order. Fails the test when
// the walk ends on another status than 9, or a key buffer differs from the record's key value.
inline std::vector<Bytes> walk(RecordFile& file, int key) {
  std::vector<Bytes> records;
  Got got = file.get(RECMGR_OP_GET_FIRST, key);
  while (got.status == kOk) {
    EXPECT_EQ(got.key, file.layout().key_of(got.record, key)) << "key " << key;
    records.push_back(got.record);
    if (records.size() > 100000) break;
    got = file.get(RECMGR_OP_GET_NEXT, key);
  }
  EXPECT_EQ(got.status, kEndOfFile) << "walk of key " << key;
  return records;
}

// The record count that Stat answers, or -1.
inline long long stat_count(RecordFile& file) {
  Got got = file.stat();
  if (got.status != kOk) return -1;
  return read_le32(got.record, 6);
}

}  // namespace cambio::testing::recmgr

#endif  // CAMBIO_TESTS_RECMGR_RECMGR_FIXTURE_HPP_
