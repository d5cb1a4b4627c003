// The voucher formats with the examples of the counter and the edges of each edit.
#include "module/vouchers/voucher_formats.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using cambio::fields::Decimal;

// Checks the voucher edit functions one value at a time, each table row pairing an input with the
// exact text it must give. Decimal inputs go through a helper that dereferences the parse result
// without looking at it, so a literal added here must be one that parses. Blanks and stars count
// as part of the expected width.
Decimal d(const char* text) { return *Decimal::parse(text); }

// Only the first digit of the day or hour is blanked: the month keeps its zero, and midnight still
// shows one hour digit. Seconds and hundredths are dropped without rounding, so 23591299 stays
// 23:59.
TEST(VoucherFormatsTest, DatesAndTimesBlankTheirLeadingZero) {
  EXPECT_EQ(cambio::fx::voucher_date("20220305"), " 5/03/2022");
  EXPECT_EQ(cambio::fx::voucher_date("20261222"), "22/12/2026");
  EXPECT_EQ(cambio::fx::voucher_time("09073412"), " 9:07");
  EXPECT_EQ(cambio::fx::voucher_time("00000000"), " 0:00");
  EXPECT_EQ(cambio::fx::voucher_time("23591299"), "23:59");
}

// The short form edits the last five digits alone, so 123456 loses its leading 1 and 100000 comes
// out blank. The long form edits six digits and ends in a space.
TEST(VoucherFormatsTest, TransactionNumbersShortAndLong) {
  const struct {
    const char* number;
    const char* short_form;
    const char* long_form;
  } kCases[] = {{"123456", "23,456", "123,456 "}, {"000000", "      ", "        "},
                {"000123", "   123", "    123 "}, {"001234", " 1,234", "  1,234 "},
                {"100000", "      ", "100,000 "}, {"010000", "10,000", " 10,000 "}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(cambio::fx::transaction_short(c.number), c.short_form);
    EXPECT_EQ(cambio::fx::transaction_long(c.number), c.long_form);
  }
}

// The sign is not shown. Zero stars out even its decimals, while 0.05 keeps them. The picture
// holds 13 integer digits, and a fourteenth is lost from the left: 12345678901234.56 starts with
// 2.
TEST(VoucherFormatsTest, AmountsFillWithStars) {
  const struct {
    const char* amount;
    const char* edited;
  } kCases[] = {{"1234.50", "************1,234.50"},
                {"0", "*****************.**"},
                {"0.05", "*****************.05"},
                {"-1500.00", "************1,500.00"},
                {"9999999999999.99", "9,999,999,999,999.99"},
                {"12345678901234.56", "2,345,678,901,234.56"},
                {"1000000", "********1,000,000.00"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.amount);
    EXPECT_EQ(cambio::fx::voucher_amount(d(c.amount)), c.edited);
  }
}

TEST(VoucherFormatsTest, RatesBlankFilledAndStarFilled) {
  const struct {
    const char* rate;
    const char* blank;
    const char* stars;
  } kCases[] = {{"3.45", "      3.45000", "******3.45000"},
                {"0", "      0.00000", "******0.00000"},
                {"1234.56789", "  1,234.56789", "**1,234.56789"},
                // Wider than the six integer digits: marked, never printed cut.
                {"1234567.1", "*************", "*************"},
                {"-3.1", "      3.10000", "******3.10000"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(cambio::fx::voucher_rate(d(c.rate), ' '), c.blank);
    EXPECT_EQ(cambio::fx::voucher_rate(d(c.rate), '*'), c.stars);
  }
}

}  // namespace
