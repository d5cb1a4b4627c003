/*
 * Checks Decimal, a signed number held as an integer count of units plus a scale, through its text
 * form. Most inputs go through dec, which parses a literal and records a failure when the text is
 * bad; the result is then compared by to_string, so digits, sign and trailing zeros are checked
 * together. The tests run tables of cases and name the current case with SCOPED_TRACE. Two limits
 * recur throughout: 38 digits in all, past which results saturate, and scales of 0 to 18, outside
 * which the process dies.
 */
#include "runtime/fields/decimal.hpp"

#include <gtest/gtest.h>

#include <compare>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "field_test_support.hpp"

namespace cambio::fields {
namespace {

using testing::dec;

TEST(DecimalTest, DefaultIsZeroAtScaleZero) {
  const Decimal zero;
  EXPECT_TRUE(zero.is_zero());
  EXPECT_EQ(zero.scale(), 0);
  EXPECT_EQ(zero.to_string(), "0");
}

// The number of digits after the point becomes the scale, so trailing zeros survive a round trip
// while leading zeros and a plus sign do not. For example "007.10" is stored as 710 units at scale
// 2 and shows as "7.10". Zero has no sign, so "-0" shows as "0".
TEST(DecimalTest, ParseAcceptsSignDigitsAndPoint) {
  struct Case {
    const char* text;
    const char* shown;
    int scale;
  };
  const std::vector<Case> cases = {
      {"0", "0", 0},
      {"12.50", "12.50", 2},
      {"-0.05", "-0.05", 2},
      {"+7", "7", 0},
      {"-0", "0", 0},
      {"007.10", "7.10", 2},
      {"0.000000000000000001", "0.000000000000000001", 18},
      {"99999999999999999999999999999999999999", "99999999999999999999999999999999999999", 0},
      {"-99999999999999999999.999999999999999999", "-99999999999999999999.999999999999999999", 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Decimal> value = Decimal::parse(c.text);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->to_string(), c.shown);
    EXPECT_EQ(value->scale(), c.scale);
  }
  // The stored form is checked directly here: "-12.50" is -1250 units at scale 2, with the sign on
  // the whole count. The comparison sits inside EXPECT_TRUE, so gtest does not have to print an
  // Int128.
  const std::optional<Decimal> value = Decimal::parse("-12.50");
  ASSERT_TRUE(value.has_value());
  EXPECT_TRUE(value->units() == -1250);
}

// A point needs a digit on both sides, so ".5" and "5." both fail. Spaces are not trimmed, and a
// comma or an exponent is not understood. Too many digits or decimals give no value at all, unlike
// arithmetic, which saturates, and rescaling, which truncates.
TEST(DecimalTest, ParseRejectsAnythingElse) {
  const std::vector<const char*> cases = {"", "-", "+", ".", ".5", "5.", "1.2.3", "1e5", " 1", "1 ",
                                          "--1", "+-1", "1,5", "0x10", "12a", "1.-5",
                                          // 39 digits.
                                          "999999999999999999999999999999999999999",
                                          "9999999999999999999.9999999999999999999",
                                          // 19 decimals.
                                          "0.0000000000000000001"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Decimal::parse(text).has_value());
  }
}

// When there are fewer digits than the scale asks for, zeros are put in front until one digit
// stands before the point: 5 units at scale 2 become "0.05". Zero keeps its decimals too, so 0
// units at scale 3 show as "0.000". The minus sign goes ahead of the added zeros.
TEST(DecimalTest, ToStringKeepsTheScaleDigits) {
  struct Case {
    Int128 units;
    int scale;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {5, 2, "0.05"},
      {-5, 2, "-0.05"},
      {-1250, 2, "-12.50"},
      {0, 3, "0.000"},
      {7, 0, "7"},
      {-7, 0, "-7"},
      {100, 2, "1.00"},
      {123456, 18, "0.000000000000123456"},
      {Decimal::kMaxUnits, 18, "99999999999999999999.999999999999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(Decimal::from_units(c.units, c.scale).to_string(), c.shown);
  }
}

// An Int128 can hold values somewhat above 38 digits, so from_units has to clamp the count to plus
// or minus kMaxUnits. The clamp works on units and leaves the scale alone: at scale 2 the lowest
// value shows 36 digits before the point and two after. The minimum Int128 is the hard case,
// because it has no positive counterpart and cannot simply be negated.
TEST(DecimalTest, FromUnitsSaturatesPast38Digits) {
  EXPECT_EQ(Decimal::from_units(Decimal::kMaxUnits + 1, 0).to_string(),
            "99999999999999999999999999999999999999");
  EXPECT_EQ(Decimal::from_units(std::numeric_limits<Int128>::min(), 2).to_string(),
            "-999999999999999999999999999999999999.99");
}

// The fraction is dropped before the range matters, so "-9223372036854775808.9" lands exactly on
// the smallest int64. A value one above the largest int64 gives that same largest value, so a
// caller cannot tell from the result whether it was clamped.
TEST(DecimalTest, ToInt64TruncatesTowardZeroAndSaturates) {
  struct Case {
    const char* value;
    std::int64_t expected;
  };
  const std::vector<Case> cases = {
      {"12.99", 12},
      {"-12.99", -12},
      {"-0.5", 0},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808.9", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", std::numeric_limits<std::int64_t>::max()},
      {"-99999999999999999999999999999999999999", std::numeric_limits<std::int64_t>::min()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(dec(c.value).to_int64(), c.expected);
  }
  EXPECT_EQ(Decimal::from_int(-42).to_string(), "-42");
}

// Going up in scale appends zeros, and going down divides the units and drops the remainder:
// 12.349 is 12349 units, which become 1234 at scale 2. A negative value that truncates to nothing
// loses its sign, as -0.009 does. In the last case 10^36 at scale 2 would need 10^38 units, one
// more than the maximum, so it saturates.
TEST(DecimalTest, RescaledIsExactUpAndTruncatesTowardZeroDown) {
  struct Case {
    const char* value;
    int scale;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"12.349", 2, "12.34"},
      {"-12.349", 2, "-12.34"},
      {"1.5", 3, "1.500"},
      {"-1.5", 0, "-1"},
      {"0.009", 2, "0.00"},
      {"-0.009", 2, "0.00"},
      {"12.34", 2, "12.34"},
      // 37 digits at scale 0 cannot take two more decimals.
      {"1000000000000000000000000000000000000", 2, "999999999999999999999999999999999999.99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " to " + std::to_string(c.scale));
    const Decimal result = dec(c.value).rescaled(c.scale);
    EXPECT_EQ(result.to_string(), c.expected);
    // The scale is checked on its own because the result has to carry the requested scale even
    // when the value was saturated.
    EXPECT_EQ(result.scale(), c.scale);
  }
}

// Sums and differences take the larger of the two scales, so "-1.50" plus "1.5" gives "0.00".
// Products take the sum of the scales, capped at 18: 1.5 times 2.25 has three decimals. With the
// cap, 0.0000000015 squared is 2.25 times 10^-18, and the part below the eighteenth decimal is
// cut, which leaves 2 units.
TEST(DecimalTest, ArithmeticIsExact) {
  struct Case {
    char op;
    const char* a;
    const char* b;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {'+', "1.5", "2.25", "3.75"},
      {'+', "-1.50", "1.5", "0.00"},
      {'+', "-0.01", "-0.99", "-1.00"},
      {'-', "1", "0.01", "0.99"},
      {'-', "0.01", "1", "-0.99"},
      {'-', "-5", "-7.5", "2.5"},
      {'*', "1.5", "2.25", "3.375"},
      {'*', "-0.5", "0.5", "-0.25"},
      {'*', "-0.5", "-0.5", "0.25"},
      {'*', "0", "-3.00", "0.00"},
      // Two 18-digit amounts: a 36-digit product, kept exactly.
      {'*', "999999999999999999", "999999999999999999", "999999999999999998000000000000000001"},
      {'*', "1234567890.12345678", "-98765432.1", "-121932631124828531.222374638"},
      // The scale sum exceeds 18: truncated toward zero to 18 decimals.
      {'*', "0.0000000015", "0.0000000015", "0.000000000000000002"},
      {'*', "-0.0000000015", "0.0000000015", "-0.000000000000000002"},
      {'*', "100.000000000000000000", "100.000000000000000000", "10000.000000000000000000"},
      // Past 38 digits the result saturates.
      {'+', "99999999999999999999999999999999999999", "1",
       "99999999999999999999999999999999999999"},
      {'-', "-99999999999999999999999999999999999999", "1",
       "-99999999999999999999999999999999999999"},
      {'*', "10000000000000000000000000000000000000", "-10",
       "-99999999999999999999999999999999999999"},
      // The sum fits although lifting one operand to the other's scale passes 38 digits.
      {'+', "9999999999999999999999999999999999999", "-0.1",
       "9999999999999999999999999999999999998.9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.op + " " + c.b);
    const Decimal a = dec(c.a);
    const Decimal b = dec(c.b);
    Decimal result;
    // Any op other than '+' and '-' is multiplied, so a new operator in the table needs its own
    // case here.
    switch (c.op) {
      case '+':
        result = a + b;
        break;
      case '-':
        result = a - b;
        break;
      default:
        result = a * b;
        break;
    }
    EXPECT_EQ(result.to_string(), c.expected);
  }
  // Negation flips the sign and keeps the scale, including the trailing zero of "12.50".
  EXPECT_EQ((-dec("12.50")).to_string(), "-12.50");
  EXPECT_EQ((-dec("-0.05")).to_string(), "0.05");
}

// The caller picks the result scale, and the scales of the operands do not affect it: 10.999999 /
// 4 is 2.74999975, which is cut to "2.74" at scale 2. Truncation is toward zero for both signs, so
// -2 / 3 at scale 0 is "0" without a minus sign. A quotient past 38 digits saturates like other
// arithmetic. Division by zero yields an ordinary zero, so a caller that must tell the two apart
// has to test the divisor first.
TEST(DecimalTest, DivideTruncatesTowardZero) {
  struct Case {
    const char* a;
    const char* b;
    int scale;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"10", "3", 2, "3.33"},
      {"-10", "3", 2, "-3.33"},
      {"10", "-3", 2, "-3.33"},
      {"-10", "-3", 2, "3.33"},
      {"2", "3", 0, "0"},
      {"-2", "3", 0, "0"},
      {"1.00", "0.03", 4, "33.3333"},
      {"10.000000", "4", 2, "2.50"},
      {"10.999999", "4", 2, "2.74"},
      {"0", "5", 3, "0.000"},
      {"1.000000", "1.0", 18, "1.000000000000000000"},
      // 10^20 / 3 at 17 decimals needs a 256-bit dividend.
      {"100000000000000000000", "3.000000000000000000", 17,
       "33333333333333333333.33333333333333333"},
      {"99999999999999999999999999999999999999", "0.5", 0,
       "99999999999999999999999999999999999999"},
      // Division by zero gives zero at the result scale.
      {"1", "0", 2, "0.00"},
      {"-1.5", "0.000", 0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const Decimal result = Decimal::divide(dec(c.a), dec(c.b), c.scale);
    EXPECT_EQ(result.to_string(), c.expected);
    EXPECT_EQ(result.scale(), c.scale);
  }
}

// Ordering and equality look at the value and ignore the scale, so "1.50" equals "1.5" although
// the two print differently. For operands of very different size the common scale may not fit:
// 10^37 lifted to 18 decimals would be 10^55 units, and the order must still come out right for
// both signs.
TEST(DecimalTest, ComparesByValueAcrossScales) {
  struct Case {
    const char* a;
    const char* b;
    std::strong_ordering expected;
  };
  const std::vector<Case> cases = {
      {"1.50", "1.5", std::strong_ordering::equal},
      {"0", "0.00", std::strong_ordering::equal},
      {"-0.00", "0", std::strong_ordering::equal},
      {"1.5", "1.49", std::strong_ordering::greater},
      {"-1.5", "-1.49", std::strong_ordering::less},
      {"-0.01", "0", std::strong_ordering::less},
      {"2", "-3", std::strong_ordering::greater},
      {"0.000000000000000001", "0", std::strong_ordering::greater},
      // Lifting the left side to 18 decimals passes 38 digits.
      {"10000000000000000000000000000000000000", "0.500000000000000000",
       std::strong_ordering::greater},
      {"-10000000000000000000000000000000000000", "-0.500000000000000000",
       std::strong_ordering::less},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " <=> " + c.b);
    const Decimal a = dec(c.a);
    const Decimal b = dec(c.b);
    EXPECT_TRUE((a <=> b) == c.expected);
    // Comparing 0 with an ordering reverses it, so this checks that swapping the operands turns
    // less into greater and leaves equal unchanged.
    EXPECT_TRUE((b <=> a) == (0 <=> (a <=> b)));
    // C++ does not derive == from <=> by rewriting, so the equality operators are checked
    // separately and have to agree with the ordering.
    EXPECT_EQ(a == b, c.expected == std::strong_ordering::equal);
    EXPECT_EQ(a != b, c.expected != std::strong_ordering::equal);
  }
}

// EXPECT_DEATH runs each statement in a child process and matches what it writes to stderr as a
// regular expression. The message names the operation and the bad scale, and each entry point that
// takes a scale has to refuse it rather than clamp it.
TEST(DecimalTest, ScaleBeyondEighteenIsAProgrammingError) {
  EXPECT_DEATH(Decimal::from_units(1, 19), "from_units: scale 19 is outside 0..18");
  EXPECT_DEATH(Decimal::from_units(1, -1), "scale -1 is outside 0..18");
  EXPECT_DEATH(static_cast<void>(dec("1").rescaled(19)), "rescaled: scale 19");
  EXPECT_DEATH(Decimal::divide(dec("1"), dec("3"), 40), "divide: scale 40");
}

}  // namespace
}  // namespace cambio::fields
