// An auditor reads a branch's root that their user cannot write: every read command of the
// counter works there -- the position report too, whose print job is made in a folder of the
// run's own and kept nowhere -- and a posting says why it cannot. A user who may read the root's
// files but not write them cannot open its record files at all, and every command that reads
// them says so in words.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/apps/example_branch_root.hpp"
#include "tests/support/private_mount.hpp"

namespace {

namespace fs = std::filesystem;
using cambio::testing::ToolRun;

// The first voucher of the purchase the fixture posts, in the spool.
constexpr const char* kVoucher = "CAJA0001-20261222-10000000-0038-000001.TXT";

const std::vector<std::string> kReport = {"report",   "position", "--from",
                                          "20261222", "--to",     "20261222"};

std::string contents_of(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The outcome of a check run in a child process: what failed, empty when nothing did.
constexpr const char* kSkipped = "skip";

class AuditorReadsTest : public cambio::testing::ExampleBranchRootTest {
 protected:
  void SetUp() override {
    ExampleBranchRootTest::SetUp();
    ASSERT_EQ(cambio({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}).exit_code, 0);
    ASSERT_EQ(cambio({"buy", "--currency", "USD", "--amount", "100.00", "--customer", "ANA",
                      "--document-type", "DNI", "--document", "4711"})
                  .exit_code,
              0);
    // Job 1 of the root's queue, made where it may be written.
    const ToolRun report = cambio(kReport);
    ASSERT_EQ(report.exit_code, 0) << report.err;
    fs::create_directory(scratch());
  }

  // The auditor's TMPDIR: a folder of the test's own, outside the root.
  fs::path scratch() const { return elsewhere_.path() / "tmp"; }
  ToolRun auditor(const std::vector<std::string>& words) {
    return cambio::testing::run_cambio(command_line(words), {{"TMPDIR", scratch().string()}});
  }
  // What a run left in the auditor's TMPDIR.
  std::string leftovers() const {
    std::string names;
    for (const auto& entry : fs::directory_iterator(scratch())) {
      names += " " + entry.path().filename().string();
    }
    return names.empty() ? "" : "left in TMPDIR:" + names + "\n";
  }
  bool on_server() const {
    return root_.read("recmgr.toml").find("postgresql") != std::string::npos;
  }

  // Runs check in a child process that sees the root as a read-only mount; kSkipped when this
  // machine cannot make one.
  std::string on_read_only_root(const std::function<std::string()>& check) {
    const fs::path said = elsewhere_.path() / "said";
    const pid_t child = ::fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
      if (!cambio::testing::mount_private_read_only(root_.path().string())) {
        ::_exit(cambio::testing::kNoPrivateMount);
      }
      std::ofstream(said) << check();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == cambio::testing::kNoPrivateMount) {
      return kSkipped;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child did not end";
    return contents_of(said);
  }

  cambio::testing::TempRoot elsewhere_;
};

TEST_F(AuditorReadsTest, ReadCommandsWorkOnABranchRootThatCannotBeWritten) {
  const std::string operations = cambio({"operations", "--csv"}).out;
  const std::string pdf = (elsewhere_.path() / "position.pdf").string();
  std::vector<std::string> report_pdf = kReport;
  report_pdf.insert(report_pdf.end(), {"--pdf", pdf});
  const std::string failed = on_read_only_root([&] {
    std::string failures;
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{"operations"},
                                               {"balances"},
                                               {"ledger"},
                                               {"rates", "show"},
                                               {"spool"},
                                               {"spool", "show", kVoucher},
                                               {"till"},
                                               {"journal"},
                                               {"queue"},
                                               {"queue", "show", "1"},
                                               {"queue", "pdf", "1"},
                                               {"config", "show"},
                                               {"locations"},
                                               kReport,
                                               report_pdf}) {
      const ToolRun run = auditor(words);
      if (run.exit_code != 0) {
        failures += "`" + joined(words) + "` exited " + std::to_string(run.exit_code) + ": " +
                    run.err + "\n";
      }
    }
    if (!contents_of(pdf).starts_with("%PDF-")) failures += "no PDF at " + pdf + "\n";
    if (auditor({"operations", "--csv"}).out != operations) failures += "operations differ\n";
    // On LMDB the record files are the root's, and a posting says it cannot write them; on a
    // server they are the server's.
    if (!on_server()) {
      const ToolRun refused = auditor({"buy", "--currency", "USD", "--amount", "1.00", "--customer",
                                       "ANA", "--document-type", "DNI", "--document", "4711"});
      if (refused.exit_code == 0 || refused.err.find("read-only") == std::string::npos) {
        failures += "the posting did not say the root is read-only: " + refused.err + "\n";
      }
    }
    return failures + leftovers();
  });
  if (failed == kSkipped) GTEST_SKIP() << "no read-only mount of its own for this test";
  EXPECT_EQ(failed, "");
}

