// verify: a clean file passes; a key table damaged behind the record manager's back is found,
// each disagreement named with its key and the record position.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/apps/fixture_files.hpp"
#include "tests/apps/lmdb_tables.hpp"
#include "tests/apps/tool_run.hpp"
#include "tests/support/temp_root.hpp"

namespace {

using cambio::testing::delete_entry;
using cambio::testing::kAccountFile;
using cambio::testing::key_entry;
using cambio::testing::put_entry;
using cambio::testing::run_cambio_files;

// The account file's records by position (record id, in insertion order): 1 holds account
// 0003 and key 1 value EU10, 2 holds 0001 and US20, 3 holds 0002 and EU10.
class VerifyTest : public ::testing::Test {
 protected:
  // The files are closed in this process before the tool or a direct table edit opens them. The
  // damage cases also call this by hand, so it has to work more than once within one test.
  void SetUp() override {
    cambio::testing::make_record_file(kAccountFile, cambio::testing::account_spec(),
                                      cambio::testing::account_records());
    cambio::testing::close_record_files();
  }
  cambio::testing::ToolRun verify(const std::string& file = kAccountFile) const {
    return run_cambio_files({"--root", root_.path().string(), "verify", file});
  }
  // Writes to the LMDB table itself, so a record and its key entries can be put out of step. The
  // path is C:\DATA\ZUVOA02.DAT as it lies under the root.
  void damage(const std::string& table, const std::function<void(MDB_txn*, MDB_dbi)>& edit) {
    cambio::testing::edit_table(root_.path() / "C/DATA/ZUVOA02.DAT", table, edit);
  }
  cambio::testing::TempRoot root_;
};

// A file without records still has both of its keys checked, hence "0 records, 2 keys agree".
TEST_F(VerifyTest, ACleanFilePasses) {
  cambio::testing::make_record_file("C:\\DATA\\EMPTY.DAT", cambio::testing::account_spec(), {});
  cambio::testing::close_record_files();
  const auto clean = verify();
  EXPECT_EQ(clean.exit_code, 0) << clean.out << clean.err;
  EXPECT_EQ(clean.out, "C:\\DATA\\ZUVOA02.DAT: clean: 3 records, 2 keys agree\n");
  const auto empty = verify("C:\\DATA\\EMPTY.DAT");
  EXPECT_EQ(empty.exit_code, 0) << empty.out << empty.err;
  EXPECT_EQ(empty.out, "C:\\DATA\\EMPTY.DAT: clean: 0 records, 2 keys agree\n");
}

// With the US20 entry gone, key 1 leads only to positions 1 and 3, so the walk gives 2 while Stat
// still counts 3. The missing entry shows up twice, once as a count and once as a position, which
// makes 2 disagreements.
TEST_F(VerifyTest, AKeyTableThatMissesARecordIsReportedWithTheRecordItMisses) {
  damage("key1",
         [](MDB_txn* txn, MDB_dbi table) { delete_entry(txn, table, key_entry("US20", 2)); });
  const auto run = verify();
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(run.out,
            "C:\\DATA\\ZUVOA02.DAT: key 1: the walk gives 2 records; Stat counts 3\n"
            "C:\\DATA\\ZUVOA02.DAT: key 1: misses the record at position 2, seen in insertion "
            "order and on key 0\n"
            "C:\\DATA\\ZUVOA02.DAT: 2 disagreements\n");
}

// For the second entry on key 0, the walk meets 0001 at position 2, 0001 at position 3, 0002 at
// position 3 and 0003 at position 1: four steps for three records, with position 3 met twice. For
// the absent record, 0000 sorts before the real keys, so the walk fails at its first step and
// gives 0 records.
TEST_F(VerifyTest, AKeyEntryThatDisagreesWithItsRecordIsReported) {
  const struct {
    const char* what;
    const char* table;
    std::function<void(MDB_txn*, MDB_dbi)> edit;
    // Texts that must appear in the output after the file's name; further lines may stand beside
    // them.
    std::vector<std::string> findings;
  } kCases[] = {
      {"a key value the record does not hold",
       "key1",
       [](MDB_txn* txn, MDB_dbi table) {
         // One entry goes and one comes, so the count stays at 3 and only the key value disagrees.
         delete_entry(txn, table, key_entry("EU10", 3));
         put_entry(txn, table, key_entry("ZZ99", 3), "");
       },
       {"key 1: the record at position 3 comes with the key value \"ZZ99\" but holds \"EU10\""}},
      {"a second entry for a record on a unique key",
       "key0",
       [](MDB_txn* txn, MDB_dbi table) { put_entry(txn, table, key_entry("0001", 3), ""); },
       {"key 0: the record at position 3 comes with the key value \"0001\" but holds \"0002\"",
        "key 0: the record at position 3 repeats the unique key value \"0001\" of the record at "
        "position 2",
        "key 0: the walk gives 4 records; Stat counts 3",
        "key 0: the record at position 3 comes more than once"}},
      {"an entry for a record that is not there",
       "key0",
       [](MDB_txn* txn, MDB_dbi table) { put_entry(txn, table, key_entry("0000", 9), ""); },
       {"key 0: the walk stops after 0 records:", "key 0: the walk gives 0 records"}},
      {"a record that no key holds",
       "records",
       [](MDB_txn* txn, MDB_dbi table) {
         // Goes into the records table alone: Stat then counts 4, while both key walks still give
         // 3.
         std::string record(8, '\0');  // version 0, then the bytes
         record += "0004CHF 40..";
         put_entry(txn, table, key_entry("", 7), record);
       },
       {"key 0: the walk gives 3 records; Stat counts 4",
        "key 1: the walk gives 3 records; Stat counts 4",
        "key 0: misses the record at position 7, seen in insertion order",
        "key 1: misses the record at position 7, seen in insertion order"}},
  };
  for (const auto& c : kCases) {
    SetUp();  // a fresh account file for each damage
    damage(c.table, c.edit);
    const auto run = verify();
    // An EXPECT, so that one failing case does not keep the later ones from running.
    EXPECT_EQ(run.exit_code, 1) << c.what << "\n" << run.out << run.err;
    for (const std::string& finding : c.findings)
      EXPECT_PRED_FORMAT2(::testing::IsSubstring, "C:\\DATA\\ZUVOA02.DAT: " + finding, run.out)
          << c.what;
  }
}

}  // namespace
