// A fixed clock (--clock, CAMBIO_CLOCK) lets a run post at whatever moment it names, into a
// closed day too: a branch's own root refuses one before anything is read or written there, and
// a root made for demonstration or tests takes it and logs every use.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/apps/tool_run.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using cambio::testing::run_cambio;
using cambio::testing::TempRoot;
using cambio::testing::ToolRun;

constexpr const char* kClock = "2026122210000000";
// The header row alone: a listing equal to this holds no operation.
constexpr const char* kNoOperations =
    "date,transaction,type,currency,amount,rate,local,state,customer,time,teller,reverses\n";

std::string example_config() {
  return std::string(CAMBIO_SOURCE_DIR) + "/docs/branch.example.toml";
}

// The customer's name has a space and a non-ASCII letter, so the logged command line must quote it
// and keep its bytes; bought_words below spells out that form.
std::vector<std::string> buy_words() {
  return {"buy",       "--currency",      "USD", "--amount",   "100.00", "--customer",
          "ANA PÉREZ", "--document-type", "DNI", "--document", "4711"};
}

// Every file below the root with its size and time of change: what a run wrote shows there.
std::string files_of(const fs::path& root) {
  // Two results can be compared as strings because an unchanged tree is walked in the same order.
  // Folders get a line too, but the root itself does not.
  std::ostringstream files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // lstat describes a symbolic link itself, not its target, so a link swapped for a file would
    // show.
    struct stat info {};
    ::lstat(entry.path().c_str(), &info);
    files << entry.path().lexically_relative(root).string() << " " << info.st_size << " "
          << info.st_mtim.tv_sec << "." << info.st_mtim.tv_nsec << "\n";
  }
  return files.str();
}

