// The amount-and-rate text of the posting lines, with the example of the counter and the edges
// of its edit: zero suppression, the groups, a zero value, dropped high digits, no sign.
#include "module/posting/amount_and_rate_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using cambio::fields::Decimal;

TEST(AmountAndRateTextTest, EditsAmountAndRateIntoTheirPositions) {
  const struct {
    const char* amount;
    const char* rate;
    const char* amount_part;  // 14 positions
    const char* rate_part;    // 8 positions
  } kCases[] = {
      {"1234.56", "3.756", "      1,234.56", " 3.75600"},
      {"0", "0", "              ", "        "},
      {"0.50", "0.5", "           .50", "  .50000"},
      {"100000.00", "12.345678", "    100,000.00", "12.34567"},
      // Wider than their places: marked, never printed with the high digits cut.
      {"1234567890.12", "123.456789", "**************", "********"},
      {"-5.00", "-3.1", "          5.00", " 3.10000"},
      {"999999999.99", "99.99999", "999,999,999.99", "99.99999"},
      {"1000", "1", "      1,000.00", " 1.00000"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.amount);
    const std::string text =
        cambio::fx::amount_and_rate_text(*Decimal::parse(c.amount), *Decimal::parse(c.rate));
    EXPECT_EQ(text, std::string(c.amount_part) + "   " + c.rate_part + std::string(10, ' '));
    EXPECT_EQ(text.size(), 35u);
  }
}

}  // namespace
