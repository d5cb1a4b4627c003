// save and load: a copy between data roots keeps every record byte for byte, and a load that
// cannot complete leaves the target as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "apps/cambio-files/commands.hpp"
#include "apps/cambio-files/failure.hpp"
#include "apps/cambio-files/file_specification.hpp"
#include "apps/cambio-files/save_file.hpp"
#include "cambio/runtime.h"
#include "tests/apps/fixture_files.hpp"
#include "tests/apps/lmdb_tables.hpp"
#include "tests/apps/tool_run.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using cambio::testing::kAccountFile;
using cambio::testing::read_records;
using cambio::testing::run_cambio_files;

// The source has no folder COPY, so a load to this name has to make folders C and COPY in the
// target, and a failed load has to take them away again.
constexpr const char* kCopy = "C:\\COPY\\ZUVOA02.DAT";

// Binary mode matters because save files hold raw record bytes. A file that cannot be opened reads
// as an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// stat's report without its first line, which names the file.
std::string after_first_line(const std::string& text) { return text.substr(text.find('\n') + 1); }

// An existing file is cut to nothing first, so a shorter text leaves no tail of a longer one. The
// stream is closed at the end of the statement, so the file is complete before the tool is run on
// it.
void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A save file of the account file's layout, made by hand.
void write_save(const std::string& path, const std::vector<std::string>& records) {
  const cambio::files::ParsedSpec parsed =
      cambio::files::parse_file_spec(cambio::testing::account_spec());
  // A failed ASSERT ends only this helper, not the test that called it, and the save file is then
  // not written.
  ASSERT_TRUE(parsed.spec) << parsed.refusal;
  std::ostringstream bytes;
  cambio::files::SaveWriter writer(bytes, *parsed.spec);
  for (const std::string& record : records) writer.add(record);
  // This has to follow the last add and come before the bytes are taken: a save file without its
  // end mark is refused as truncated.
  writer.finish();
  write_file(path, bytes.str());
}

// Two data roots: the source, with the account file, and the target. The last root made is the
// run-time's; each test sets the one it reads through RECMGR.
class SaveLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // target_ is constructed after source_, so without this call the account file would be made in
    // the target.
    use(source_);
    cambio::testing::make_record_file(kAccountFile, cambio::testing::account_spec(),
                                      cambio::testing::account_records());
    cambio::testing::close_record_files();
    save_ = (source_.path() / "account.save").string();
  }
  void TearDown() override { cambio::testing::close_record_files(); }

  // Files are closed before the root changes, so that no file of the old root stays open under the
  // new one.
  static void use(const cambio::testing::TempRoot& root) {
    cambio::testing::close_record_files();
    rt_set_root(root.path().c_str());
  }
  static cambio::testing::ToolRun run(const cambio::testing::TempRoot& root,
                                      std::vector<std::string> arguments) {
    // The root goes in front of the command and is always given, so the tool does not depend on
    // the root last chosen with use.
    arguments.insert(arguments.begin(), {"--root", root.path().string()});
    return run_cambio_files(arguments);
  }
  // Nothing of the copy is below the target root: no data file, no lock files, no folder.
  void expect_no_copy() const { EXPECT_FALSE(fs::exists(target_.path() / "C")); }

  cambio::testing::TempRoot source_;
  cambio::testing::TempRoot target_;
  std::string save_;
};

