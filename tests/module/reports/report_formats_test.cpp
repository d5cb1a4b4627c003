// The edit formats of the position report: the printed examples, then the edges of each edit
// (zero, negatives, truncated decimals, integer digits that do not fit).
#include "module/reports/report_formats.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using cambio::fields::Decimal;

// The parse result is dereferenced unchecked, so a case text has to be one that Decimal::parse
// accepts.
Decimal d(const char* text) { return *Decimal::parse(text); }

std::string spaces(std::size_t n) { return std::string(n, ' '); }

// The edited text is the whole field with its blanks, so a comparison also proves the width.
struct DecimalCase {
  const char* value;
  std::string edited;
};

TEST(ReportFormatsTest, AmountFormat) {
  // Expected texts are 20 wide: 8 spaces and the 12 characters of 1,234,567.50. The minus floats
  // to just before the first digit or the point, so -0.05 is 16 spaces and -.05. Decimals are cut
  // before the zero test: -0.009 becomes zero and prints blank, without a sign.
  const DecimalCase kCases[] = {
      {"1234567.5", spaces(8) + "1,234,567.50"},
      {"-0.05", spaces(16) + "-.05"},
      {"-1500.00", spaces(11) + "-1,500.00"},
      {"0", spaces(20)},
      {"0.00", spaces(20)},
      {"0.05", spaces(17) + ".05"},
      {"1", spaces(16) + "1.00"},
      {"-7.1", spaces(15) + "-7.10"},
      {"999.99", spaces(14) + "999.99"},
      {"1000", spaces(12) + "1,000.00"},
      {"-100000", spaces(9) + "-100,000.00"},
      {"999999999999.99", spaces(2) + "999,999,999,999.99"},
      {"-999999999999.99", spaces(1) + "-999,999,999,999.99"},
      {"100000000000", spaces(2) + "100,000,000,000.00"},
      // More decimals than two are cut, never rounded.
      {"12.349", spaces(15) + "12.34"},
      {"-0.009", spaces(20)},
      // A thirteenth integer digit does not fit the field: it is marked, never printed cut.
      {"1234567890123.45", std::string(20, '*')},
      {"-1000000000000.05", std::string(20, '*')},
      {"1000000001000", std::string(20, '*')},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(cambio::fx::amount_format(d(c.value)), c.edited);
  }
}

TEST(ReportFormatsTest, SummaryAmountFormatIsTheAmountAndThreeSpaces) {
  // The 20 characters of amount_format and 3 trailing spaces make 23; a zero amount blanks them
  // all.
  const DecimalCase kCases[] = {
      {"1234567.5", spaces(8) + "1,234,567.50" + spaces(3)},
      {"-0.05", spaces(16) + "-.05" + spaces(3)},
      {"0", spaces(23)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(cambio::fx::summary_amount_format(d(c.value)), c.edited);
  }
}

TEST(ReportFormatsTest, RateFormatShowsTheUnitsDigitAndMarksWiderRates) {
  // The field is 8 wide: sign, units digit, point, five decimals. The sign keeps its column and a
  // zero units digit is blank, so -0.00001 gives a minus, a space and .00001.
  const DecimalCase kCases[] = {
      {"3.456", " 3.45600"},
      {"-3.456", "-3.45600"},
      {"0", spaces(8)},
      {"0.00000", spaces(8)},
      {"9.99999", " 9.99999"},
      {"0.5", "  .50000"},
      {"-0.00001", "- .00001"},
      {"1.234567", " 1.23456"},
      {"-0.000009", spaces(8)},
      // Tens and above do not fit the field: marked, never printed cut.
      {"12.34567", std::string(8, '*')},
      {"-47.5", std::string(8, '*')},
      {"10.5", std::string(8, '*')},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(cambio::fx::rate_format(d(c.value)), c.edited);
  }
}

TEST(ReportFormatsTest, AverageRateFormat) {
  // The field is 12 wide, with three decimals and three closing spaces. Here the minus floats, so
  // -3.457 has its sign next to the 3, after three spaces.
  const DecimalCase kCases[] = {
      {"3.457", spaces(4) + "3.457" + spaces(3)},
      {"0", spaces(12)},
      {"999.999", "  999.999   "},
      {"-999.999", " -999.999   "},
      {"12.5", "   12.500   "},
      {"-3.457", "   -3.457   "},
      {"1.2349", "    1.234   "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(cambio::fx::average_rate_format(d(c.value)), c.edited);
  }
}

TEST(ReportFormatsTest, PageFormat) {
  // Five columns, right-aligned, with a comma from 1000 on: 1234 fills the field as 1,234.
  const struct {
    int page;
    const char* edited;
  } kCases[] = {{1, "    1"},    {9, "    9"},    {10, "   10"},  {999, "  999"},
                {1000, "1,000"}, {1234, "1,234"}, {9999, "9,999"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(cambio::fx::page_format(c.page), c.edited);
  }
}

TEST(ReportFormatsTest, BlankRateFormat) {
  // A default Decimal counts as zero. 12.5 fills all 8 columns as 12.50000, where rate_format
  // marks a rate of ten or more with asterisks.
  EXPECT_EQ(cambio::fx::blank_rate_format(Decimal()), spaces(8));
  EXPECT_EQ(cambio::fx::blank_rate_format(d("0.00000")), spaces(8));
  EXPECT_EQ(cambio::fx::blank_rate_format(d("12.5")), "12.50000");
}

TEST(ReportFormatsTest, ReportDateKeepsItsZerosWhileTheTitleDateBlanksTheLeadingOnes) {
  // Only a zero at the very start is blanked: 20230305 gives 5/03/2023 after one space, the month
  // keeping its zero.
  const struct {
    const char* yyyymmdd;
    const char* report;
    const char* title;
  } kCases[] = {{"20221201", "01/12/2022", " 1/12/2022"},
                {"20230305", "05/03/2023", " 5/03/2023"},
                {"20261222", "22/12/2026", "22/12/2026"},
                {"20240110", "10/01/2024", "10/01/2024"},
                {"19991031", "31/10/1999", "31/10/1999"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.yyyymmdd);
    EXPECT_EQ(cambio::fx::report_date(c.yyyymmdd), c.report);
    EXPECT_EQ(cambio::fx::title_date(c.yyyymmdd), c.title);
  }
}

}  // namespace