// The report on a root that cannot be written prints the pages, byte for byte, that the same
// root prints where it may be written, and keeps its job nowhere: the root's next report takes
// the number the auditor's showed.
TEST_F(AuditorReadsTest, TheReportOfARootThatCannotBeWrittenIsTheRootsAndIsKeptNowhere) {
  if (on_server()) GTEST_SKIP() << "on a server the print queue is the server's, not the root's";
  const fs::path shown = elsewhere_.path() / "shown";
  const std::string failed = on_read_only_root([&] {
    const ToolRun run = auditor(kReport);
    std::ofstream(shown) << run.out;
    std::string failures;
    if (run.exit_code != 0) failures += "exit " + std::to_string(run.exit_code) + ": " + run.err;
    if (run.err.find("print job 00000002 was made in a folder of this run's own and is not kept "
                     "in the root's queue") == std::string::npos) {
      failures += "no word that the job is not kept: " + run.err;
    }
    return failures + leftovers();
  });
  if (failed == kSkipped) GTEST_SKIP() << "no read-only mount of its own for this test";
  EXPECT_EQ(failed, "");

  const ToolRun writable = cambio(kReport);
  ASSERT_EQ(writable.exit_code, 0) << writable.err;
  EXPECT_EQ(writable.err.find("not kept"), std::string::npos) << writable.err;
  EXPECT_NE(writable.out.find("---- page 1 ----"), std::string::npos);
  EXPECT_EQ(contents_of(shown), writable.out);
  EXPECT_NE(cambio({"queue"}).out.find("2 jobs in"), std::string::npos);
}

// SIGTERM while the report runs on a root that cannot be written: the report finishes its pages,
// and the run's folder goes with the run.
TEST_F(AuditorReadsTest, AReportStoppedOnARootThatCannotBeWrittenLeavesNothing) {
  if (on_server()) GTEST_SKIP() << "on a server the print queue is the server's, not the root's";
  // Doubling the operations file eleven times makes a report of 2048 operations, which runs long
  // enough for the signal to come while it does.
  const std::string root = root_.path().string();
  const std::string saved = (elsewhere_.path() / "ops.save").string();
  for (int round = 0; round < 11; ++round) {
    ASSERT_EQ(cambio::testing::run_cambio_files(
                  {"--root", root, "save", "C:\\CAMBIO\\DATA\\ZUVOA02.DAT", saved})
                  .exit_code,
              0);
    ASSERT_EQ(
        cambio::testing::run_cambio_files({"--root", root, "load", "C:\\TRANSFER\\OPS.TRF", saved})
            .exit_code,
        0);
    fs::remove(saved);
    ASSERT_EQ(cambio({"merge", "C:\\TRANSFER\\OPS.TRF"}).exit_code, 0);
  }
  const std::string failed = on_read_only_root([&] {
    cambio::testing::StartedTool tool =
        cambio::testing::start_cambio(command_line(kReport), {{"TMPDIR", scratch().string()}});
    cambio::testing::signal_at(tool, "cambio: the position report of", SIGTERM);
    const ToolRun run = cambio::testing::finish(tool);
    std::string failures;
    if (run.exit_code == 128 + SIGTERM) {
      if (run.err.find("its print job 00000002 is not kept: this root cannot be written") ==
          std::string::npos) {
        failures += "the stop does not say the job is not kept: " + run.err;
      }
    } else if (run.exit_code != 0) {
      failures += "exit " + std::to_string(run.exit_code) + ": " + run.err;
    }
    return failures + leftovers();
  });
  if (failed == kSkipped) GTEST_SKIP() << "no read-only mount of its own for this test";
  EXPECT_EQ(failed, "");
}

// A user who may read the root's files but not write them, in folders they may write: the record
// manager cannot open the record files for them, and every command that reads those says why in
// words (never the run-time's 71); the commands that read plain files work.
TEST_F(AuditorReadsTest, AUserWhoCannotWriteTheRecordFilesIsToldWhyByEveryCommandThatReadsThem) {
  if (::geteuid() != 0) GTEST_SKIP() << "the test takes another user's part, which needs root";
  if (on_server()) GTEST_SKIP() << "on a server the record files are the server's";
  const fs::path said = elsewhere_.path() / "said";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::error_code error;
    ::chmod(root_.path().c_str(), 0777);
    for (fs::recursive_directory_iterator walk(root_.path(), error), end; !error && walk != end;
         walk.increment(error)) {
      ::chmod(walk->path().c_str(), walk->is_directory() ? 0777 : 0644);
    }
    constexpr id_t kNobody = 65534;
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 ||
        cambio({"--version"}, false).exit_code != 0) {
      ::_exit(cambio::testing::kNoPrivateMount);
    }
    std::string failures;
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{"operations"},
                                               {"balances"},
                                               {"ledger"},
                                               {"rates", "show"},
                                               {"till"},
                                               {"journal"},
                                               {"queue"},
                                               {"queue", "show", "1"},
                                               {"queue", "pdf", "1"},
                                               {"locations"},
                                               kReport}) {
      const ToolRun run = cambio(words);
      if (run.exit_code != 1 ||
          run.err.find("this user cannot read the record files of") == std::string::npos) {
        failures += "`" + joined(words) + "` exited " + std::to_string(run.exit_code) + ": " +
                    run.err + "\n";
      }
    }
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"spool"}, {"spool", "show", kVoucher}, {"config", "show"}}) {
      const ToolRun run = cambio(words);
      if (run.exit_code != 0) failures += "`" + joined(words) + "` failed: " + run.err + "\n";
    }
    std::ofstream(said) << failures;
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == cambio::testing::kNoPrivateMount) {
    GTEST_SKIP() << "the binary cannot be run as another user here";
  }
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(contents_of(said), "");
}

}  // namespace
