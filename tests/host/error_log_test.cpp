// KEPLR31: one line to the error log below the root and one to stderr.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cambio/runtime.h"
#include "records/common_area.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/temp_root.hpp"

extern "C" int KEPLR31(void* common, void* routine_name, void* operation, void* status);

namespace {

namespace ca = cambio::records::common_area;

class ErrorLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixed clock gives both log columns: its first eight digits are the date 20261222, the
    // last eight the time 09300000.
    rt_set_clock("2026122209300000");
    auto area = common_.record();
    cambio::fields::write(area, ca::user_code, 42);
    cambio::fields::write(area, ca::branch_code, "0101");
  }
  // Without this the fixed time would reach the tests that run after this one.
  void TearDown() override { rt_clear_clock(); }

  std::string report(const char* name, std::int16_t operation, std::int16_t status) {
    char routine_name[8];
    // Copies exactly eight bytes and no terminator, so a name passed to report() needs at least
    // eight characters; shorter ones are padded with spaces by the caller.
    std::memcpy(routine_name, name, 8);
    ::testing::internal::CaptureStderr();
    KEPLR31(common_.data(), routine_name, &operation, &status);
    return ::testing::internal::GetCapturedStderr();
  }

  cambio::testing::TempRoot root_;
  cambio::testing::CommonAreaBuffer common_;
};

TEST_F(ErrorLogTest, WritesOneLinePerFailureToTheLogAndToStderr) {
  EXPECT_EQ(report("ZUVOA01 ", 5, 12),
            "cambio: ZUVOA01 : record manager operation 5 (Get Equal) failed with status 12 "
            "(file not found)\n");
  report("ZUVOA02 ", 14, 99);
  // Both calls append to one log. User 42 is written as eight digits, and status 99 comes without
  // a text in brackets, unlike status 12.
  EXPECT_EQ(root_.read("HOST/ERRORS.LOG"),
            "20261222 09300000 user=00000042 branch=0101 routine=ZUVOA01  "
            "operation=5 (Get Equal) status=12 (file not found)\n"
            "20261222 09300000 user=00000042 branch=0101 routine=ZUVOA02  "
            "operation=14 (Create) status=99\n");
}

TEST_F(ErrorLogTest, SaysWhenTheRunEndsAndKeepsControlBytesOutOfTheLog) {
  cambio::fields::write(common_.record(), ca::fatal_report_flag, "S");
  // The newline inside the name must come out as '?', or one report would look like two lines.
  const std::string said = report("KEP\nA02 ", 5, 3006);
  EXPECT_NE(said.find("KEP?A02 "), std::string::npos) << said;
  EXPECT_NE(said.find("the run ends"), std::string::npos) << said;
  // The first newline has to be the last byte of the log, which rules out a second line.
  EXPECT_EQ(root_.read("HOST/ERRORS.LOG").find('\n'), root_.read("HOST/ERRORS.LOG").size() - 1)
      << "one line, whatever the name holds";
}

}  // namespace
