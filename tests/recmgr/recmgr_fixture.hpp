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
  // files below the root.
  bool on_server() const { return std::filesystem::exists(root_.path() / "recmgr.toml"); }

  // Whether Create left a record file at a place below the root: the file itself, or on a
  // server its folder (the file is in the server's catalogue, and Open finds it there).
  bool has_record_file(const std::filesystem::path& place) const {
    return on_server() ? std::filesystem::is_directory(place.parent_path())
                       : std::filesystem::is_regular_file(place);
  }

  // The names of the entries of a folder below the root (empty when it is missing).
  std::set<std::string> entries(const std::filesystem::path& folder) const {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
      names.insert(entry.path().filename().string());
    return names;
  }

  // Everything below the root, as relative paths, but for the root's storage settings.
  std::set<std::string> everything() const {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_.path(), error))
      names.insert(std::filesystem::relative(entry.path(), root_.path()).string());
    names.erase("recmgr.toml");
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
