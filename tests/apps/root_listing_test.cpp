// list on a root of LMDB files: every record file the record manager would open, and nothing
// else below the root; a file it cannot read, or a root it cannot list, fails the command.
#include <gtest/gtest.h>
#include <lmdb.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "cambio/runtime.h"
#include "tests/apps/fixture_files.hpp"
#include "tests/apps/tool_run.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using cambio::testing::kAccountFile;
using cambio::testing::ToolRun;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A file of LMDB's own with a table "meta" as a record file has, but without the record
// manager's mark in it; no reader table beside it.
void write_foreign_lmdb_file(const fs::path& path) {
  MDB_env* env = nullptr;
  ASSERT_EQ(mdb_env_create(&env), MDB_SUCCESS);
  mdb_env_set_maxdbs(env, 4);
  ASSERT_EQ(mdb_env_open(env, path.c_str(), MDB_NOSUBDIR, 0644), MDB_SUCCESS);
  MDB_txn* txn = nullptr;
  MDB_dbi table = 0;
  ASSERT_EQ(mdb_txn_begin(env, nullptr, 0, &txn), MDB_SUCCESS);
  ASSERT_EQ(mdb_dbi_open(txn, "meta", MDB_CREATE, &table), MDB_SUCCESS);
  std::string key = "format", value = "someone else's file";
  MDB_val k{key.size(), key.data()}, v{value.size(), value.data()};
  ASSERT_EQ(mdb_put(txn, table, &k, &v, 0), MDB_SUCCESS);
  ASSERT_EQ(mdb_txn_commit(txn), MDB_SUCCESS);
  mdb_env_close(env);
  fs::remove(path.string() + "-lock");
}

// Every path below the root, links not followed.
std::set<std::string> everything_below(const fs::path& root) {
  std::set<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    paths.insert(entry.path().lexically_relative(root).string());
  return paths;
}

// Three record files, one of them below no drive, and beside them what is no record file the
// record manager can open: a text file, a file of zeros as long as a record file, a link to a
// record file, a link to a folder of record files, a copy of one named in lower case (no host
// path reaches it), a copy in the build folder of a Create that was cut short, and a file of
// LMDB's that is not the record manager's.
class RootListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cambio::testing::make_record_file(kAccountFile, cambio::testing::account_spec(),
                                      cambio::testing::account_records());
    cambio::testing::make_record_file("C:\\DATA\\EMPTY.DAT", cambio::testing::account_spec(), {});
    cambio::testing::make_record_file("DATA\\PLAIN.DAT", cambio::testing::variable_length_spec(),
                                      {"ONLY0001"});
    cambio::testing::close_record_files();
    const fs::path data = root_.path() / "C" / "DATA";
    const std::string account = read_file(data / "ZUVOA02.DAT");
    write_file(data / "NOTES.TXT", "not a record file\n");
    write_file(data / "ZEROS.DAT", std::string(3 * 4096, '\0'));
    write_file(data / "lower.dat", account);
    write_file(data / ".recmgr-build-Ab12Cd" / "ZUVOA02.DAT", account);
    fs::create_symlink(data / "ZUVOA02.DAT", data / "LINK.DAT");
    fs::create_directory_symlink(data, root_.path() / "C" / "LINKED");
    write_foreign_lmdb_file(data / "OTHER.MDB");
  }
  ToolRun list(std::vector<std::string> arguments = {}) const {
    arguments.insert(arguments.begin(), {"--root", root_.path().string(), "list"});
    return cambio::testing::run_cambio_files(arguments);
  }
  cambio::testing::TempRoot root_;
};

TEST_F(RootListingTest, ListShowsTheRecordFilesWithTheirCountsAndPassesOverEverythingElse) {
  const std::set<std::string> before = everything_below(root_.path());
  const ToolRun text = list();
  EXPECT_EQ(text.exit_code, 0) << text.err;
  EXPECT_EQ(text.out,
            "C:\\DATA\\EMPTY.DAT    0 records\n"
            "C:\\DATA\\ZUVOA02.DAT  3 records\n"
            "DATA\\PLAIN.DAT       1 record\n");
  EXPECT_EQ(text.err, "");
  const ToolRun json = list({"--json"});
  EXPECT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out,
            "[\n"
            "  {\"file\": \"C:\\\\DATA\\\\EMPTY.DAT\", \"records\": 0},\n"
            "  {\"file\": \"C:\\\\DATA\\\\ZUVOA02.DAT\", \"records\": 3},\n"
            "  {\"file\": \"DATA\\\\PLAIN.DAT\", \"records\": 1}\n"
            "]\n");
  EXPECT_EQ(everything_below(root_.path()), before) << "listing makes no file";
}

TEST_F(RootListingTest, AFileOrARootThatCannotBeReadFailsTheList) {
  const fs::path data = root_.path() / "C" / "DATA";
  // Its header pages are whole, the pages they count are cut off.
  write_file(data / "CUT.DAT", read_file(data / "ZUVOA02.DAT").substr(0, 2 * 4096));
  ToolRun damaged = list();
  EXPECT_EQ(damaged.exit_code, 2);
  EXPECT_EQ(damaged.out,
            "C:\\DATA\\CUT.DAT      cannot be read: I/O error or damaged file (status 2)\n"
            "C:\\DATA\\EMPTY.DAT    0 records\n"
            "C:\\DATA\\ZUVOA02.DAT  3 records\n"
            "DATA\\PLAIN.DAT       1 record\n");
  EXPECT_TRUE(
      damaged.err.ends_with("cambio-files: 1 record file cannot be read: C:\\DATA\\CUT.DAT\n"))
      << damaged.err;
  damaged = list({"--json"});
  EXPECT_EQ(damaged.exit_code, 2);
  EXPECT_TRUE(damaged.out.starts_with(
      "[\n  {\"file\": \"C:\\\\DATA\\\\CUT.DAT\", \"error\": \"I/O error or damaged file (status "
      "2)\"},\n"))
      << damaged.out;

  const std::string missing = (root_.path() / "no-such-root").string();
  const ToolRun no_root = cambio::testing::run_cambio_files({"--root", missing, "list"});
  EXPECT_EQ(no_root.exit_code, 2);
  EXPECT_EQ(no_root.err, "cambio-files: " + missing + ": no such data root: it is not a folder\n");
  EXPECT_EQ(no_root.out, "");

  write_file(root_.path() / "recmgr.toml", "[storage]\nbackend = \"nonsense\"\n");
  const ToolRun unusable = list();
  EXPECT_EQ(unusable.exit_code, 2);
  EXPECT_NE(unusable.err.find("backend 'nonsense' is neither"), std::string::npos) << unusable.err;
  EXPECT_TRUE(
      unusable.err.ends_with("the record files of the data root cannot be listed: I/O "
                             "error or damaged file (status 2)\n"))
      << unusable.err;
  EXPECT_EQ(unusable.out, "");
}

}  // namespace