TEST_F(SaveLoadTest, ACopyInAnotherRootHoldsEveryRecordByteForByte) {
  auto saved = run(source_, {"save", kAccountFile, save_});
  ASSERT_EQ(saved.exit_code, 0) << saved.err;
  EXPECT_EQ(saved.out, "C:\\DATA\\ZUVOA02.DAT: 3 records saved to " + save_ + "\n");
  // The target has no such file, so load has to create it from the file specification that the
  // save file carries.
  const auto loaded = run(target_, {"load", kCopy, save_});
  ASSERT_EQ(loaded.exit_code, 0) << loaded.err;
  EXPECT_EQ(loaded.out, "C:\\COPY\\ZUVOA02.DAT: 3 records loaded from " + save_ +
                            " into the file it created\n");

  use(target_);
  // Reading with -1 gives the records in the order of their insertion, and reading with 1 gives
  // them by key 1.
  EXPECT_EQ(read_records(kCopy, -1), cambio::testing::account_records());
  // The s suffix is needed because the first record holds a NUL byte. As a plain literal it would
  // end there, after 10 of its 12 bytes.
  EXPECT_EQ(read_records(kCopy, 1),
            (std::vector<std::string>{"0003EUR\\10\x00\xff"s, "0002EUR 10ok", "0001USD 20\n\t"}))
      << "duplicates of key 1 keep their order";
  // The copy's own save file is the original's, file specification included.
  const std::string again = (target_.path() / "again.save").string();
  ASSERT_EQ(run(target_, {"save", kCopy, again}).exit_code, 0);
  // The two files have different names, so equal save files also show that a save does not hold
  // the name of the file it came from.
  EXPECT_EQ(read_file(again), read_file(save_));
  EXPECT_EQ(after_first_line(run(target_, {"stat", kCopy}).out),
            after_first_line(run(source_, {"stat", kAccountFile}).out));
}

TEST_F(SaveLoadTest, VariableLengthRecordsAndAnEmptyFileKeepTheirLengths) {
  // The lengths are 8, 303 and 65535 bytes.
  const std::vector<std::string> records{"12345678", std::string(300, '\x01') + "end",
                                         "ABCDEFGH" + std::string(65535 - 8, 'z')};
  cambio::testing::make_record_file("C:\\DATA\\VAR.DAT", cambio::testing::variable_length_spec(),
                                    records);
  cambio::testing::make_record_file("C:\\DATA\\EMPTY.DAT", cambio::testing::account_spec(), {});
  cambio::testing::close_record_files();
  for (const char* file : {"C:\\DATA\\VAR.DAT", "C:\\DATA\\EMPTY.DAT"}) {
    // Both rounds write to the same save file, so the second needs --force.
    ASSERT_EQ(run(source_, {"save", "--force", file, save_}).exit_code, 0) << file;
    const auto loaded = run(target_, {"load", file, save_});
    ASSERT_EQ(loaded.exit_code, 0) << loaded.err;
  }
  use(target_);
  EXPECT_EQ(read_records("C:\\DATA\\VAR.DAT", -1), records);
  EXPECT_TRUE(read_records("C:\\DATA\\EMPTY.DAT", 0).empty());
  // The file has the same name in both roots, so here the reports are compared whole, first line
  // included.
  EXPECT_EQ(run(target_, {"stat", "C:\\DATA\\VAR.DAT"}).out,
            run(source_, {"stat", "C:\\DATA\\VAR.DAT"}).out);
}

