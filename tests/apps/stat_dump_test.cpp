// stat and dump, run as the operator runs them, on the account file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/apps/fixture_files.hpp"
#include "tests/apps/tool_run.hpp"
#include "tests/support/temp_root.hpp"

namespace {

using cambio::testing::kAccountFile;
using cambio::testing::run_cambio_files;

// SetUp makes the account file through the run-time and closes it, so that the tool finds it
// complete. Each test then runs the tool on it and compares the whole printed text, so a change of
// spacing or wording fails as well.
class StatDumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No root is set here: making root_ has already made it the run-time's.
    cambio::testing::make_record_file(kAccountFile, cambio::testing::account_spec(),
                                      cambio::testing::account_records());
    cambio::testing::close_record_files();
  }
  std::vector<std::string> with_root(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"--root", root_.path().string()});
    return arguments;
  }
  cambio::testing::TempRoot root_;
};

TEST_F(StatDumpTest, StatDescribesTheFileAndEveryKeySegmentInWords) {
  const auto run = run_cambio_files(with_root({"stat", kAccountFile}));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Key 1 is 4 bytes long because its two segments take 2 each. Flags 19 are 3 plus 16 for
  // segmented, which marks a segment that another one follows; the last segment therefore has only
  // 3.
  EXPECT_EQ(run.out,
            "file           C:\\DATA\\ZUVOA02.DAT\n"
            "record length  12\n"
            "page size      4096\n"
            "file flags     0 (none)\n"
            "records        3\n"
            "keys           2\n"
            "key 0: 4 bytes, unique, not modifiable, 1 segment\n"
            "  segment 1: position 1, length 4, flags 0 (none)\n"
            "key 1: 4 bytes, duplicates, modifiable, 2 segments\n"
            "  segment 1: position 5, length 2, flags 19 (duplicates, modifiable, segmented)\n"
            "  segment 2: position 9, length 2, flags 3 (duplicates, modifiable)\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(StatDumpTest, DumpShowsTheRecordsInKeyOrderWithTheirBytesEscaped) {
  // The dump doubles a backslash from the record, so it cannot be mistaken for the start of an
  // escape. The hex view needs no escapes and shows a dot for the NUL and the 0xFF.
  const std::string r1 = "0003EUR\\\\10\\x00\\xff\n";  // backslash, NUL, 0xFF
  const std::string r2 = "0001USD 20\\x0a\\x09\n";     // line feed, tab
  const std::string r3 = "0002EUR 10ok\n";
  // Without --key the records come by key 0, and --limit counts from the start of the chosen
  // order.
  const struct {
    std::vector<std::string> arguments;
    std::string out;
  } kCases[] = {
      {{"dump", kAccountFile}, r2 + r3 + r1},
      {{"dump", kAccountFile, "--key", "0"}, r2 + r3 + r1},
      // Duplicates of key 1 come in the order they were inserted.
      {{"dump", kAccountFile, "--key", "1"}, r1 + r3 + r2},
      {{"dump", kAccountFile, "--limit", "2"}, r2 + r3},
      {{"dump", kAccountFile, "--limit", "0"}, ""},
      {{"dump", kAccountFile, "--key", "1", "--hex", "--limit", "1"},
       "record 1, 12 bytes\n"
       "  0000  30 30 30 33 45 55 52 5c  31 30 00 ff              0003EUR\\10..\n"},
  };
  for (const auto& c : kCases) {
    const auto run = run_cambio_files(with_root(c.arguments));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, c.out) << ::testing::PrintToString(c.arguments);
  }
}

TEST_F(StatDumpTest, TheDataRootComesFromCambioRootWithoutTheOption) {
  // with_root is left out, so the root is given only in the environment passed to the tool.
  const auto run =
      run_cambio_files({"dump", kAccountFile, "--limit", "1"}, {{"CAMBIO_ROOT", root_.path()}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "0001USD 20\\x0a\\x09\n");
}

}  // namespace
