// `cambio demo` end to end: the module library and the reference host loaded through the
// run-time on a fresh root, the branch set up, the day's operations posted and listed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/apps/tool_run.hpp"
#include "tests/support/private_mount.hpp"
#include "tests/support/temp_root.hpp"

namespace {

using cambio::testing::ToolRun;

class DemoCommandTest : public ::testing::Test {
 protected:
  ToolRun demo() {
    return cambio::testing::run_cambio(
        {"--root", root_.path().string(), "--clock", "2026122210000000", "demo"});
  }
  cambio::testing::TempRoot root_;
};

TEST_F(DemoCommandTest, SetsUpTheBranchPostsTheDayAndShowsWhatWasStored) {
  const ToolRun ran = demo();
  EXPECT_EQ(ran.exit_code, 0) << ran.out << ran.err;
  for (const char* line : {
           "  posting journal HOST\\JOURNAL.DAT                           done\n",
           "  purchase of 1,000.00 USD at 3.75600                            posted, voucher "
           "printed\n",
           "  purchase of 5,000.00 USD at 3.75 (above the alert threshold)   refused by the host",
           "  0001 20261222 purchase          840    1000.00 at   3.75600 =    3756.00 local  "
           "reversed  transaction 000101  ANA PEREZ",
           "  0001 20261222 purchase          840     250.00 at   3.75000 =     937.50 local  "
           "in force  transaction 000103  EVA DIAZ",
       }) {
    EXPECT_NE(ran.out.find(line), std::string::npos) << line << "\n" << ran.out;
  }
  EXPECT_NE(ran.out.find("  | BANCO DE DEMOSTRACION"), std::string::npos) << "a voucher is shown";
  // The demonstration's data fits the voucher's fields: the teller's name whole before its
  // caption, the branch's note whole on its line.
  EXPECT_NE(ran.out.find("00000101        CAJERA MARTA    RUC:"), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find(" CONSERVE ESTE COMPROBANTE. GRACIAS\n"), std::string::npos);
  EXPECT_TRUE(root_.read("HOST/ERRORS.LOG").empty()) << root_.read("HOST/ERRORS.LOG");
  EXPECT_NE(root_.read("HOST/ALERTS.LOG").find("000105"), std::string::npos)
      << "the refused operation is an alert for the compliance officer";
  const ToolRun stat = cambio::testing::run_cambio_files(
      {"--root", root_.path().string(), "stat", "C:\\CAMBIO\\DATA\\ZUVOA02.DAT"});
  ASSERT_EQ(stat.exit_code, 0) << stat.err;
  EXPECT_NE(stat.out.find("records        3\n"), std::string::npos) << stat.out;
}

// Run twice into one root, the demonstration would post its day twice: it runs only in an
// empty root, or with --fresh in the root of an earlier demonstration, which it clears first.
TEST_F(DemoCommandTest, RunsOnlyInAnEmptyRootOrAfreshInTheRootOfAnEarlierDemo) {
  ASSERT_EQ(demo().exit_code, 0);
  const ToolRun again = demo();
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_NE(again.err.find("already holds data"), std::string::npos) << again.err;
  EXPECT_EQ(again.out, "") << "nothing was run";

  const ToolRun fresh = cambio::testing::run_cambio(
      {"--root", root_.path().string(), "--clock", "2026122210000000", "demo", "--fresh"});
  EXPECT_EQ(fresh.exit_code, 0) << fresh.err;
  const ToolRun stat = cambio::testing::run_cambio_files(
      {"--root", root_.path().string(), "stat", "C:\\CAMBIO\\DATA\\ZUVOA02.DAT"});
  EXPECT_NE(stat.out.find("records        3\n"), std::string::npos) << "one day's operations";

  // A root that holds something else is never cleared.
  cambio::testing::TempRoot other;
  { std::ofstream(other.path() / "KEEP.TXT") << "the user's own file\n"; }
  const ToolRun refused =
      cambio::testing::run_cambio({"--root", other.path().string(), "demo", "--fresh"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(other.read("KEEP.TXT"), "the user's own file\n");
}

// The command line: a bare `cambio` says what it can do and runs nothing; usage errors exit 2;
// a root that cannot be one is refused in words.
TEST_F(DemoCommandTest, UsageAndFatalErrorsExitNonZeroAndSayWhy) {
  const std::string file = (root_.path() / "A-FILE").string();
  { std::ofstream(file) << "x"; }
  const struct {
    std::vector<std::string> arguments;
    int exit_code;
    std::string out, err;  // a part of each, when given
  } kCases[] = {
      {{}, 2, "Subcommands:", ""},
      {{"--version"}, 0, "cambio 0.1.0\n", ""},
      {{"--clock", "notaclock", "check"}, 2, "", "the clock is 16 digits"},
      {{"--clock", "2026139910000000", "check"}, 2, "", "names no moment"},
      {{"--no-such-option"}, 2, "", "no-such-option"},
      {{"--root", file, "demo"}, 1, "", "is not a folder"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments.empty() ? std::string("(none)") : c.arguments[0]);
    std::vector<std::string> arguments = c.arguments;
    if (arguments.empty() || arguments[0] != "--root") {
      arguments.insert(arguments.begin(), {"--root", (root_.path() / "R").string()});
    }
    const ToolRun ran = cambio::testing::run_cambio(arguments);
    EXPECT_EQ(ran.exit_code, c.exit_code) << ran.out << ran.err;
    EXPECT_NE(ran.out.find(c.out), std::string::npos) << ran.out;
    EXPECT_NE(ran.err.find(c.err), std::string::npos) << ran.err;
  }
  EXPECT_FALSE(std::filesystem::exists(root_.path() / "R")) << "nothing made by a refused run";
  const ToolRun version = cambio::testing::run_cambio_files({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "cambio-files 0.1.0\n");
}

// The read commands work on an auditor's copy that cannot be written (a read-only mount, where
// the machine lets a test make one) and create nothing there.
TEST_F(DemoCommandTest, ReadCommandsWorkOnARootThatCannotBeWritten) {
  ASSERT_EQ(demo().exit_code, 0);
  const std::string root = root_.path().string();
  std::filesystem::create_directory(root_.path() / "EMPTY");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!cambio::testing::mount_private_read_only(root)) ::_exit(cambio::testing::kNoPrivateMount);
    int failed = 0;
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"queue"}, {"queue", "show", "1"}, {"spool"}, {"locations"}}) {
      std::vector<std::string> arguments{"--root", root};
      arguments.insert(arguments.end(), words.begin(), words.end());
      if (cambio::testing::run_cambio(arguments).exit_code != 0) failed |= 1;
    }
    for (const char* command : {"stat", "verify", "dump"}) {
      if (cambio::testing::run_cambio_files(
              {"--root", root, command, "C:\\CAMBIO\\DATA\\ZUVOA02.DAT"})
              .exit_code != 0) {
        failed |= 2;
      }
    }
    // A demonstration into an empty folder of the read-only copy says why it cannot run.
    const cambio::testing::ToolRun refused =
        cambio::testing::run_cambio({"--root", root + "/EMPTY", "demo"});
    if (refused.exit_code != 1 ||
        refused.err.find("cannot be written: Read-only file system") == std::string::npos) {
      failed |= 4;
    }
    ::_exit(failed);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no read-only mount of its own for this test";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a cambio read command failed, 2: a cambio-files one, "
                                       "4: the demonstration did not say why it cannot run";
}

// On a disk too small for the operations file, no operation reads as posted: the host accepts
// them, the module cannot store them, and the demonstration says so and fails.
TEST_F(DemoCommandTest, OnAFullDiskNoOperationReadsAsPosted) {
  const std::string root = root_.path().string() + "/SMALL";
  std::filesystem::create_directories(root);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!cambio::testing::mount_private_tmpfs(root, "400k")) {
      ::_exit(cambio::testing::kNoPrivateMount);
    }
    const ToolRun run = cambio::testing::run_cambio(
        {"--root", root + "/ROOT", "--clock", "2026122210000000", "demo"});
    int failed = 0;
    if (run.exit_code != 1) failed |= 1;
    if (run.out.find("posted, voucher printed") != std::string::npos) failed |= 2;
    if (run.out.find("NOT RECORDED") == std::string::npos) failed |= 4;
    ::_exit(failed);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no small disk of its own for this test";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the demonstration did not fail, 2: an operation read "
                                       "as posted, 4: no operation said it was not recorded";
}

}  // namespace