TEST_F(SaveLoadTest, ADamagedOrTruncatedSaveFileIsRefusedBeforeAnythingIsCreated) {
  ASSERT_EQ(run(source_, {"save", kAccountFile, save_}).exit_code, 0);
  const std::string good = read_file(save_);
  // The header is 12 bytes, with the low byte of the version at offset 8 and that of the
  // specification's length at 10. The specification takes 64 bytes and so ends at 76.
  const std::size_t spec_end = 12 + cambio::testing::account_spec().size();
  // Each record is stored as a 4-byte length and its 12 bytes, so the first record's bytes run
  // from 80 to 92.
  const std::size_t first_record = spec_end + 4;  // its bytes, after its length
  // Three records of 16 bytes end at 124, where the last 16 bytes begin: the end mark and the
  // checksum. The whole file is 140 bytes.
  const std::size_t trailer = good.size() - 16;
  const struct {
    const char* what;
    // The text is taken by value, so each case damages its own copy of the good file. The changed
    // record byte turns account 0003 into 0009, which is still a sound record, so only the
    // checksum can tell. A first length of 13 instead of 12 is caught earlier, against the record
    // length in the specification.
    std::function<std::string(std::string)> damage;
    // Only a part of the message is given; the check below puts the tool's name and the path of
    // the bad file in front of it.
    std::string reason;
  } kCases[] = {
      {"empty", [](std::string) { return ""s; }, "not a save file of cambio-files"},
      {"cut in the mark", [](std::string s) { return s.substr(0, 5); }, "not a save file"},
      {"another mark", [](std::string s) { return s.replace(0, 1, "X"); }, "not a save file"},
      {"cut in the header", [](std::string s) { return s.substr(0, 10); },
       "truncated: it ends inside its header"},
      {"another version", [](std::string s) { return s.replace(8, 1, "\x02"); },
       "a save file of format version 2; this cambio-files reads version 1"},
      {"cut in the file specification", [](std::string s) { return s.substr(0, 30); },
       "truncated: it ends inside the file specification"},
      {"a specification length that is not its keys'",
       [](std::string s) { return s.replace(10, 1, "\x50"); },
       "damaged: its file specification is 80 bytes long, but its keys take 64"},
      {"cut after the file specification", [=](std::string s) { return s.substr(0, spec_end); },
       "truncated: it ends after 0 records, without its end mark"},
      {"cut in a record length", [=](std::string s) { return s.substr(0, spec_end + 2); },
       "truncated: it ends inside the length of record 1"},
      {"cut in a record", [=](std::string s) { return s.substr(0, first_record + 5); },
       "truncated: it ends inside record 1"},
      {"cut after a record", [=](std::string s) { return s.substr(0, first_record + 12); },
       "truncated: it ends after 1 record, without its end mark"},
      {"cut in the trailer", [=](std::string s) { return s.substr(0, trailer + 6); },
       "truncated: it ends inside the end mark"},
      {"cut before the checksum", [](std::string s) { return s.substr(0, s.size() - 1); },
       "truncated: it ends inside the checksum"},
      {"a changed record byte", [=](std::string s) { return s.replace(first_record + 3, 1, "9"); },
       "damaged: its checksum does not match"},
      {"a record length the file does not keep",
       [=](std::string s) { return s.replace(spec_end, 1, "\x0d"); },
       "damaged: record 1 is 13 bytes long; the file keeps 12-byte records"},
      {"bytes after the end", [](std::string s) { return s + "x"; },
       "damaged: bytes follow its end mark"},
  };
  const std::string bad = (source_.path() / "bad.save").string();
  // A load that wrongly created the file would also disturb the cases after it, so the target is
  // checked after every case and not once at the end.
  for (const auto& c : kCases) {
    write_file(bad, c.damage(good));
    const auto loaded = run(target_, {"load", kCopy, bad});
    EXPECT_EQ(loaded.exit_code, 2) << c.what;
    EXPECT_PRED_FORMAT2(::testing::IsSubstring, "cambio-files: " + bad + ": " + c.reason,
                        loaded.err)
        << c.what;
    expect_no_copy();
  }
}

TEST_F(SaveLoadTest, AFileWithRecordsIsOnlyAddedToWithAppendAndThenAllOrNothing) {
  ASSERT_EQ(run(source_, {"save", kAccountFile, save_}).exit_code, 0);
  // The save is loaded back into the very file it came from, which still holds its three records.
  const auto refused = run(source_, {"load", kAccountFile, save_});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_EQ(refused.err,
            "cambio-files: C:\\DATA\\ZUVOA02.DAT: holds 3 records already (--append adds to "
            "them); nothing loaded\n");
  // The second record repeats an account the file holds: the first, inserted already, is
  // undone with it.
  write_save(save_, {"0008GBP 30..", "0001USD 20.."});
  // The first record, account 0008, is new and goes in. The second repeats account 0001 and fails,
  // and then 0008 must be gone too, as the read below shows.
  const auto duplicate = run(source_, {"load", kAccountFile, save_, "--append"});
  EXPECT_EQ(duplicate.exit_code, 2);
  EXPECT_EQ(duplicate.err, "cambio-files: C:\\DATA\\ZUVOA02.DAT: record 2 of " + save_ +
                               ": duplicate key (status 5); nothing loaded\n");
  EXPECT_EQ(read_records(kAccountFile, -1), cambio::testing::account_records());

  const std::string more = (source_.path() / "more.save").string();
  write_save(more, {"0009GBP 30.."});
  const auto appended = run(source_, {"load", kAccountFile, more, "--append"});
  EXPECT_EQ(appended.exit_code, 0) << appended.err;
  // The added record comes last in insertion order, and account 0008 of the failed load must not
  // show up between the old records and this one.
  auto expected = cambio::testing::account_records();
  expected.push_back("0009GBP 30..");
  EXPECT_EQ(read_records(kAccountFile, -1), expected);

  // A file of another layout takes no records, even when it is empty.
  cambio::testing::make_record_file("C:\\DATA\\OTHER.DAT", cambio::testing::variable_length_spec(),
                                    {});
  cambio::testing::close_record_files();
  // The file is empty, so --append is not needed, and the refusal comes from the different
  // specification alone.
  const auto other = run(source_, {"load", "C:\\DATA\\OTHER.DAT", more});
  EXPECT_EQ(other.exit_code, 2);
  EXPECT_PRED_FORMAT2(::testing::IsSubstring,
                      "OTHER.DAT: its file specification differs from the one saved in", other.err);
}

