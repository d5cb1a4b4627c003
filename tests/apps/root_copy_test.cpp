// copy and copy-root: a record file in another data root holds what the original holds, byte for
// byte, or the destination is left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "apps/cambio-files/record_file.hpp"
#include "cambio/runtime.h"
#include "tests/apps/fixture_files.hpp"
#include "tests/apps/lmdb_tables.hpp"
#include "tests/apps/tool_run.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using cambio::testing::kAccountFile;
using cambio::testing::TempRoot;
using cambio::testing::ToolRun;

constexpr const char* kVariableFile = "C:\\DATA\\VAR.DAT";
constexpr const char* kEmptyFile = "C:\\DATA\\EMPTY.DAT";

std::vector<std::string> variable_records() {
  // Lengths of 8, 303 and 65535 bytes. The records differ within their first eight bytes, and the
  // second is mostly control bytes, which a copy that treated records as text could alter.
  return {"12345678", std::string(300, '\x01') + "end", "ABCDEFGH" + std::string(65535 - 8, 'z')};
}

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty string and
// no error, so callers must check by other means that it was written.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A source root with three files (the account file, a variable-length one with a record of the
// greatest length, an empty one) and a destination root. The last root made is the run-time's;
// each test sets the one it reads through RECMGR.
class RootCopyTest : public ::testing::Test {
 protected:
  // Also called by hand in the last test, to make the files anew after damage, so it must stay fit
  // to run more than once in a test.
  void SetUp() override {
    // Needed because target_ is constructed last and so is the run-time's root at this point;
    // without it the files would be made in the destination.
    use(source_);
    cambio::testing::make_record_file(kAccountFile, cambio::testing::account_spec(),
                                      cambio::testing::account_records());
    cambio::testing::make_record_file(kVariableFile, cambio::testing::variable_length_spec(),
                                      variable_records());
    cambio::testing::make_record_file(kEmptyFile, cambio::testing::account_spec(), {});
    // Leaves none of the files open here when a test starts the tool on them.
    cambio::testing::close_record_files();
  }
  // Runs before the root members are destroyed, so no record file is still open when its root goes
  // away.
  void TearDown() override { cambio::testing::close_record_files(); }

  // Closes what is open under the old root before switching. Calls that go through the run-time,
  // such as make_record_file and read_records, then work on the given root; runs of the tool name
  // theirs with --root.
  static void use(const TempRoot& root) {
    cambio::testing::close_record_files();
    rt_set_root(root.path().c_str());
  }
  static ToolRun run(const TempRoot& root, std::vector<std::string> arguments) {
    // The root option goes in front of the command. The list is a copy, so the caller's arguments
    // stay as they were.
    arguments.insert(arguments.begin(), {"--root", root.path().string()});
    return cambio::testing::run_cambio_files(arguments);
  }
  // What a file holds, as save writes it: its file specification and every record in insertion
  // order, byte for byte.
  std::string saved(const TempRoot& root, const std::string& file) const {
    // Every call writes the same scratch file, hence --force, and its bytes are read back before
    // the next call can replace them.
    const fs::path out = scratch_.path() / "file.save";
    const ToolRun save = run(root, {"save", "--force", file, out.string()});
    // A failed save could leave the bytes of an earlier call in the file, and two files would then
    // seem equal; the exit code shows that up.
    EXPECT_EQ(save.exit_code, 0) << save.err;
    return read_file(out);
  }
  // The destination's own file at the account file's path: another layout, one record.
  void put_other_file_at_destination() const {
    // Leaves the run-time on the destination root afterwards. The other layout and the single
    // record make it plain whether a later copy replaced this file or left it alone.
    use(target_);
    cambio::testing::make_record_file(kAccountFile, cambio::testing::variable_length_spec(),
                                      {"OLDREC01"});
    cambio::testing::close_record_files();
  }
  std::string target() const { return target_.path().string(); }

  TempRoot scratch_;  // save files, outside both roots
  TempRoot source_;
  TempRoot target_;
};

// Nothing is at the destination yet, so the copies need no --replace. Each is compared with its
// original twice, through save and through stat, and the empty file shows that a specification
// without records is carried over too.
TEST_F(RootCopyTest, ACopyHoldsTheFileSpecificationAndEveryRecordByteForByte) {
  for (const auto& [file, count] :
       {std::pair{kAccountFile, "3 records"}, std::pair{kVariableFile, "3 records"},
        std::pair{kEmptyFile, "0 records"}}) {
    const ToolRun copied = run(source_, {"copy", file, "--to-root", target()});
    EXPECT_EQ(copied.exit_code, 0) << copied.err;
    EXPECT_EQ(copied.out,
              std::string(file) + ": " + count + " copied to " + target() + ", verified\n");
    EXPECT_EQ(copied.err, "");
    EXPECT_EQ(saved(target_, file), saved(source_, file)) << file;
    EXPECT_EQ(run(target_, {"stat", file}).out, run(source_, {"stat", file}).out) << file;
  }
  // read_records goes through the run-time, which still has the source as its root; without this
  // line the check would read the original.
  use(target_);
  // The two EUR records are equal on key 1, and 0003 was inserted before 0002. A copy that
  // inserted the records in key 0 order would give them the other way round.
  EXPECT_EQ(cambio::testing::read_records(kAccountFile, 1),
            (std::vector<std::string>{"0003EUR\\10\x00\xff"s, "0002EUR 10ok", "0001USD 20\n\t"}))
      << "duplicates of key 1 keep their order";
}

