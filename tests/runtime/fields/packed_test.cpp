/*
 * Checks packed decimal fields, which hold two digits per byte and a sign in the last half-byte,
 * by reading and writing exact byte images. Reads and writes go through a GuardedRecord, whose
 * guard bytes on both sides reveal a write that strays. The raw packed::encode, decode and
 * is_clean functions work on the bare field bytes and are held to the same results. Reading bad
 * bytes still yields a number, and is_clean is the separate way to learn that the bytes were bad.
 */
#include "runtime/fields/packed.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_test_support.hpp"

namespace cambio::fields {
namespace {

using namespace std::string_literals;
using testing::dec;
using testing::GuardedRecord;

// Fields start just after the leading guard bytes.
constexpr std::size_t kAt = GuardedRecord::kOffset;

// The digits and one sign share the half-bytes, so the width is digits / 2 + 1: 15 digits take 8
// bytes, and 4 digits take 3 with one half-byte left over as padding.
static_assert(Packed{0, 15}.width() == 8);
static_assert(Packed{0, 4}.width() == 3);
static_assert(Packed{0, 1}.width() == 1);

TEST(PackedTest, ReadsDigitsAndSign) {
  struct Case {
    std::string bytes;
    std::size_t digits;
    int decimals;
    const char* expected;
    bool clean;
  };
  // Sign half-bytes B and D read as negative, and A, C, E and F as positive. A negative zero is
  // clean but reads as plain "0". Three ASCII spaces, 20 20 20, read as digits 2, 0, 2, 0, 2 with
  // an invalid sign of 0, which gives 20202.
  const std::vector<Case> cases = {
      {"\x12\x3C"s, 3, 0, "123", true},
      {"\x12\x3D"s, 3, 0, "-123", true},
      {"\x12\x3B"s, 3, 0, "-123", true},
      {"\x12\x3F"s, 3, 0, "123", true},
      {"\x12\x3A"s, 3, 0, "123", true},
      {"\x12\x3E"s, 3, 0, "123", true},
      {"\x5D"s, 1, 0, "-5", true},
      {"\x00\x0D"s, 3, 0, "0", true},
      {"\x12\x34\x5D"s, 5, 2, "-123.45", true},
      {"\x01\x23\x4C"s, 4, 0, "1234", true},
      {"\x12\x34\x56\x78\x90\x12\x34\x5C"s, 15, 0, "123456789012345", true},
      {"\x09\x99\x99\x99\x99\x99\x99\x99\x99\x9D"s, 18, 2, "-9999999999999999.99", true},
      // Bad bytes: a digit half-byte above 9 counts as 0, a sign below 0xA reads positive, the
      // pad half-byte of an even count is ignored.
      {"\x1A\x3C"s, 3, 0, "103", false},
      {"\x12\x34"s, 3, 0, "123", false},
      {"\x91\x23\x4C"s, 4, 0, "1234", false},
      {"\xFF\xFF"s, 3, 0, "0", false},
      {"\x20\x20\x20"s, 5, 0, "20202", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes) + " as " + std::to_string(c.digits));
    const GuardedRecord record(c.bytes);
    const Decimal value = read(record.const_record(), Packed{kAt, c.digits, c.decimals});
    EXPECT_EQ(value.to_string(), c.expected);
    EXPECT_EQ(value.scale(), c.decimals);
    EXPECT_EQ(packed::is_clean(c.bytes, c.digits), c.clean);
  }
  // Without a digit count every half-byte but the sign is a digit.
  EXPECT_TRUE(packed::is_clean("\x91\x23\x4C"s));
  EXPECT_FALSE(packed::is_clean("\x12\x34"s));
  EXPECT_FALSE(packed::is_clean(""s));
}

TEST(PackedTest, WritesSignHalfByteAndTruncatesHighOrder) {
  struct Case {
    std::size_t digits;
    int decimals;
    PackedSign sign;
    const char* value;
    std::string expected;
  };
  constexpr PackedSign kSigned = PackedSign::kSigned;
  constexpr PackedSign kUnsigned = PackedSign::kUnsigned;
  // Signed fields get C or D, and unsigned fields get F with the minus dropped. The sign is chosen
  // after truncation: -1000 into three digits leaves 000, which is written with C so that no
  // negative zero is stored. For -1.239 at two decimals the digits are 00123, giving the bytes 00
  // 12 3D.
  const std::vector<Case> cases = {
      {3, 0, kSigned, "123", "\x12\x3C"s},
      {3, 0, kSigned, "-123", "\x12\x3D"s},
      {3, 0, kSigned, "0", "\x00\x0C"s},
      {3, 0, kUnsigned, "123", "\x12\x3F"s},
      {3, 0, kUnsigned, "-123", "\x12\x3F"s},
      {1, 0, kSigned, "-7", "\x7D"s},
      {4, 0, kSigned, "1234", "\x01\x23\x4C"s},
      {15, 0, kSigned, "123456789012345", "\x12\x34\x56\x78\x90\x12\x34\x5C"s},
      {18, 0, kSigned, "-999999999999999999", "\x09\x99\x99\x99\x99\x99\x99\x99\x99\x9D"s},
      // High-order digits that do not fit are lost; an even count keeps its zero pad.
      {3, 0, kSigned, "-12345", "\x34\x5D"s},
      {4, 0, kSigned, "12345", "\x02\x34\x5C"s},
      {3, 0, kSigned, "-1000", "\x00\x0C"s},
      // The value is first brought to the field's decimals.
      {5, 2, kSigned, "-1.239", "\x00\x12\x3D"s},
      {5, 2, kSigned, "7", "\x00\x70\x0C"s},
      {2, 1, kSigned, "-0.05", "\x00\x0C"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " into " + std::to_string(c.digits));
    GuardedRecord record(packed_width(c.digits));
    write(record.record(), Packed{kAt, c.digits, c.decimals, c.sign}, dec(c.value));
    EXPECT_EQ(record.image(), GuardedRecord::guarded(c.expected));
  }
}

TEST(PackedTest, IntegerWritesAndRawCodecsAgree) {
  GuardedRecord record(3);
  // The integer is a whole value, not a count of units: -42 at two decimals is stored as digits
  // 04200 with sign D.
  write(record.record(), Packed{kAt, 5, 2}, -42);
  EXPECT_EQ(record.image(), GuardedRecord::guarded("\x04\x20\x0D"s));

  std::string bytes = "???"s;
  // One decimal is cut and the sign is dropped, so -12.34 is stored as 0123F and decodes as 12.3.
  packed::encode(bytes, 4, 1, PackedSign::kUnsigned, dec("-12.34"));
  EXPECT_EQ(bytes, "\x00\x12\x3F"s);
  EXPECT_EQ(packed::decode(bytes, 4, 1).to_string(), "12.3");
}

// The raw codecs receive the bytes and the digit count separately, so the two can disagree. A
// mismatch stops the process whether the field is too short or too long.
TEST(PackedDeathTest, DigitCountMustMatchTheBytes) {
  std::string bytes = "\x12\x3C"s;
  EXPECT_DEATH(packed::decode(bytes, 4, 0), "4 digits need 3 bytes, the field has 2");
  EXPECT_DEATH(packed::encode(bytes, 1, 0, PackedSign::kSigned, dec("1")),
               "1 digits need 1 bytes, the field has 2");
  EXPECT_DEATH(packed::is_clean(bytes, 5), "5 digits need 3 bytes");
}

}  // namespace
}  // namespace cambio::fields
