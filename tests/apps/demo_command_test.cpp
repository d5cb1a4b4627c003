// `cambio demo` end to end: the module library and the reference host loaded through the
// run-time on a fresh root, the branch set up, the day's operations posted and listed.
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

TEST_F(DemoCommandTest, SetsUpTheBranchPostsTheDayAndShowsWhatWasStored) {
  const ToolRun ran = demo();
  EXPECT_EQ(ran.exit_code, 0) << ran.out << ran.err;
  for (const char* line : {
           "  posting journal HOST\\JOURNAL.DAT                           done\n",
           "  purchase of 1,000.00 USD at 3.75600                            posted, voucher printed\n",
           "  purchase of 5,000.00 USD at 3.75 (above the alert threshold)   refused by the host",
           "  0001 20261222 purchase          840    1000.00 at   3.75600 =    3756.00 local  "
           "reversed  transaction 000101  ANA PEREZ",
           "  0001 20261222 purchase          840     250.00 at   3.75000 =     937.50 local  "
           "in force  transaction 000103  EVA DIAZ",
       }) {
    EXPECT_NE(ran.out.find(line), std::string::npos) << line << "\n" << ran.out;
  }
  EXPECT_NE(ran.out.find("  | BANCO DE DEMOSTRACION"), std::string::npos) << "a voucher is shown";
  EXPECT_TRUE(root_.read("HOST/ERRORS.LOG").empty()) << root_.read("HOST/ERRORS.LOG");
  EXPECT_NE(root_.read("HOST/ALERTS.LOG").find("000105"), std::string::npos)
      << "the refused operation is an alert for the compliance officer";
  const ToolRun stat = cambio::testing::run_cambio_files(
      {"--root", root_.path().string(), "stat", "C:\\CAMBIO\\DATA\\ZUVOA02.DAT"});
  ASSERT_EQ(stat.exit_code, 0) << stat.err;
  EXPECT_NE(stat.out.find("records        3\n"), std::string::npos) << stat.out;
}

}  // namespace
