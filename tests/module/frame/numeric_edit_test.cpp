// The digits of a decimal and their zero suppression, on amounts of every size: those of a
// counter, and those past what 64 bits hold, whose high-order digits a short field drops.
#include "module/frame/numeric_edit.hpp"

#include <gtest/gtest.h>

#include <string>

namespace cambio::fx {
namespace {

using fields::Decimal;

TEST(NumericEditTest, UnitDigitsKeepTheLowOrderDigitsOfAnyValue) {
  struct Case {
    const char* value;
    int decimals;
    std::size_t count;
    const char* digits;
  };
  const Case cases[] = {
      {"0", 2, 4, "0000"},
      {"1234.567", 2, 8, "00123456"},  // further decimals truncated
      {"-1234.5", 2, 6, "123450"},     // the sign is not a digit
      {"987654.32", 2, 6, "765432"},   // high-order digits lost, as in a shorter field
      {"18446744073709551615", 0, 20, "18446744073709551615"},  // the most 64 bits hold
      {"18446744073709551616", 0, 20, "18446744073709551616"},  // one past it
      {"123456789012345678901234567.89", 2, 29, "12345678901234567890123456789"},
      {"123456789012345678901234567.89", 2, 14, "67890123456789"},
  };
  for (const Case& c : cases) {
    const auto value = Decimal::parse(c.value);
    ASSERT_TRUE(value) << c.value;
    EXPECT_EQ(unit_digits(*value, c.decimals, c.count), c.digits) << c.value << " " << c.count;
  }
}

TEST(NumericEditTest, ZeroSuppressionFillsBeforeTheFirstSignificantDigit) {
  EXPECT_EQ(zero_suppressed("000001234", ' ', true), "      1,234");
  EXPECT_EQ(zero_suppressed("000000000", '*', true, 1), "**********0");
  EXPECT_EQ(zero_suppressed("120000", ' ', false), "120000");
}

}  // namespace
}  // namespace cambio::fx
