// The host's settings as HOST\SETTINGS.CFG gives them: what a line says, what is wrong with a
// bad line, and the default file, which reads as the defaults.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/system/settings_text.hpp"

namespace {

using cambio::fields::Decimal;

// Feeds settings text to parse_settings and compares both halves of the reading: the values in
// force and the list of problems. A refused value leaves its default in force and adds a message,
// so a case with problems still has a complete set of values. The default text goes through the
// same parser, which ties what default_settings_text writes to the defaults the parser uses.
TEST(HostSettingsTest, EachLineIsTakenOrItsProblemNamed) {
  const std::string bad_amount =
      " is not an amount of at most 13 digits and 2 decimals, not below zero; 10000.00 is used";
  const struct {
    std::string text;
    const char* threshold;
    std::vector<std::string> problems;
  } kCases[] = {
      {"", "10000.00", {}},
      {"# nothing but a comment\n\n   \n", "10000.00", {}},
      {"aml-threshold = 250", "250.00", {}},
      {"  AML-Threshold\t=\t 250.5   # the head office's\r\n", "250.50", {}},
      {"aml-threshold = 1234567890123.99\n", "1234567890123.99", {}},
      {"aml-threshold = 0\n", "0.00", {}},
      {"aml-threshold = -1\n", "10000.00", {"line 1: the aml-threshold '-1'" + bad_amount}},
      {"aml-threshold = 1.234\n", "10000.00", {"line 1: the aml-threshold '1.234'" + bad_amount}},
      {"aml-threshold = 12345678901234\n",
       "10000.00",
       {"line 1: the aml-threshold '12345678901234'" + bad_amount}},
      {"aml-threshold =\n", "10000.00", {"line 1: the aml-threshold ''" + bad_amount}},
      {"\naml-threshold 500\n", "10000.00", {"line 2: 'aml-threshold 500' is not NAME = VALUE"}},
      {"= 500\n", "10000.00", {"line 1: '= 500' is not NAME = VALUE"}},
      {"limit = 5\naml-threshold = 7\n",
       "7.00",
       {"line 1: 'limit' is no setting; the line is ignored"}},
      {"aml-threshold = 1\naml-threshold = 2\n",
       "1.00",
       {"line 2: aml-threshold is set already, on line 1; this line is ignored"}},
      {"aml-threshold = x\naml-threshold = 2\n",
       "10000.00",
       {"line 1: the aml-threshold 'x'" + bad_amount,
        "line 2: aml-threshold is set already, on line 1; this line is ignored"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const cambio::host::SettingsReading reading = cambio::host::parse_settings(c.text);
    // Comparing the text also fixes the scale at two decimals, so 250 must read as 250.00 and
    // 250.5 as 250.50.
    EXPECT_EQ(reading.settings.aml_threshold.to_string(), c.threshold);
    EXPECT_EQ(reading.problems, c.problems);
  }
}

TEST(HostSettingsTest, TheDefaultFileReadsAsTheDefaults) {
  const std::string text = cambio::host::default_settings_text();
  const cambio::host::SettingsReading reading = cambio::host::parse_settings(text);
  EXPECT_TRUE(reading.problems.empty());
  // 1,000,000 units at two decimals are 10000.00.
  EXPECT_EQ(reading.settings.aml_threshold, Decimal::from_units(1'000'000, 2));
  // The newlines on both sides make this a whole line of its own; the setting inside a comment
  // would not match.
  EXPECT_NE(text.find("\naml-threshold = 10000.00\n"), std::string::npos) << text;
  EXPECT_EQ(reading.settings.log_limit, std::uint64_t{10} << 20);
  EXPECT_EQ(reading.settings.log_keep, 3);
  EXPECT_NE(text.find("\nlog-limit = 10 MiB\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nlog-keep = 3\n"), std::string::npos) << text;
}

// The logs' bounds: a size with its unit, and how many rotated logs are kept; a bad value is
// named and leaves the default.
TEST(HostSettingsTest, LogBoundsAreReadWithTheirUnits) {
  const std::string bad_size =
      " is not a size from 1 KiB to 1 TiB: a number of bytes, or of KiB, MiB or GiB; 10 MiB is "
      "used";
  const std::string bad_keep = " is not a number from 1 to 99; 3 is used";
  constexpr std::uint64_t kDefaultLimit = std::uint64_t{10} << 20;
  // Both ends of the size range are tried from each side: 1023 is refused, and 1024 GiB is taken
  // while 1025 GiB is not. The value of twenty nines exceeds 64 bits, so it must be refused and
  // not wrap round into the range. Unit names ignore case and need no space before them, as in
  // 2mib, but MB is no unit.
  const struct {
    std::string text;
    // The limit is held in bytes whatever unit was written, so 512 KiB is expected as 524288.
    std::uint64_t limit;
    int keep;
    std::vector<std::string> problems;
  } kCases[] = {
      {"log-limit = 4096\n", 4096, 3, {}},
      {"log-limit = 512 KiB\n", 512u << 10, 3, {}},
      {"LOG-LIMIT=2mib\n", 2u << 20, 3, {}},
      {"log-limit = 1 GiB  # a busy branch\n", std::uint64_t{1} << 30, 3, {}},
      {"log-limit = 1024 GiB\n", std::uint64_t{1} << 40, 3, {}},
      {"log-limit = 1023\n", kDefaultLimit, 3, {"line 1: the log-limit '1023'" + bad_size}},
      {"log-limit = 1025 GiB\n", kDefaultLimit, 3, {"line 1: the log-limit '1025 GiB'" + bad_size}},
      {"log-limit = 99999999999999999999\n",
       kDefaultLimit,
       3,
       {"line 1: the log-limit '99999999999999999999'" + bad_size}},
      {"log-limit = 10 MB\n", kDefaultLimit, 3, {"line 1: the log-limit '10 MB'" + bad_size}},
      {"log-limit = MiB\n", kDefaultLimit, 3, {"line 1: the log-limit 'MiB'" + bad_size}},
      {"log-limit = -4096\n", kDefaultLimit, 3, {"line 1: the log-limit '-4096'" + bad_size}},
      {"log-keep = 1\nlog-limit = 8 KiB\n", 8u << 10, 1, {}},
      {"log-keep = 99\n", kDefaultLimit, 99, {}},
      {"log-keep = 0\n", kDefaultLimit, 3, {"line 1: the log-keep '0'" + bad_keep}},
      {"log-keep = 100\n", kDefaultLimit, 3, {"line 1: the log-keep '100'" + bad_keep}},
      {"log-keep = two\n", kDefaultLimit, 3, {"line 1: the log-keep 'two'" + bad_keep}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const cambio::host::SettingsReading reading = cambio::host::parse_settings(c.text);
    EXPECT_EQ(reading.settings.log_limit, c.limit);
    // The two settings are independent: a refused size leaves the count at 3, and a refused count
    // leaves the size at 10 MiB.
    EXPECT_EQ(reading.settings.log_keep, c.keep);
    EXPECT_EQ(reading.problems, c.problems);
  }
}

}  // namespace