TEST_F(SaveLoadTest, ARecordThatCannotBeInsertedIsReportedAndTheNewFileIsRemoved) {
  // The third record repeats the unique account of the first.
  write_save(save_, {"0001EUR 10..", "0002EUR 10..", "0001USD 20.."});

  // The name asks for two new folders below the drive. expect_no_copy looks for the drive's own
  // folder, so the whole chain has to be removed and not just the data file.
  const auto loaded = run(target_, {"load", "C:\\NEW\\DEEP\\ZUVOA02.DAT", save_});
  EXPECT_EQ(loaded.exit_code, 2);
  EXPECT_EQ(loaded.err, "cambio-files: C:\\NEW\\DEEP\\ZUVOA02.DAT: record 3 of " + save_ +
                            ": duplicate key (status 5); nothing loaded\n");
  expect_no_copy();
}

TEST_F(SaveLoadTest, ALoadIntoANewFileCommitsInBatchesAndStillLeavesNothingWhenOneFails) {
  // run_load is called in this process without --root, so it works on the run-time's root, which
  // has to be the target.
  use(target_);
  // With a commit after every record, the first two are already committed when the third fails.
  // Undoing a transaction would not take them back, so the new file itself has to go.
  cambio::files::LoadOptions options{kCopy, save_, false, 1};  // a commit after every record
  write_save(save_, {"0001EUR 10..", "0002EUR 10..", "0001USD 20.."});
  std::ostringstream out;
  try {
    // Called directly, a failed load throws instead of giving an exit code, and the message comes
    // without the tool's name and line end.
    cambio::files::run_load(options, out);
    ADD_FAILURE() << "the third record repeats the first's account";
  } catch (const cambio::files::Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), "C:\\COPY\\ZUVOA02.DAT: record 3 of " + save_ +
                                               ": duplicate key (status 5); nothing loaded");
  }
  expect_no_copy();

  const std::vector<std::string> records{"0001EUR 10..", "0002EUR 10..", "0003USD 20.."};
  write_save(save_, records);
  // The options name the save file by its path, so the same options now load the sound records
  // written over it. The failed load must not stand in the way.
  EXPECT_EQ(cambio::files::run_load(options, out), 0);
  EXPECT_EQ(read_records(kCopy, -1), records);
}

