// A branch's root that is a file system of its own (a mount point, as a dedicated volume is):
// init cannot rename a folder from beside it into its place, so it builds the branch inside it
// and moves it in; the root then works as any other.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/apps/tool_run.hpp"
#include "tests/support/private_mount.hpp"
#include "tests/support/temp_root.hpp"

namespace {

TEST(InitMountPointTest, ARootThatIsAMountPointIsMade) {
  cambio::testing::TempRoot place;
  const std::string root = (place.path() / "VOLUME").string();
  std::filesystem::create_directories(root);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!cambio::testing::mount_private_tmpfs(root, "64m")) {
      ::_exit(cambio::testing::kNoPrivateMount);
    }
    int failed = 0;
    // As an administrator leaves it: the storage settings only, or nothing at all.
    for (const bool settings : {false, true}) {
      std::filesystem::remove_all(root + "/C");
      for (const auto& entry : std::filesystem::directory_iterator(root)) {
        std::filesystem::remove_all(entry.path());
      }
      if (settings) std::ofstream(root + "/recmgr.toml") << "[storage]\nlayout = \"one-store\"\n";
      const auto made = cambio::testing::run_cambio(
          {"init", root, "--config", std::string(CAMBIO_SOURCE_DIR) + "/docs/branch.example.toml"});
      if (made.exit_code != 0) failed |= 1;
      const auto used = cambio::testing::run_cambio(
          {"--root", root, "rates", "set", "USD", "--buy", "3.74", "--sell", "3.75"});
      if (used.exit_code != 0) failed |= 2;
      for (const auto& entry : std::filesystem::directory_iterator(root)) {
        if (entry.path().filename().string().rfind(".init-", 0) == 0) failed |= 4;
      }
    }
    ::_exit(failed);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount of its own for this test";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: init failed, 2: the root does not work, 4: the folder "
                                       "it was built in stayed";
}

}  // namespace