TEST_F(RootCopyTest, ACopyThatCannotBeMadeSaysWhyAndLeavesTheDestinationAsItWas) {
  put_other_file_at_destination();
  // Both files are saved before any attempt, so that one comparison after the loop covers all the
  // cases together.
  const std::string before = saved(target_, kAccountFile);
  const std::string source_before = saved(source_, kAccountFile);
  // Only the name is formed; the folder is not made, and the check after the loop shows that the
  // tool does not make it either.
  const std::string missing_root = (scratch_.path() / "no-such-root").string();
  const std::string source = source_.path().string();
  // The cases about the root pass --replace, so a file already being there cannot be what stops
  // them. The last one spells the source root with /. at its end, which shows that the two roots
  // are not compared as mere text.
  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } kCases[] = {
      {{"copy", kAccountFile, "--to-root", target()},
       "cambio-files: C:\\DATA\\ZUVOA02.DAT: is there already in " + target() +
           "; --replace replaces it; nothing copied\n"},
      {{"copy", "C:\\DATA\\NONE.DAT", "--to-root", target()},
       "cambio-files: C:\\DATA\\NONE.DAT: file not found (status 12); nothing copied\n"},
      {{"copy", "C:\\..\\ZUVOA02.DAT", "--to-root", target()},
       "cambio-files: C:\\..\\ZUVOA02.DAT: invalid file name (status 11): the path climbs out of "
       "its folder with '..'; nothing copied\n"},
      {{"copy", kAccountFile, "--to-root", missing_root, "--replace"},
       "cambio-files: " + missing_root +
           ": no such data root: it is not a folder (make it, and write its recmgr.toml first "
           "when its files are to be on a server); nothing copied\n"},
      {{"copy", kAccountFile, "--to-root", source, "--replace"},
       "cambio-files: " + source +
           ": is the data root copied from; give another; nothing copied\n"},
      {{"copy-root", "--to-root", source + "/.", "--replace"},
       "cambio-files: " + source +
           "/.: is the data root copied from; give another; nothing copied\n"},
  };
  for (const auto& c : kCases) {
    const ToolRun copied = run(source_, c.arguments);
    EXPECT_EQ(copied.exit_code, 2) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(copied.err, c.err);
    EXPECT_EQ(copied.out, "");
  }
  EXPECT_EQ(saved(target_, kAccountFile), before);
  // The list must still show the one file put there, so no attempt added a record file beside it.
  EXPECT_EQ(run(target_, {"list"}).out, "C:\\DATA\\ZUVOA02.DAT  1 record\n");
  EXPECT_FALSE(fs::exists(missing_root));
  EXPECT_EQ(saved(source_, kAccountFile), source_before) << "the source is never written";
}

// First the refusal while this test holds the destination file open, then the same command once
// the file is free, so the open file is the only difference between the two runs.
TEST_F(RootCopyTest, ReplaceMakesTheFileAnewButNotWhileItIsOpenElsewhere) {
  put_other_file_at_destination();
  const std::string before = saved(target_, kAccountFile);
  {
    use(target_);
    // Lives only to the end of this block, which has to close before the copy that is meant to
    // succeed.
    cambio::files::RecordFile held(kAccountFile);
    // Stops the test if the file could not be opened, since the run below would then prove nothing
    // about an open file.
    ASSERT_EQ(held.open(RECMGR_MODE_NORMAL), RECMGR_STATUS_OK);
    const ToolRun refused =
        run(source_, {"copy", kAccountFile, "--to-root", target(), "--replace"});
    EXPECT_EQ(refused.exit_code, 2);
    // Only the end of the message is fixed here; the reason given before it is left open.
    EXPECT_TRUE(refused.err.ends_with("; nothing copied\n")) << refused.err;
    EXPECT_EQ(refused.out, "");
  }
  EXPECT_EQ(saved(target_, kAccountFile), before);
  EXPECT_EQ(run(target_, {"list"}).out, "C:\\DATA\\ZUVOA02.DAT  1 record\n")
      << "nothing of the refused copy is left beside the file";

  const ToolRun replaced = run(source_, {"copy", kAccountFile, "--to-root", target(), "--replace"});
  EXPECT_EQ(replaced.exit_code, 0) << replaced.err;
  EXPECT_EQ(saved(target_, kAccountFile), saved(source_, kAccountFile));
  // Where no file is, --replace copies as without it.
  EXPECT_EQ(run(source_, {"copy", kEmptyFile, "--to-root", target(), "--replace"}).exit_code, 0);
  // VAR.DAT is absent because this test copies only the other two files.
  EXPECT_EQ(run(target_, {"list"}).out,
            "C:\\DATA\\EMPTY.DAT    0 records\n"
            "C:\\DATA\\ZUVOA02.DAT  3 records\n");
}

