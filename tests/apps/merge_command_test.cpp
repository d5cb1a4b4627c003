// `cambio merge`: a transfer file handed to the module's merge, the count shown afterwards, the
// transfer file gone; a file that is not there or a path outside the root refused clearly.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/apps/tool_run.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace fs = std::filesystem;

class MergeCommandTest : public ::testing::Test {
 protected:
  cambio::testing::ToolRun cambio(const std::vector<std::string>& words) {
    std::vector<std::string> all{"--root", root_.path().string(), "--clock", "2026122210000000"};
    all.insert(all.end(), words.begin(), words.end());
    return cambio::testing::run_cambio(all);
  }
  cambio::testing::TempRoot root_;
};

TEST_F(MergeCommandTest, MergesATransferFileOnceAndRefusesWhatIsNoTransferFile) {
  // The demo's operations file, saved and loaded under another name, is a transfer file of
  // three operations.
  ASSERT_EQ(cambio({"demo"}).exit_code, 0);
  const std::string saved = (root_.path() / "OPS.SAVE").string();
  const std::string root = root_.path().string();
  ASSERT_EQ(cambio::testing::run_cambio_files(
                {"--root", root, "save", "C:\\CAMBIO\\DATA\\ZUVOA02.DAT", saved})
                .exit_code,
            0);
  ASSERT_EQ(
      cambio::testing::run_cambio_files({"--root", root, "load", "C:\\TRANSFER\\OPS.TRF", saved})
          .exit_code,
      0);
  fs::remove(saved);

  const auto merged = cambio({"merge", "C:\\TRANSFER\\OPS.TRF"});
  EXPECT_EQ(merged.exit_code, 0) << merged.out << merged.err;
  EXPECT_NE(merged.out.find("merged 3 records; the operations file holds 6 (was 3)"),
            std::string::npos)
      << merged.out;
  const auto gone =
      cambio::testing::run_cambio_files({"--root", root, "stat", "C:\\TRANSFER\\OPS.TRF"});
  EXPECT_NE(gone.err.find("file not found (status 12)"), std::string::npos)
      << "the merged transfer file is removed: " << gone.err;

  const auto again = cambio({"merge", "C:\\TRANSFER\\OPS.TRF"});
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_NE(again.err.find("no record file that can be opened"), std::string::npos);
  const auto outside = cambio({"merge", "C:\\..\\..\\OPS.TRF"});
  EXPECT_EQ(outside.exit_code, 2);
  EXPECT_NE(outside.err.find("no host path below the data root"), std::string::npos);

  // The operations file is never its own transfer file: refused before anything runs.
  const auto itself = cambio({"merge", "c:\\cambio\\data\\zuvoa02.dat"});
  EXPECT_EQ(itself.exit_code, 2);
  EXPECT_NE(itself.err.find("is the operations file itself"), std::string::npos) << itself.err;
  const auto stat = cambio::testing::run_cambio_files(
      {"--root", root_.path().string(), "stat", "C:\\CAMBIO\\DATA\\ZUVOA02.DAT"});
  EXPECT_NE(stat.out.find("records        6\n"), std::string::npos) << stat.out;
}

}  // namespace