// The machine's local date in ten characters, such as 2026-12-22, to match the first ten of a log
// line.
std::string today() {
  const std::time_t now = std::time(nullptr);
  tm local{};
  ::localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// getline drops the newline and a final one adds no empty entry, so the size is the number of log
// lines; empty text gives none.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Holds no root of its own: a test makes one and passes it in, because the kind of root is what
// the tests vary.
class FixedClockTest : public ::testing::Test {
 protected:
  // `cambio init` of the example branch in root, at the real time.
  static void make_branch(const TempRoot& root, bool for_demo_and_tests) {
    std::vector<std::string> words{"init", root.path().string(), "--config", example_config()};
    if (for_demo_and_tests) words.push_back("--for-demo-and-tests");
    const ToolRun made = run_cambio(words);
    // A failed ASSERT returns from this helper alone, and needs it to return void; the calling
    // test goes on.
    ASSERT_EQ(made.exit_code, 0) << made.err;
  }
  static ToolRun in(const TempRoot& root, std::vector<std::string> words,
                    const std::map<std::string, std::string>& environment = {}) {
    // Put in front of words that may already start with --clock, so the command reads `--root R
    // --clock C buy ...`, the order the log test expects.
    words.insert(words.begin(), {"--root", root.path().string()});
    return run_cambio(words, environment);
  }
  static std::vector<std::string> with_clock(std::vector<std::string> words,
                                             const std::string& clock = kClock) {
    words.insert(words.begin(), {"--clock", clock});
    return words;
  }
};

TEST_F(FixedClockTest, ABranchsOwnRootRefusesAFixedClockBeforeAnythingIsReadOrWritten) {
  TempRoot branch;
  make_branch(branch, false);
  // Without a fixed clock the same root takes the command. It runs before the snapshot below, so
  // its writes are part of the state compared.
  ASSERT_EQ(in(branch, {"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}).exit_code,
            0);
  // Starts at the closing bracket, so one text completes both messages, whether the clock came by
  // option or by environment.
  const std::string refusal =
      ") is refused: " + branch.path().string() +
      " was not made for demonstration or tests, and any other root keeps the real time; such a "
      "root is made by `cambio init ROOT --config branch.toml --for-demo-and-tests` (or `cambio "
      "demo`)\n";
  const std::string by_option = "cambio: a fixed clock (--clock " + std::string(kClock) + refusal;
  const std::string by_environment =
      "cambio: a fixed clock (CAMBIO_CLOCK=" + std::string(kClock) + refusal;
  // Posting, reopening a day, clearing a root and a plain listing are all here: on a branch's root
  // even a command that reads is refused.
  const struct {
    const char* what;
    std::vector<std::string> words;
    std::map<std::string, std::string> environment;
    std::string said;
  } kCases[] = {
      {"buy --clock", with_clock(buy_words()), {}, by_option},
      {"buy with CAMBIO_CLOCK", buy_words(), {{"CAMBIO_CLOCK", kClock}}, by_environment},
      {"sell --clock",
       with_clock({"sell", "--currency", "USD", "--amount", "1.00", "--customer", "ANA",
                   "--document-type", "DNI", "--document", "4711"}),
       {},
       by_option},
      {"day reopen --clock", with_clock({"day", "reopen", "--date", "20261222"}), {}, by_option},
      {"operations --clock", with_clock({"operations", "--csv"}), {}, by_option},
      {"demo --fresh with CAMBIO_CLOCK",
       {"demo", "--fresh"},
       {{"CAMBIO_CLOCK", kClock}},
       by_environment},
  };
  // Taken once for all cases, so a write by one case also fails the cases after it.
  const std::string before = files_of(branch.path());
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const ToolRun refused = in(branch, c.words, c.environment);
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_EQ(refused.err, c.said);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(files_of(branch.path()), before);
  }
  EXPECT_EQ(in(branch, {"operations", "--csv"}).out, kNoOperations);

  // Nor does init make a branch's root at a fixed clock.
  const fs::path made = branch.path().parent_path() / (branch.path().filename().string() + "-2");
  // The new root lies beside the branch's, not in it, and init takes it as an argument, so
  // run_cambio is called without in().
  const ToolRun init =
      run_cambio(with_clock({"init", made.string(), "--config", example_config()}));
  EXPECT_EQ(init.exit_code, 2);
  EXPECT_EQ(init.err, "cambio init: a fixed clock (--clock " + std::string(kClock) +
                          ") is refused: it is for roots made for demonstration or tests only, "
                          "and a branch's own root keeps the real time; `cambio init ROOT "
                          "--config branch.toml --for-demo-and-tests` makes such a root\n");
  EXPECT_FALSE(fs::exists(made));
}

TEST_F(FixedClockTest, ARootForTestsTakesTheClockAndLogsEveryUse) {
  TempRoot for_tests;
  make_branch(for_tests, true);
  EXPECT_FALSE(fs::exists(for_tests.path() / "FIXED-CLOCK.LOG")) << "init had no fixed clock";
  ASSERT_EQ(
      in(for_tests, with_clock({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}))
          .exit_code,
      0);
  const ToolRun bought = in(for_tests, with_clock(buy_words()));
  EXPECT_EQ(bought.exit_code, 0) << bought.err;
  const ToolRun later = in(for_tests, buy_words(), {{"CAMBIO_CLOCK", "2026122211000000"}});
  EXPECT_EQ(later.exit_code, 0) << later.err;
  const std::string operations = in(for_tests, {"operations", "--csv"}).out;
  EXPECT_NE(operations.find("20261222,100001,purchase,"), std::string::npos) << operations;
  EXPECT_NE(operations.find("20261222,100002,purchase,"), std::string::npos) << operations;

  const std::vector<std::string> lines = lines_of(for_tests.read("FIXED-CLOCK.LOG"));
  // One line for the rates and one for each purchase; the listing ran at the real time and adds
  // none.
  ASSERT_EQ(lines.size(), 3u) << for_tests.read("FIXED-CLOCK.LOG");
  const std::string root = for_tests.path().string();
  const std::string bought_words =
      "buy --currency USD --amount 100.00 --customer 'ANA PÉREZ' --document-type DNI --document "
      "4711";
  // The third command shows no --clock, since a clock from the environment is not among its
  // arguments; the `given` part alone tells of it.
  const struct {
    std::string given;
    std::string command_ends;
  } kLines[] = {
      {"--clock 2026122210000000",
       "cambio --root " + root +
           " --clock 2026122210000000 rates set USD --buy 3.7410 --sell "
           "3.7560"},
      {"--clock 2026122210000000",
       "cambio --root " + root + " --clock 2026122210000000 " + bought_words},
      {"CAMBIO_CLOCK=2026122211000000", "cambio --root " + root + " " + bought_words},
  };
  // kLines is indexed by the log's lines, which the ASSERT on three lines above keeps in range.
  for (std::size_t n = 0; n < lines.size(); ++n) {
    SCOPED_TRACE(lines[n]);
    // The real time, not the clock given: this machine's day.
    EXPECT_EQ(lines[n].substr(0, 10), today());
    EXPECT_NE(lines[n].find(" user="), std::string::npos);
    EXPECT_NE(
        lines[n].find(" uid=" + std::to_string(::getuid()) + " " + kLines[n].given + " command: "),
        std::string::npos);
    // The logged program name carries its folder, which depends on the build, so the line is
    // compared from the last slash before `cambio`.
    EXPECT_TRUE(lines[n].ends_with("/" + kLines[n].command_ends));
  }
  struct stat info {};
  ASSERT_EQ(::stat((for_tests.path() / "FIXED-CLOCK.LOG").c_str(), &info), 0);
  // The mask drops the file type and keeps the permission and special bits: owner read and write,
  // nothing else.
  EXPECT_EQ(info.st_mode & 07777, 0600u) << "the command lines name customers";
}

// A root its user cannot write keeps no line of any log, and a command that only reads runs
// there at a fixed clock all the same; any other command is refused when its use cannot be
// logged, and posts nothing.
TEST_F(FixedClockTest, WhereTheUseCannotBeLoggedOnlyACommandThatReadsGoesOn) {
  TempRoot for_tests;
  make_branch(for_tests, true);
  ASSERT_EQ(
      in(for_tests, with_clock({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}))
          .exit_code,
      0);
  // A folder in the log's place cannot be opened for writing even by the superuser, whom file
  // permissions would not stop. The log left by the rates command must go first, or the folder
  // could not be made.
  fs::remove(for_tests.path() / "FIXED-CLOCK.LOG");
  fs::create_directory(for_tests.path() / "FIXED-CLOCK.LOG");

  const ToolRun listed = in(for_tests, with_clock({"rates", "show", "--csv"}));
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  // The date is the clock's, so the listing ran at the fixed time although no use was logged.
  EXPECT_NE(listed.out.find("20261222"), std::string::npos) << listed.out;
  const ToolRun refused = in(for_tests, with_clock(buy_words()));
  // Exit code 1 here, where a root that does not take a fixed clock gives 2.
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err,
            "cambio: a fixed clock (--clock 2026122210000000) is refused: its use "
            "cannot be logged: " +
                for_tests.path().string() +
                "/FIXED-CLOCK.LOG cannot be written: it is no plain file\n");
  // Asked without a clock, so this listing needs no log.
  EXPECT_EQ(in(for_tests, {"operations", "--csv"}).out, kNoOperations);
}

// The demonstration makes its root one for demonstration and tests; made afresh, the root keeps
// the log of the clocks used before.
TEST_F(FixedClockTest, TheDemonstrationMarksItsRootAndKeepsItsLogWhenMadeAfresh) {
  TempRoot demo;
  const ToolRun first = in(demo, with_clock({"demo"}));
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_TRUE(fs::exists(demo.path() / "FOR-DEMO-AND-TESTS"));
  const ToolRun again = in(demo, {"demo", "--fresh"}, {{"CAMBIO_CLOCK", kClock}});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  const std::vector<std::string> lines = lines_of(demo.read("FIXED-CLOCK.LOG"));
  // One line from each run: --fresh cleared the first day's data but not its log line.
  ASSERT_EQ(lines.size(), 2u) << demo.read("FIXED-CLOCK.LOG");
  EXPECT_TRUE(lines[0].ends_with(" --clock 2026122210000000 demo")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with(" demo --fresh")) << lines[1];
  EXPECT_NE(lines[1].find(" CAMBIO_CLOCK=2026122210000000 command: "), std::string::npos)
      << lines[1];
}

}  // namespace
