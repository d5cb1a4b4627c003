// The clock: fixed by rt_set_clock or CAMBIO_CLOCK, otherwise the system's.
#include "runtime/clock.hpp"

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "cambio/runtime.h"
#include "runtime/fixed_clock_root.hpp"
#include "tests/support/temp_root.hpp"

namespace {

// The length is given explicitly because out has room for the eight characters only, with no
// terminating null.
std::string date() {
  char out[8];
  rt_date(out);
  return {out, 8};
}

std::string time_of_day() {
  char out[8];
  rt_time(out);
  return {out, 8};
}

bool all_digits(const std::string& text) {
  return text.find_first_not_of("0123456789") == std::string::npos;
}

// In a root for tests, which takes CAMBIO_CLOCK.
class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(cambio::rt::mark_root_for_demo_and_tests(root_.path().string()), "");
  }
  // Both sources of a fixed clock outlive a test in the process, so each is removed before the
  // next one runs.
  void TearDown() override {
    rt_clear_clock();
    ::unsetenv("CAMBIO_CLOCK");
  }
  cambio::testing::TempRoot root_;
};

TEST_F(ClockTest, FixedClockGivesDateAndTimeWithHundredths) {
  rt_set_clock("2026122216551299");
  EXPECT_EQ(date(), "20261222");
  EXPECT_EQ(time_of_day(), "16551299");
  rt_clear_clock();
  // The real time can't be predicted here, so only its form is checked.
  EXPECT_TRUE(all_digits(date()));
  EXPECT_TRUE(all_digits(time_of_day()));
}

TEST_F(ClockTest, EnvironmentFixesTheClockUnlessSetInProcess) {
  ::setenv("CAMBIO_CLOCK", "2024022923595900", 1);
  EXPECT_EQ(date(), "20240229");
  rt_set_clock("2025010100000000");
  EXPECT_EQ(date(), "20250101");
  // Clearing uncovers the environment's value again, not the system time.
  rt_clear_clock();
  EXPECT_EQ(time_of_day(), "23595900");
}

TEST_F(ClockTest, MalformedValuesAreRefusedAndChangeNothing) {
  rt_set_clock("2026122216551299");
  // In order: empty, 13 digits, 17 digits, 16 characters with punctuation, month 13, 29 February
  // in a common year, hour 24, minute 60.
  for (const char* bad :
       {"", "2026122216551", "20261222165512990", "2026-12-22T16:55", "2026133016551299",
        "2025022912000000", "2026122224000000", "2026122212600000"}) {
    ::testing::internal::CaptureStderr();
    rt_set_clock(bad);
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "") << bad;
    EXPECT_EQ(date(), "20261222") << bad;
  }
  rt_set_clock(nullptr);
  EXPECT_EQ(time_of_day(), "16551299");
}

// Read again and again over a few seconds: the date and time are the local time of a moment
// between the readings before and after, to the second, whatever second it is.
TEST_F(ClockTest, TheSystemClockIsTheLocalTimeOfTheMoment) {
  auto local = [](time_t second) {
    tm parts{};
    localtime_r(&second, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &parts);
    return std::string(text);
  };
  // On Linux time() may still give the previous second just after a tick, so a bound taken from it
  // could fall behind the reading.
  auto second_now = [] {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
  };
  for (int reading = 0; reading < 12; ++reading) {
    const time_t before = second_now();
    const std::string now = date() + time_of_day();
    const time_t after = second_now();
    ASSERT_TRUE(all_digits(now)) << now;
    // Drops the two digits of hundredths, which local() doesn't produce.
    const std::string seconds = now.substr(0, 14);
    // The second may turn during the reading: with before at 12:00:00 and after at 12:00:01,
    // either is right.
    EXPECT_TRUE(seconds == local(before) || seconds == local(after))
        << now << " read between " << local(before) << " and " << local(after);
    // Twelve steps of 230 ms span about 2.8 seconds and fall at shifting points within the second,
    // some close to its turn.
    std::this_thread::sleep_for(std::chrono::milliseconds(230));
  }
}

}  // namespace
