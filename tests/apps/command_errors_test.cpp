// Errors of cambio-files: each names the file and the cause in words, exits with 2, and
// leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/apps/fixture_files.hpp"
#include "tests/apps/tool_run.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using cambio::testing::kAccountFile;
using cambio::testing::run_cambio_files;

// Runs cambio-files against a temporary root and compares its exit code, error text and output.
// SetUp fills the root with one sound record file and one plain text file before each test, and
// with_root points the tool at it. The first test compares messages word for word and then looks
// for files a failed run may have left. The second asks of mistaken command lines only that they
// exit with 2 and say something.
class CommandErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cambio::testing::make_record_file(kAccountFile, cambio::testing::account_spec(),
                                      cambio::testing::account_records());
    cambio::testing::close_record_files();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the tool runs. It creates no folders: C/DATA must exist by now.
    std::ofstream(root_.path() / "C/DATA/NOTES.TXT") << "not a record file\n";
  }
  std::vector<std::string> with_root(std::vector<std::string> arguments) const {
    // The option goes ahead of the subcommand. An empty list becomes a bare --root, which is the
    // case of no subcommand at all.
    arguments.insert(arguments.begin(), {"--root", root_.path().string()});
    return arguments;
  }
  cambio::testing::TempRoot root_;
};

TEST_F(CommandErrorsTest, AFileThatCannotBeOpenedIsNamedWithTheStatusInWords) {
  const std::string save = (root_.path() / "out.save").string();
  // 8 + 33 + 3 = 44 characters, the longest path allowed: it gets as far as "file not found",
  // while one more T makes 45 and is refused for its length.
  const std::string kLongest = "C:\\DATA\\" + std::string(33, 'A') + ".DA";  // 44 characters
  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } kCases[] = {
      {{"stat", "C:\\DATA\\NONE.DAT"},
       "cambio-files: C:\\DATA\\NONE.DAT: file not found (status 12)\n"},
      {{"dump", "c:\\data\\none.dat"},
       "cambio-files: c:\\data\\none.dat: file not found (status 12)\n"},
      {{"verify", "C:\\DATA\\NONE.DAT"},
       "cambio-files: C:\\DATA\\NONE.DAT: file not found (status 12)\n"},
      {{"save", "C:\\DATA\\NONE.DAT", save},
       "cambio-files: C:\\DATA\\NONE.DAT: file not found (status 12)\n"},
      {{"stat", "C:\\DATA\\NOTES.TXT"},
       "cambio-files: C:\\DATA\\NOTES.TXT: not a record-manager file (status 30)\n"},
      {{"stat", "C:\\DATA\\..\\..\\ZUVOA02.DAT"},
       "cambio-files: C:\\DATA\\..\\..\\ZUVOA02.DAT: invalid file name (status 11): the path "
       "climbs out of its folder with '..'\n"},
      {{"dump", "/etc/passwd"},
       "cambio-files: /etc/passwd: invalid file name (status 11): the path names no drive but "
       "starts at a folder outside the data root\n"},
      {{"stat", kLongest}, "cambio-files: " + kLongest + ": file not found (status 12)\n"},
      {{"stat", kLongest + "T"},
       "cambio-files: " + kLongest +
           "T: the host path is 45 characters long; a record file's "
           "path holds at most 44\n"},
      {{"dump", kAccountFile, "--key", "2"},
       "cambio-files: C:\\DATA\\ZUVOA02.DAT: no key 2: the file has keys 0 to 1\n"},
      {{"save", kAccountFile, (root_.path() / "no-folder" / "out.save").string()},
       "cambio-files: " + (root_.path() / "no-folder" / "out.save").string() +
           ": cannot be written: No such file or directory\n"},
      {{"load", kAccountFile, (root_.path() / "missing.save").string()},
       "cambio-files: " + (root_.path() / "missing.save").string() +
           ": cannot be read: No such file or directory\n"},
  };
  for (const auto& c : kCases) {
    const auto run = run_cambio_files(with_root(c.arguments));
    EXPECT_EQ(run.exit_code, 2) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
  // Checked after the whole loop: a save whose source cannot be opened must not create its target,
  // nor a failed open the file it looked for.
  EXPECT_FALSE(fs::exists(save));
  EXPECT_FALSE(fs::exists(root_.path() / "no-folder"));
  EXPECT_FALSE(fs::exists(root_.path() / "C/DATA/NONE.DAT"));
}

TEST_F(CommandErrorsTest, AMistakenCommandLineExitsWithTwo) {
  const std::vector<std::string> kCases[] = {
      {},
      {"list", kAccountFile},
      {"stat"},
      {"dump", kAccountFile, "--key", "x"},
      {"dump", kAccountFile, "--limit", "-1"},
      {"save", kAccountFile},
      {"verify", kAccountFile, "--hex"},
  };
  for (const auto& arguments : kCases) {
    const auto run = run_cambio_files(with_root(arguments));
    EXPECT_EQ(run.exit_code, 2) << ::testing::PrintToString(arguments);
    // The wording is left open here; only silence is a failure.
    EXPECT_NE(run.err, "") << ::testing::PrintToString(arguments);
  }
  // Runs without --root, to show that asking for help is no error.
  EXPECT_EQ(run_cambio_files({"--help"}).exit_code, 0);
}

}  // namespace
