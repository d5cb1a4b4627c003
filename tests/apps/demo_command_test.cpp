// `cambio demo` end to end: the module library and the reference host loaded through the
// run-time, the file-location table made on a fresh root, the operations file created by the
// access module and found again; a second run adds to the same file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/apps/tool_run.hpp"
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

TEST_F(DemoCommandTest, StoresOperationsOnAFreshRootAndFindsThemAgainOnTheNextRun) {
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const ToolRun ran = demo();
    EXPECT_EQ(ran.exit_code, 0) << ran.out << ran.err;
    EXPECT_NE(ran.out.find("by key 4   branch 0001 date 20261222 currency 978 type 02 "
                           "transaction 000102      200.00 at   3.95125 =       790.25  LUIS GOMEZ"),
              std::string::npos)
        << ran.out;
  }
  const ToolRun stat = cambio::testing::run_cambio_files(
      {"--root", root_.path().string(), "stat", "C:\\CAMBIO\\DATA\\ZUVOA02.DAT"});
  ASSERT_EQ(stat.exit_code, 0) << stat.err;
  EXPECT_NE(stat.out.find("records        4\n"), std::string::npos) << stat.out;
  EXPECT_NE(stat.out.find("key 4: 21 bytes, duplicates, modifiable, 4 segments"), std::string::npos);
}

}  // namespace
