// fits() and largest() against what a write of the field keeps: a value fits exactly when
// writing it and reading it back gives the value again (at the field's decimals).
#include "runtime/fields/value_fit.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/fields/fields.hpp"

namespace {

using cambio::fields::Decimal;

Decimal d(const char* text) { return *Decimal::parse(text); }

TEST(ValueFitTest, AValueFitsExactlyWhenAWriteKeepsIt) {
  const cambio::fields::Packed amount{0, 15, 2};
  const cambio::fields::Packed rate{0, 15, 5};
  const cambio::fields::SignedZoned sum{0, 6, 3};
  const struct {
    const char* value;
    bool amount, rate, sum;
  } kCases[] = {
      {"0", true, true, true},
      {"9999999999999.99", true, false, false},
      {"-9999999999999.99", true, false, false},
      {"10000000000000.00", false, false, false},
      {"9999999999.99999", true, true, false},
      {"10000000000", true, false, false},
      {"999.999", true, true, true},
      {"1000", true, true, false},
      {"-999.999", true, true, true},
  };
  std::string bytes(8, '\0');
  std::string zoned(6, '0');
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    const Decimal value = d(c.value);
    EXPECT_EQ(cambio::fields::fits(amount, value), c.amount);
    EXPECT_EQ(cambio::fields::fits(rate, value), c.rate);
    EXPECT_EQ(cambio::fields::fits(sum, value), c.sum);
    // What fits comes back from a write as it went in.
    const cambio::fields::Record record(bytes.data(), bytes.size());
    cambio::fields::write(record, amount, value);
    EXPECT_EQ(cambio::fields::read(record, amount) == value.rescaled(2), c.amount);
  }
  EXPECT_EQ(cambio::fields::largest(amount), d("9999999999999.99"));
  EXPECT_EQ(cambio::fields::largest(rate), d("9999999999.99999"));
  EXPECT_EQ(cambio::fields::largest(sum), d("999.999"));
}

}  // namespace
