// The common error path: routine name into its field, KEPLR31 with binary operation and
// status, then a cancel of KEPLR31.
#include "module/frame/error_path.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/common_area_buffer.hpp"
#include "tests/support/host_double.hpp"

namespace {

// Makes one report per case and reads the recorded events in order, since the cancel must follow
// the call and not precede it.
TEST(ErrorPathTest, ReportsThroughKeplr31AndCancelsIt) {
  cambio::testing::HostDouble host;
  host.fake("KEPLR31", {0, 8, 2, 2});
  cambio::testing::CommonAreaBuffer common;
  cambio::fx::Keplr31 keplr31;
  // Question marks show whether all eight characters of the field are overwritten; the ninth byte
  // is the terminator.
  char routine_name[9] = "????????";

  // The expected bytes have the low byte first: 3006 is 0BBE in hexadecimal and so arrives as BE
  // 0B, while -1 arrives as FF FF. The last name has seven characters and needs padding.
  const struct {
    const char* name;
    std::int16_t operation, status;
    std::string operation_bytes, status_bytes;
  } kCases[] = {
      {"ZUVOA01 ", 5, 12, std::string("\x05\x00", 2), std::string("\x0C\x00", 2)},
      {"KEPLA02 ", 5, 3006, std::string("\x05\x00", 2), std::string("\xBE\x0B", 2)},
      {"ZUVOA02", 14, -1, std::string("\x0E\x00", 2), std::string("\xFF\xFF", 2)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    host.clear_events();
    cambio::fx::report_record_manager_failure(keplr31, common.data(), routine_name, c.name,
                                              c.operation, c.status);
    const auto& events = host.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "KEPLR31");
    EXPECT_FALSE(events[0].cancel);
    // Brings the name to eight characters, so that ZUVOA02 is expected with one trailing space.
    const std::string padded = (std::string(c.name) + "        ").substr(0, 8);
    EXPECT_EQ(events[0].arguments[1], padded);
    EXPECT_EQ(events[0].arguments[2], c.operation_bytes);
    EXPECT_EQ(events[0].arguments[3], c.status_bytes);
    EXPECT_EQ(events[1].name, "KEPLR31");
    EXPECT_TRUE(events[1].cancel);
    EXPECT_EQ(std::string(routine_name, 8), padded) << "the name stays in the routine's field";
  }
}

}  // namespace
