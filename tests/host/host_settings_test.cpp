// The host's settings as HOST\SETTINGS.CFG gives them: what a line says, what is wrong with a
// bad line, and the default file, which reads as the defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/system/settings_text.hpp"

namespace {

using cambio::fields::Decimal;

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
    EXPECT_EQ(reading.settings.aml_threshold.to_string(), c.threshold);
    EXPECT_EQ(reading.problems, c.problems);
  }
}

TEST(HostSettingsTest, TheDefaultFileReadsAsTheDefaults) {
  const std::string text = cambio::host::default_settings_text();
  const cambio::host::SettingsReading reading = cambio::host::parse_settings(text);
  EXPECT_TRUE(reading.problems.empty());
  EXPECT_EQ(reading.settings.aml_threshold, Decimal::from_units(1'000'000, 2));
  EXPECT_NE(text.find("\naml-threshold = 10000.00\n"), std::string::npos) << text;
}

}  // namespace
