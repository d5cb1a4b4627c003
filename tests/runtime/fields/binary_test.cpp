/*
 * Writes integers into 16-bit and 32-bit binary fields and reads them back, comparing exact bytes.
 * Each write is checked on the whole guarded record, so a byte changed outside the field fails
 * too. Reading starts from a fresh record built from the expected bytes, so that an error in write
 * cannot be hidden by the same error in read.
 */
#include "runtime/fields/binary.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "field_test_support.hpp"

namespace cambio::fields {
namespace {

using namespace std::string_literals;
using testing::GuardedRecord;

constexpr std::size_t kAt = GuardedRecord::kOffset;

struct Case {
  // The value read back differs from the one written when it does not fit the field.
  std::int64_t value;
  std::string bytes;
  std::int64_t read_back;
};

TEST(BinaryTest, Binary16IsLittleEndianLow16Bits) {
  // 40000 is 0x9C40, stored as 40 9C and read back with its sign as 40000 - 65536 = -25536. The s
  // suffix keeps zero bytes inside the strings.
  const std::vector<Case> cases = {
      {1, "\x01\x00"s, 1},         {-1, "\xFF\xFF"s, -1},         {0x1234, "\x34\x12"s, 0x1234},
      {32767, "\xFF\x7F"s, 32767}, {-32768, "\x00\x80"s, -32768}, {40000, "\x40\x9C"s, -25536},
      {65537, "\x01\x00"s, 1},     {-65536, "\x00\x00"s, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    GuardedRecord record(2);
    write(record.record(), Binary16{kAt}, c.value);
    EXPECT_EQ(record.image(), GuardedRecord::guarded(c.bytes));
    EXPECT_EQ(read(GuardedRecord(c.bytes).const_record(), Binary16{kAt}), c.read_back);
  }
}

TEST(BinaryTest, Binary32IsLittleEndianLow32Bits) {
  // 0x100000005 loses the bit above the low 32 and reads back as 5.
  const std::vector<Case> cases = {
      {1, "\x01\x00\x00\x00"s, 1},
      {-2, "\xFE\xFF\xFF\xFF"s, -2},
      {0x12345678, "\x78\x56\x34\x12"s, 0x12345678},
      {std::numeric_limits<std::int32_t>::min(), "\x00\x00\x00\x80"s,
       std::numeric_limits<std::int32_t>::min()},
      {std::numeric_limits<std::int32_t>::max(), "\xFF\xFF\xFF\x7F"s,
       std::numeric_limits<std::int32_t>::max()},
      {0x1'0000'0005, "\x05\x00\x00\x00"s, 5},
      {0x8000'0000, "\x00\x00\x00\x80"s, std::numeric_limits<std::int32_t>::min()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    GuardedRecord record(4);
    write(record.record(), Binary32{kAt}, c.value);
    EXPECT_EQ(record.image(), GuardedRecord::guarded(c.bytes));
    EXPECT_EQ(read(GuardedRecord(c.bytes).const_record(), Binary32{kAt}), c.read_back);
  }
}

}  // namespace
}  // namespace cambio::fields
