// Errors of cambio-files: each names the file and the cause in words, exits with 2, and
// leaves nothing behind. A root a restore did not finish is written by no command and read
// with a warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cambio/runtime.h"
#include "tests/apps/fixture_files.hpp"
#include "tests/apps/tool_run.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using cambio::testing::kAccountFile;
using cambio::testing::run_cambio_files;

// Each test drives the cambio-files binary against a temporary data root that SetUp fills with one
// good record file and one plain text file. The tests compare the exit code and stderr with the
// exact text expected, then look at the disk to see that a refused command changed nothing. Record
// files are opened both by this process and by the tool, so the test closes its own before it
// hands over.
class CommandErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before NOTES.TXT is written: an ofstream makes no folders, so C/DATA has to be there
    // by then.
    cambio::testing::make_record_file(kAccountFile, cambio::testing::account_spec(),
                                      cambio::testing::account_records());
    cambio::testing::close_record_files();
    std::ofstream(root_.path() / "C/DATA/NOTES.TXT") << "not a record file\n";
  }
  // Puts the root ahead of the command: {"stat", X} becomes --root DIR stat X. An empty list
  // becomes --root DIR alone, which is how a missing command is tested.
  std::vector<std::string> with_root(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"--root", root_.path().string()});
    return arguments;
  }
  cambio::testing::TempRoot root_;
};

TEST_F(CommandErrorsTest, AFileThatCannotBeOpenedIsNamedWithTheStatusInWords) {
  const std::string save = (root_.path() / "out.save").string();
  // 8 characters of drive and folder, 33 of A and 3 of extension make 44, the longest path taken.
  // It gets as far as "file not found", while one more letter makes 45 and is refused for its
  // length. The count is of the path as typed, not of the temporary root in front of it.
  const std::string kLongest = "C:\\DATA\\" + std::string(33, 'A') + ".DA";  // 44 characters
  // The expected text repeats the file name as it was typed, so c:\data\none.dat stays in lower
  // case. The account file has keys 0 and 1, which makes --key 2 the first one past the end.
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
    // The whole of stderr is compared, so a second line or a different wording fails as well.
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
  // A save whose source is missing must not leave an empty output file, nor may a failed command
  // create the folder or the record file it was asked for.
  EXPECT_FALSE(fs::exists(save));
  EXPECT_FALSE(fs::exists(root_.path() / "no-folder"));
  EXPECT_FALSE(fs::exists(root_.path() / "C/DATA/NONE.DAT"));
}

TEST_F(CommandErrorsTest, AMistakenCommandLineExitsWithTwo) {
  // In turn: no command, an argument list does not take, a missing file, a key that is no number,
  // a negative limit, a save with no destination, and an option verify does not have.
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
    // Only the presence of a message is checked here; its wording is left open.
    EXPECT_NE(run.err, "") << ::testing::PrintToString(arguments);
  }
  EXPECT_EQ(run_cambio_files({"--help"}).exit_code, 0);
}

// A root that holds RESTORE-UNFINISHED: the commands that write into it refuse before they
// touch it, and those that read it say once, on stderr, that it is incomplete.
TEST_F(CommandErrorsTest, ARootARestoreDidNotFinishIsWrittenByNoCommandAndReadWithAWarning) {
  // Saved while the root is still unmarked, so the loads below have a good input and can be
  // refused for the marker alone.
  const std::string save = (root_.path() / "accounts.save").string();
  ASSERT_EQ(run_cambio_files(with_root({"save", kAccountFile, save})).exit_code, 0);
  cambio::testing::TempRoot other;
  rt_set_root(root_.path().c_str());  // the data root this process reads stays the test's
  const fs::path clean = other.path() / "CLEAN";
  const fs::path marked = other.path() / "MARKED";
  fs::create_directories(clean);
  fs::create_directories(marked);
  std::ofstream(marked / "RESTORE-UNFINISHED") << "a restore into this root has not finished\n";
  // The half that the refusal and the warning share. It ends in "; " so that each caller can add
  // its own ending.
  const auto incomplete = [](const fs::path& root) {
    return "the data root " + root.string() +
           " is incomplete: a restore into it did not finish (RESTORE-UNFINISHED is there); ";
  };

  // Into a marked root: load into the data root, a copy into the root it copies to.
  std::ofstream(root_.path() / "RESTORE-UNFINISHED")
      << "a restore into this root has not finished\n";
  // The root named in the message is the one written to: the --root of a load, but the --to-root
  // of a copy. CLEAN holds no account file at this point, yet the copy is expected to complain of
  // the marker, so the destination is checked before the source is looked up.
  const struct {
    std::vector<std::string> arguments;
    fs::path refused_root;
  } kWrites[] = {
      {with_root({"load", kAccountFile, save, "--append"}), root_.path()},
      {with_root({"load", "C:\\DATA\\NEW.DAT", save}), root_.path()},
      {{"--root", clean.string(), "copy", kAccountFile, "--to-root", marked.string()}, marked},
      {{"--root", clean.string(), "copy-root", "--to-root", marked.string()}, marked},
  };
  for (const auto& c : kWrites) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const auto run = run_cambio_files(c.arguments);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "cambio-files: " + incomplete(c.refused_root) +
                           "it is not used until `cambio --root " + c.refused_root.string() +
                           " restore DIR --force` has finished\n");
    EXPECT_EQ(run.out, "");
  }
  fs::remove(root_.path() / "RESTORE-UNFINISHED");
  // An append that got through would have added to the records the fixture made.
  EXPECT_EQ(cambio::testing::read_records(kAccountFile, -1), cambio::testing::account_records());
  EXPECT_FALSE(fs::exists(root_.path() / "C/DATA/NEW.DAT"));
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(marked), fs::directory_iterator()),
            std::vector<fs::path>{marked / "RESTORE-UNFINISHED"})
      << "nothing is copied into the marked root";
  // read_records opened the account file in this process; it is closed again before the tool runs
  // on it.
  cambio::testing::close_record_files();

  // From a marked root: every command that only reads does its work, with one line of warning.
  std::ofstream(root_.path() / "RESTORE-UNFINISHED")
      << "a restore into this root has not finished\n";
  // save and copy belong here because they write outside the marked root: one to a file in the
  // other root, one into CLEAN.
  const std::vector<std::string> kReads[] = {
      {"list"},
      {"stat", kAccountFile},
      {"dump", kAccountFile},
      {"verify", kAccountFile},
      {"save", kAccountFile, (other.path() / "again.save").string()},
      {"copy", kAccountFile, "--to-root", clean.string()},
  };
  for (const auto& arguments : kReads) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const auto run = run_cambio_files(with_root(arguments));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out, "");
    // Equality with a single line also proves that the warning is not repeated.
    EXPECT_EQ(run.err, "cambio-files: warning: " + incomplete(root_.path()) +
                           "what is read there may not be whole until `cambio --root " +
                           root_.path().string() + " restore DIR --force` has finished\n");
  }
  // CLEAN was empty until this copy, as the earlier copies only named it as their source.
  EXPECT_TRUE(fs::exists(clean / "C" / "DATA")) << "the copy from the marked root is made";
}

}  // namespace
