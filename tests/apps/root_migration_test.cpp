// A branch's root moved from LMDB files to a PostgreSQL server with copy-root, and back: every
// file comes back byte for byte, and on the way the server holds the files, not the disk. Runs
// against the tests' PostgreSQL server (tests/support/postgresql_test_server.hpp).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cambio/runtime.h"
#include "tests/apps/fixture_files.hpp"
#include "tests/apps/tool_run.hpp"
#include "tests/support/postgresql_test_server.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using cambio::testing::kAccountFile;
using cambio::testing::TempRoot;
using cambio::testing::ToolRun;

constexpr const char* kVariableFile = "C:\\DATA\\VAR.DAT";
// No drive stands before this name and SetUp gives the file no records, so the move also covers a
// path without C: and an empty file.
constexpr const char* kPlainFile = "DATA\\PLAIN.DAT";

// A file that cannot be opened reads as an empty string, not as an error; saved() therefore checks
// the exit code of the command that wrote it.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A root that keeps LMDB files, whatever the test run gives every root.
void keep_lmdb_files(const TempRoot& root) { root.keep_files_of_their_own(); }

// A root that keeps its files on the test server, in a schema of its own: named by the process
// and the root's own folder, in lower case.
void keep_files_on_server(const TempRoot& root) {
  // The process number keeps test runs going on at once on one server apart. Process 4711 with a
  // folder tmp-Ab1 gives migration_4711_tmp_ab1.
  std::string schema =
      "migration_" + std::to_string(::getpid()) + "_" + root.path().filename().string();
  for (char& c : schema) {
    // The cast to unsigned char is needed because tolower and isalnum are undefined for a negative
    // char.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a command can read it.
  std::ofstream(root.path() / "recmgr.toml")
      << "[storage]\nbackend = \"postgresql\"\nschema = \"" << schema << "\"\n";
}

// Files start in lmdb_, go to server_ and come back into back_, three separate roots, so the
// source is still there to compare with at the end. Saves go to scratch_, outside the roots, where
// they cannot appear among a root's files.
class RootMigrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp and the test body does not run, but TearDown still does.
    if (!cambio::testing::use_postgresql_test_server()) GTEST_SKIP() << "no PostgreSQL test server";
    keep_lmdb_files(lmdb_);
    keep_lmdb_files(back_);
    keep_files_on_server(server_);
    // make_record_file takes no root, so the root has to be set before the first file is made.
    rt_set_root(lmdb_.path().c_str());
    cambio::testing::make_record_file(kAccountFile, cambio::testing::account_spec(),
                                      cambio::testing::account_records());
    // Records of 8, 303 and 65535 bytes: the second is mostly control bytes, the third fills a
    // 16-bit length to its maximum.
    cambio::testing::make_record_file(
        kVariableFile, cambio::testing::variable_length_spec(),
        {"12345678", std::string(300, '\x01') + "end", "ABCDEFGH" + std::string(65535 - 8, 'z')});
    cambio::testing::make_record_file(kPlainFile, cambio::testing::account_spec(), {});
    cambio::testing::close_record_files();
  }
  void TearDown() override { cambio::testing::close_record_files(); }

  static ToolRun run(const TempRoot& root, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--root", root.path().string()});
    return cambio::testing::run_cambio_files(arguments);
  }
  // The file specification and every record in insertion order, as save writes them.
  std::string saved(const TempRoot& root, const std::string& file) const {
    // Each call writes to the same path, hence --force; the bytes are read back before the next
    // call replaces them.
    const fs::path out = scratch_.path() / "file.save";
    const ToolRun save = run(root, {"save", "--force", file, out.string()});
    EXPECT_EQ(save.exit_code, 0) << save.err;
    return read_file(out);
  }
  // The order of a directory walk is unspecified, so comparing the result with a list is
  // dependable only for one file at most.
  static std::vector<fs::path> regular_files_below(const TempRoot& root) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
      if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(root.path()));
    }
    return files;
  }

  TempRoot scratch_;
  TempRoot lmdb_;
  TempRoot server_;
  TempRoot back_;
};

TEST_F(RootMigrationTest, ARootMovedToTheServerAndBackKeepsEveryFileByteForByte) {
  const ToolRun there = run(lmdb_, {"copy-root", "--to-root", server_.path().string()});
  ASSERT_EQ(there.exit_code, 0) << there.err;
  EXPECT_EQ(regular_files_below(server_), std::vector<fs::path>{"recmgr.toml"})
      << "the server holds the files";
  const ToolRun listed = run(server_, {"list"});
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  // Sorted by name, not in the order of making; counts line up two spaces after the longest name,
  // 19 characters, so in column 22.
  EXPECT_EQ(listed.out,
            "C:\\DATA\\VAR.DAT      3 records\n"
            "C:\\DATA\\ZUVOA02.DAT  3 records\n"
            "DATA\\PLAIN.DAT       0 records\n");
  EXPECT_EQ(run(server_, {"verify", kAccountFile}).exit_code, 0);

  const ToolRun back = run(server_, {"copy-root", "--to-root", back_.path().string()});
  ASSERT_EQ(back.exit_code, 0) << back.err;
  for (const char* file : {kAccountFile, kVariableFile, kPlainFile}) {
    // Saves are compared because the server root has no record file on disk to read.
    const std::string original = saved(lmdb_, file);
    EXPECT_EQ(saved(server_, file), original) << file;
    EXPECT_EQ(saved(back_, file), original) << file;
  }
  rt_set_root(back_.path().c_str());
  // Insertion order is 0, 1, 2; reading by key 1 gives 0, 2, 1, so this also shows that the key
  // came back, which equal saves alone do not exercise.
  EXPECT_EQ(cambio::testing::read_records(kAccountFile, 1),
            (std::vector<std::string>{cambio::testing::account_records()[0],
                                      cambio::testing::account_records()[2],
                                      cambio::testing::account_records()[1]}))
      << "duplicates of key 1 keep their order";
}

TEST_F(RootMigrationTest, AFileOnTheServerIsReplacedOnlyWhenAsked) {
  ASSERT_EQ(run(lmdb_, {"copy", kAccountFile, "--to-root", server_.path().string()}).exit_code, 0);
  rt_set_root(lmdb_.path().c_str());
  std::vector<std::string> records = cambio::testing::account_records();
  records.push_back("0004GBP 30..");
  // The source now has four records and the server's copy three, so the two can be told apart
  // below.
  cambio::testing::make_record_file(kAccountFile, cambio::testing::account_spec(), records);
  cambio::testing::close_record_files();

  const ToolRun refused = run(lmdb_, {"copy", kAccountFile, "--to-root", server_.path().string()});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_EQ(refused.err, "cambio-files: C:\\DATA\\ZUVOA02.DAT: is there already in " +
                             server_.path().string() + "; --replace replaces it; nothing copied\n");
  // Still three records: the refused copy changed nothing on the server.
  EXPECT_EQ(run(server_, {"list"}).out, "C:\\DATA\\ZUVOA02.DAT  3 records\n");

  const ToolRun replaced =
      run(lmdb_, {"copy", kAccountFile, "--to-root", server_.path().string(), "--replace"});
  EXPECT_EQ(replaced.exit_code, 0) << replaced.err;
  EXPECT_EQ(saved(server_, kAccountFile), saved(lmdb_, kAccountFile));
}

}  // namespace
