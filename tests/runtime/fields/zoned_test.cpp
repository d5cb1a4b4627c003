/*
 * Checks zoned decimal fields, which store one digit per byte and, when signed, mark a negative
 * value in the last byte. Read cases go through read_field and check_reads, which compare the
 * value, the scale and the is_clean verdict. Write cases compare the whole guarded image. The raw
 * zoned codecs are then checked against the same layout.
 */
#include "runtime/fields/zoned.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_test_support.hpp"

namespace cambio::fields {
namespace {

using testing::dec;
using testing::GuardedRecord;

constexpr std::size_t kAt = GuardedRecord::kOffset;

// One read case; the length of bytes is also the digit count of the field.
struct ReadCase {
  std::string bytes;
  bool is_signed;
  int decimals;
  const char* expected;
  bool clean;
};

// Signed and unsigned fields are separate types, so the runtime flag has to be turned into one of
// two read calls here.
Decimal read_field(const GuardedRecord& record, const ReadCase& c) {
  const std::size_t digits = c.bytes.size();
  if (c.is_signed) return read(record.const_record(), SignedZoned{kAt, digits, c.decimals});
  return read(record.const_record(), Zoned{kAt, digits, c.decimals});
}

void check_reads(const std::vector<ReadCase>& cases) {
  for (const ReadCase& c : cases) {
    SCOPED_TRACE((c.is_signed ? "signed \"" : "unsigned \"") + c.bytes + "\"");
    const GuardedRecord record(c.bytes);
    const Decimal value = read_field(record, c);
    EXPECT_EQ(value.to_string(), c.expected);
    EXPECT_EQ(value.scale(), c.decimals);
    EXPECT_EQ(zoned::is_clean(c.bytes, c.is_signed), c.clean);
  }
}

// In the last byte of a signed field, 'p' to 'y' (0x70 to 0x79) stand for negative 0 to 9. So
// "0012u" has digits 00125 and a minus, which is -1.25 at two decimals. Read as unsigned, "00r"
// still gives digit 2 but is not clean.
TEST(ZonedTest, ReadsDigitsAndTheSignInTheLastByte) {
  check_reads({
      {"00123", false, 0, "123", true},
      {"12345", false, 2, "123.45", true},
      {"000", false, 1, "0.0", true},
      {"002", true, 0, "2", true},
      {"00r", true, 0, "-2", true},
      {"12y", true, 0, "-129", true},
      {"0012u", true, 2, "-1.25", true},
      {"p", true, 0, "0", true},
      // "-0" reads as plain zero.
      {"00p", true, 0, "0", true},
      // An unsigned field ignores the zone of its last byte.
      {"00r", false, 0, "2", false},
      // 38 digits is the most a Decimal holds.
      {"99999999999999999999999999999999999999", false, 0, "99999999999999999999999999999999999999",
       true},
  });
}

// Each byte contributes its low half-byte, and a value above 9 counts as 0. 'A' is 0x41 and reads
// as 1, ':' is 0x3A and reads as 0, and a space is 0x20 and also reads as 0. The 40-digit field
// loses its first two digits and yet counts as clean, so is_clean does not report the lost digits.
TEST(ZonedTest, BadBytesReadByTheirLowHalfByte) {
  check_reads({
      {"  5", false, 0, "5", false},
      {"A12", false, 0, "112", false},
      {":12", false, 0, "12", false},
      {"\xFF\xFF\xFF", true, 0, "0", false},
      {"\x79\x35", false, 0, "95", false},
      // Only the last byte carries a sign.
      {"0r0", true, 0, "20", false},
      {"00A", true, 0, "1", false},
      // Zone 7 with a digit half-byte above 9: negative, digit 0.
      {"1 }", true, 0, "-100", false},
      {"12z", true, 0, "-120", false},
      // High-order digits past 38 are not read.
      {"123456789012345678901234567890123456789y", true, 0,
       "-34567890123456789012345678901234567899", true},
  });
}

TEST(ZonedTest, WritesRightAlignedWithHighOrderTruncation) {
  struct Case {
    bool is_signed;
    std::size_t digits;
    int decimals;
    const char* value;
    const char* expected;
  };
  // Scaling comes first, then the cut to the low-order digits, then the sign. For -123.456 at two
  // decimals the units are 12345, the low four digits are 2345, and the final 5 becomes 'u',
  // giving "234u". The sign depends on the digits that remain, so -1000 in three places is plain
  // "000".
  const std::vector<Case> cases = {
      {false, 5, 0, "123", "00123"},
      {false, 3, 0, "12345", "345"},
      {true, 3, 0, "-12345", "34u"},
      {true, 3, 0, "-2", "00r"},
      {true, 4, 0, "-9", "000y"},
      {true, 3, 0, "7", "007"},
      {true, 3, 0, "0", "000"},
      // Truncation that leaves no digits never writes "-0".
      {true, 3, 0, "-0.5", "000"},
      {true, 3, 0, "-1000", "000"},
      // An unsigned field stores the absolute value.
      {false, 3, 0, "-42", "042"},
      // The value is first brought to the field's decimals.
      {false, 5, 2, "1.239", "00123"},
      {true, 5, 2, "-1.239", "0012s"},
      {false, 5, 2, "7", "00700"},
      {true, 4, 2, "-123.456", "234u"},
      {false, 1, 0, "10", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " into " + std::to_string(c.digits) +
                 (c.is_signed ? " signed" : " unsigned"));
    GuardedRecord record(c.digits);
    if (c.is_signed) {
      write(record.record(), SignedZoned{kAt, c.digits, c.decimals}, dec(c.value));
    } else {
      write(record.record(), Zoned{kAt, c.digits, c.decimals}, dec(c.value));
    }
    EXPECT_EQ(record.image(), GuardedRecord::guarded(c.expected));
  }
}

TEST(ZonedTest, IntegerWritesAndRawCodecsAgree) {
  GuardedRecord record(4);
  // The two-digit write leaves the other two bytes at '?', so the image shows that it stops at the
  // field's end. The next write covers all four with -31.00, stored as "310p".
  write(record.record(), Zoned{kAt, 2}, 4);
  EXPECT_EQ(record.image(), GuardedRecord::guarded("04??"));
  write(record.record(), SignedZoned{kAt, 4, 2}, -31);
  EXPECT_EQ(record.image(), GuardedRecord::guarded("310p"));

  std::string bytes = "?????";
  // The digit count comes from the length of the string: -1.5 at three decimals is 1500 units,
  // padded to 01500, with the last 0 written as 'p'.
  zoned::encode(bytes, true, 3, dec("-1.5"));
  EXPECT_EQ(bytes, "0150p");
  EXPECT_EQ(zoned::decode(bytes, true, 3).to_string(), "-1.500");
}

}  // namespace
}  // namespace cambio::fields
