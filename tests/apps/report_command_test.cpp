// `cambio report position` through the real binary: a run that could not write its print job
// whole says so and fails, and never shows a job as done, its own or another run's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/apps/example_branch_root.hpp"
#include "tests/apps/tool_run.hpp"
#include "tests/recmgr/recmgr_client.hpp"

namespace {

using cambio::testing::ToolRun;

using ReportCommandTest = cambio::testing::ExampleBranchRootTest;

// The run's lines file is there already, kept open by another process and too short for the
// report's lines: the Create that would replace it answers 85 and every line's Insert 22, so
// the job the run made holds none of its lines. The run reports the failures, and the command
// fails instead of showing the job as done.
TEST_F(ReportCommandTest, ARunThatCouldNotWriteItsPrintJobSaysSoAndFails) {
  ASSERT_EQ(cambio({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}).exit_code, 0);
  const ToolRun bought = cambio({"buy", "--currency", "USD", "--amount", "100.00", "--customer",
                                 "ANA PEREZ", "--document-type", "DNI", "--document", "1"});
  ASSERT_EQ(bought.exit_code, 0) << bought.err;

  // The lines files of jobs 1 and 2, which the two runs below take.
  namespace rm = cambio::testing::recmgr;
  const rm::Layout short_lines{100, 1024, 32, {{{1, 12, 3}}}};
  std::vector<rm::RecordFile> lines(2, rm::RecordFile(short_lines));
  for (std::size_t job = 0; job < lines.size(); ++job) {
    const std::string path = "C:\\CAMBIO\\QUEUE\\0000000" + std::to_string(job + 1) + ".1";
    ASSERT_EQ(lines[job].create(path), rm::kOk);
    ASSERT_EQ(lines[job].open(path), rm::kOk);
  }
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, std::vector<std::string>{"--pdf", "job.pdf"}}) {
    std::vector<std::string> words = {"report",   "position", "--from",
                                      "20261222", "--to",     "20261222"};
    words.insert(words.end(), extra.begin(), extra.end());
    const ToolRun run = cambio(words);
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("HUSKA02 : record manager operation 2 (Insert) failed with status 22"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("the position report could not read or write all its files"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "") << "no job is shown as done";
  }
  for (rm::RecordFile& file : lines) EXPECT_EQ(file.close(), rm::kOk);

  // Without the other process's file in its way, the next run writes its job whole.
  const ToolRun whole = cambio({"report", "position", "--from", "20261222", "--to", "20261222"});
  EXPECT_EQ(whole.exit_code, 0) << whole.err;
  EXPECT_NE(whole.out.find("ANA PEREZ"), std::string::npos) << whole.out;
}

}  // namespace
