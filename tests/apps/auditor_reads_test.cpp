// An auditor reads a branch's root that their user cannot write: every read command of the
// counter works there, and a posting says why it cannot.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/apps/example_branch_root.hpp"
#include "tests/support/private_mount.hpp"

namespace {

class AuditorReadsTest : public cambio::testing::ExampleBranchRootTest {};

TEST_F(AuditorReadsTest, ReadCommandsWorkOnABranchRootThatCannotBeWritten) {
  ASSERT_EQ(cambio({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}).exit_code, 0);
  ASSERT_EQ(cambio({"buy", "--currency", "USD", "--amount", "100.00", "--customer", "ANA",
                    "--document-type", "DNI", "--document", "4711"})
                .exit_code,
            0);
  const std::string operations = cambio({"operations", "--csv"}).out;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!cambio::testing::mount_private_read_only(root_.path().string())) {
      ::_exit(cambio::testing::kNoPrivateMount);
    }
    int failed = 0;
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{"operations"},
                                               {"balances"},
                                               {"ledger"},
                                               {"rates", "show"},
                                               {"spool"},
                                               {"till"},
                                               {"journal"}}) {
      if (cambio(words).exit_code != 0) failed |= 1;
    }
    if (cambio({"operations", "--csv"}).out != operations) failed |= 2;
    // On LMDB the record files are the root's, and a posting says it cannot write them; on a
    // server they are the server's.
    if (root_.read("recmgr.toml").find("postgresql") == std::string::npos) {
      const cambio::testing::ToolRun refused =
          cambio({"buy", "--currency", "USD", "--amount", "1.00", "--customer", "ANA",
                  "--document-type", "DNI", "--document", "4711"});
      if (refused.exit_code == 0 || refused.err.find("read-only") == std::string::npos) {
        failed |= 4;
      }
    }
    ::_exit(failed);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == cambio::testing::kNoPrivateMount) {
    GTEST_SKIP() << "no read-only mount of its own for this test";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a read command failed, 2: operations read otherwise, "
                                       "4: the posting did not say the root is read-only";
}

}  // namespace