// A load into a new file that is killed half-way leaves nothing where the file belongs: the
// file is built beside its place and put there only whole.
TEST_F(SaveLoadTest, ALoadKilledHalfWayLeavesNoFileInItsPlace) {
  std::vector<std::string> records;
  const std::string digits = "0123456789ABCDEFGHIJ";
  // 8000 is 20 times 20 times 20, so the account numbers need only three of their four digits and
  // none repeats.
  for (std::size_t n = 0; n < 8000; ++n) {
    std::string key;
    // The number is written in base 20, lowest digit first. For n = 21 the digits are 1, 1, 0, 0,
    // which gives 1100; for n = 7999 the key is JJJ0.
    for (std::size_t m = n, i = 0; i < 4; ++i, m /= digits.size()) key += digits[m % digits.size()];
    records.push_back(key + "EUR 10..");
  }
  write_save(save_, records);
  const fs::path place = target_.path() / "C" / "COPY" / "ZUVOA02.DAT";
  // SetUp closed the account file and nothing was opened since, so the child does not inherit an
  // open data file.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, so it runs neither the rest of the test nor the destructors of
  // the fixture, which belong to the parent.
  if (child == 0) {
    rt_set_root(target_.path().c_str());
    std::ostringstream out;
    cambio::files::LoadOptions options{kCopy, save_, false, 1};  // a commit after every record
    // An exception must not leave this block, or the child would carry on inside the test
    // framework as a second copy of the test run.
    try {
      cambio::files::run_load(options, out);
    } catch (...) {
    }
    ::_exit(0);
  }
  // Killed once the load has committed some records.
  bool loading = false;
  // At most 20000 waits of one millisecond or more, so the test gives up after some 20 seconds at
  // the earliest.
  for (int wait = 0; wait < 20000 && !loading; ++wait) {
    // The folder does not exist until the load makes it. With the error code a missing folder
    // gives an empty walk instead of an exception.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(target_.path() / "C" / "COPY", error)) {
      // The file being built has a name that starts with ~LOAD. Names with a hyphen are passed
      // over, as LMDB's lock file ends in -lock. The records come to 96,000 bytes, so the file
      // passes 65,536 before it holds them all.
      if (entry.path().filename().string().rfind("~LOAD", 0) == 0 &&
          entry.path().filename().string().find('-') == std::string::npos &&
          fs::file_size(entry.path(), error) > 64 * 1024) {
        loading = true;
      }
    }
    if (!loading) ::usleep(1000);
  }
  ::kill(child, SIGKILL);
  // Waiting for the child makes sure that it is gone before the target is looked at.
  int status = 0;
  ::waitpid(child, &status, 0);
  // This is checked only after the child was killed and waited for, so a failure here does not
  // leave it running.
  ASSERT_TRUE(loading) << "the load did not get under way";
  EXPECT_FALSE(fs::exists(place)) << "no part of the load where the file belongs";

  // The next load builds the file whole.
  const auto loaded = run(target_, {"load", kCopy, save_});
  ASSERT_EQ(loaded.exit_code, 0) << loaded.err;
  use(target_);
  EXPECT_EQ(read_records(kCopy, -1).size(), records.size());
}

// A save never writes over a file that is there, unless told to.
TEST_F(SaveLoadTest, ASaveRefusesAFileThatIsThereUnlessForced) {
  write_file(save_, "the operator's own file\n");
  const auto refused = run(source_, {"save", kAccountFile, save_});
  EXPECT_EQ(refused.exit_code, 2);
  // Exit code 2 alone would not tell this refusal from another, so the reason is looked for as
  // well.
  EXPECT_NE(refused.err.find("is there already; --force replaces it"), std::string::npos)
      << refused.err;
  EXPECT_EQ(read_file(save_), "the operator's own file\n");
  EXPECT_EQ(run(source_, {"save", "--force", kAccountFile, save_}).exit_code, 0);
  EXPECT_NE(read_file(save_), "the operator's own file\n");
}

TEST_F(SaveLoadTest, ASaveThatCannotReachEveryRecordKeepsNoSaveFile) {
  // Key 0 loses the first record inserted (account 0003, position 1), where the walk in
  // insertion order starts; walked by key 0, the copy would lack it too.
  cambio::testing::edit_table(
      source_.path() / "C/DATA/ZUVOA02.DAT", "key0", [](MDB_txn* txn, MDB_dbi table) {
        // Only the entry in the key table is deleted and the record itself stays, so Stat still
        // counts 3 while both walks find 2.
        cambio::testing::delete_entry(txn, table, cambio::testing::key_entry("0003", 1));
      });
  // The name of the order is also the text expected in the message.
  for (const char* order : {"insertion order", "key 0"}) {
    std::vector<std::string> arguments{"save", kAccountFile, save_};
    if (std::string(order) == "key 0") arguments.push_back("--by-key");
    const auto saved = run(source_, arguments);
    EXPECT_EQ(saved.exit_code, 2) << order;
    EXPECT_EQ(saved.err, "cambio-files: C:\\DATA\\ZUVOA02.DAT: the walk (" + std::string(order) +
                             ") gave 2 records but Stat counts 3: the file changed meanwhile or "
                             "a key table disagrees (see verify); nothing saved\n");
    // Nothing else in this test writes save_, so if the file is there the failed save left it.
    EXPECT_FALSE(fs::exists(save_));
    // A leftover under a temporary name would be a kept save file too.
    for (const auto& entry : fs::directory_iterator(source_.path()))
      EXPECT_EQ(entry.path().filename().string().find(".partial-"), std::string::npos);
  }
}

}  // namespace
