// The host-service call sites pass their argument lists as the host expects them.
#include "module/frame/host_calls.hpp"

#include <gtest/gtest.h>

#include <string>

#include "records/common_area.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/host_double.hpp"

namespace {

namespace common_area = cambio::records::common_area;

// Calls the frame's call-site functors directly and checks the bytes that reach the routine behind
// each one. This test fakes no RT_TOUPPER, so a real conversion changes the buffer. The later
// tests set up a HostDouble before the call; its width lists say how many bytes of each argument
// it records.
TEST(RtToupperCallTest, LengthGoesThroughTheCommonAreaAndTheResultByteComesBack) {
  cambio::testing::CommonAreaBuffer common;
  char location[44];
  std::string text = "c:\\quen\\huska01.dat";
  text.resize(44, ' ');
  std::memcpy(location, text.data(), 44);
  // Planted so that the zero expected at the end can only come from the functor's own store.
  common.data()[cambio::records::common_area::upcase_result.offset] = 'x';

  cambio::fx::RtToupper upcase;
  EXPECT_EQ(upcase(common.data(), location, 10), 0);
  // Ten bytes reach as far as "c:\quen\hu", which leaves "ska01.dat" in lower case.
  EXPECT_EQ(std::string(location, 19), "C:\\QUEN\\HUska01.dat") << "10 bytes, no more";
  EXPECT_EQ(std::string(common.data() + cambio::records::common_area::upcase_length.offset, 2),
            std::string("\x0A\x00", 2));
  EXPECT_EQ(common.data()[cambio::records::common_area::upcase_result.offset], '\0');
}

TEST(RtToupperCallTest, ResultIsTheLowByteOfTheReturnCode) {
  cambio::testing::HostDouble host;
  // The code is wider than one byte: the caller gets 0x1234 whole, while the result field keeps
  // 0x34.
  host.fake("RT_TOUPPER", {8, 2}, [](const cambio::testing::Arguments&) { return 0x1234; });
  cambio::testing::CommonAreaBuffer common;
  char name[] = "zuvoa01 ";
  cambio::fx::RtToupper upcase;
  EXPECT_EQ(upcase(common.data(), name, 8), 0x1234);
  ASSERT_EQ(host.call_count("RT_TOUPPER"), 1u);
  // The length 8 travels as two bytes, low byte first.
  EXPECT_EQ(host.calls("RT_TOUPPER")[0].arguments[1], std::string("\x08\x00", 2));
  EXPECT_EQ(common.data()[cambio::records::common_area::upcase_result.offset], '\x34');
}

TEST(HostCallsTest, EachSitePassesItsArgumentsInOrder) {
  cambio::testing::HostDouble host;
  host.fake("KEPLA02", {0, 5, 10, 7, 4, 3});
  host.fake("Keplr995", {0, 8, 44, 44});
  host.fake("KEPLR01", {0, 8, 44, 2, 2, 2});
  // Argument indexes count from 0, so this answers in the second argument.
  host.fake("EXIST", {44, 2}, cambio::testing::set_argument(1, "00"));
  cambio::testing::CommonAreaBuffer common;

  char operation[] = "00005";
  char record[] = "ZUVOA01   ";
  char status[] = "0000000";
  char key[] = "0000";
  char mode[] = "00r";
  cambio::fx::Kepla02{}(common.data(), operation, record, status, key, mode);
  EXPECT_EQ(host.calls("KEPLA02")[0].arguments,
            (std::vector<std::string>{"", "00005", "ZUVOA01   ", "0000000", "0000", "00r"}));

  char first[45], second[45];
  std::memset(first, 'F', 44);
  std::memset(second, 'S', 44);
  char name[] = "ZUVOA01 ";
  cambio::fx::Keplr995{}(common.data(), name, first, second);
  EXPECT_EQ(host.calls("Keplr995")[0].arguments[2], std::string(44, 'F'));
  EXPECT_EQ(host.calls("Keplr995")[0].arguments[3], std::string(44, 'S'));

  // The values differ from each other, so two swapped arguments would show.
  char length[2] = {1, 2}, page[2] = {3, 4}, result[2] = {'0', '9'};
  cambio::fx::Keplr01{}(common.data(), name, first, length, page, result);
  EXPECT_EQ(host.calls("KEPLR01")[0].arguments[3], std::string("\x01\x02", 2));
  EXPECT_EQ(host.calls("KEPLR01")[0].arguments[5], "09");

  char path[45];
  std::memset(path, ' ', 44);
  char exists[2] = {'x', 'x'};
  cambio::fx::Exist{}(path, exists);
  EXPECT_EQ(std::string(exists, 2), "00");
}

}  // namespace