// Run first without --replace, where one of three files is in the way, then with it. A file that
// cannot be copied makes the exit code 2 although the others were copied and stay.
TEST_F(RootCopyTest, CopyRootCopiesEveryFileAndNamesThoseItCannot) {
  put_other_file_at_destination();
  const std::string before = saved(target_, kAccountFile);
  const ToolRun partly = run(source_, {"copy-root", "--to-root", target()});
  EXPECT_EQ(partly.exit_code, 2);
  EXPECT_EQ(partly.out, "C:\\DATA\\EMPTY.DAT: 0 records copied to " + target() +
                            ", verified\n"
                            "C:\\DATA\\VAR.DAT: 3 records copied to " +
                            target() + ", verified\n");
  // Progress and errors go to the error stream and finished copies to the output, so a caller can
  // read the results alone. The closing line repeats the names that failed.
  EXPECT_EQ(partly.err,
            "copying 1 of 3: C:\\DATA\\EMPTY.DAT\n"
            "copying 2 of 3: C:\\DATA\\VAR.DAT\n"
            "copying 3 of 3: C:\\DATA\\ZUVOA02.DAT\n"
            "cambio-files: C:\\DATA\\ZUVOA02.DAT: is there already in " +
                target() +
                "; --replace replaces it; nothing copied\n"
                "cambio-files: 1 of 3 record files not copied: C:\\DATA\\ZUVOA02.DAT\n");
  EXPECT_EQ(saved(target_, kAccountFile), before);

  // By now all three files exist at the destination, two from the first run, so --replace has to
  // work for each of them.
  const ToolRun whole = run(source_, {"copy-root", "--to-root", target(), "--replace"});
  EXPECT_EQ(whole.exit_code, 0) << whole.err;
  EXPECT_TRUE(whole.out.ends_with("3 record files copied from " + source_.path().string() + " to " +
                                  target() + ", each verified\n"))
      << whole.out;
  for (const char* file : {kAccountFile, kVariableFile, kEmptyFile})
    EXPECT_EQ(saved(target_, file), saved(source_, file)) << file;
  EXPECT_EQ(run(target_, {"list"}).out, run(source_, {"list"}).out);
}

// A source whose key 0 disagrees with its records (edited behind the record manager's back) makes
// no copy: the walk in insertion order, or the check of the copy against the original on key 0,
// finds it, and nothing is left below the destination root.
TEST_F(RootCopyTest, AFileWhoseKeyDisagreesIsNotCopiedAndLeavesNothing) {
  // The damage is done straight in an LMDB file, while a root with a recmgr.toml may keep its
  // records elsewhere.
  if (fs::exists(source_.path() / "recmgr.toml")) GTEST_SKIP() << "edits LMDB files";
  // Each edit changes key 0 alone and leaves the records as they are. The first takes out the
  // entry of 0003, so the walk finds 2 records where 3 are counted; the second adds an entry under
  // 0009, a value no record has.
  const struct {
    const char* damage;
    std::function<void(MDB_txn*, MDB_dbi)> edit;
    std::string err;
  } kCases[] = {
      {"key 0 misses the first record inserted",
       [](MDB_txn* txn, MDB_dbi table) {
         cambio::testing::delete_entry(txn, table, cambio::testing::key_entry("0003", 1));
       },
       "cambio-files: C:\\DATA\\ZUVOA02.DAT: the walk (insertion order) gave 2 records but Stat "
       "counts 3: the file changed meanwhile or a key table disagrees (see verify); nothing "
       "copied\n"},
      {"key 0 shows a record twice",
       [](MDB_txn* txn, MDB_dbi table) {
         cambio::testing::put_entry(txn, table, cambio::testing::key_entry("0009", 2), "");
       },
       "the copy does not match the original: key 0 gives 3 records"},
  };
  for (const auto& c : kCases) {
    // GoogleTest has already run this once; calling it again clears the damage of the case before,
    // so each case starts from a whole file.
    SetUp();  // the account file made anew
    // The host path C:\DATA\ZUVOA02.DAT lies at C/DATA/ZUVOA02.DAT below the root. SetUp has
    // closed the file, so it is not open here during the edit.
    cambio::testing::edit_table(source_.path() / "C/DATA/ZUVOA02.DAT", "key0", c.edit);
    const ToolRun copied = run(source_, {"copy", kAccountFile, "--to-root", target()});
    EXPECT_EQ(copied.exit_code, 2) << c.damage;
    // Searched for as a part, since the second case gives only a piece of the message.
    EXPECT_NE(copied.err.find(c.err), std::string::npos) << c.damage << ": " << copied.err;
    EXPECT_TRUE(copied.err.ends_with("; nothing copied\n")) << copied.err;
    // The destination starts empty, so even the folder C must be absent: a refused copy leaves
    // neither a file nor the folders made for it.
    EXPECT_FALSE(fs::exists(target_.path() / "C")) << c.damage;
  }
}

}  // namespace
