/*
 * Checks that Record and ConstRecord are bounds-checked views over memory owned by the caller. A
 * field is requested by offset and width and comes back as a span into that same memory, so a
 * write through it changes the caller's array. The death tests cover field directly and then the
 * typed codecs, which have to reach the same check with their own byte widths.
 */
#include "runtime/fields/record.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "runtime/fields/fields.hpp"

namespace cambio::fields {
namespace {

// Equal data pointers prove that no constructor or conversion copies the bytes. The array
// therefore has to outlive the views. A Record converts implicitly to a ConstRecord.
TEST(RecordTest, ViewsTheHostBytesInPlace) {
  std::array<char, 8> area{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
  void* untyped = area.data();
  const Record from_void(untyped, area.size());
  const Record from_chars(area.data(), area.size());
  const Record from_span{std::span<char>(area)};
  const ConstRecord from_record = from_span;
  const ConstRecord from_const_void(static_cast<const void*>(area.data()), area.size());
  for (const ConstRecord view :
       {ConstRecord(from_void), ConstRecord(from_chars), from_record, from_const_void}) {
    EXPECT_EQ(view.data(), area.data());
    EXPECT_EQ(view.size(), area.size());
  }

  const std::span<char> field = from_chars.field(2, 3);
  EXPECT_EQ(field.data(), area.data() + 2);
  EXPECT_EQ(field.size(), 3U);
  field[0] = 'x';
  EXPECT_EQ(area[2], 'x');
  // A field may end exactly at the end of the record, and may be empty there.
  EXPECT_EQ(from_record.field(5, 3).data(), area.data() + 5);
  EXPECT_TRUE(from_record.field(8, 0).empty());
}

TEST(RecordDeathTest, FieldOutsideTheRecordStopsWithItsPlace) {
  struct Case {
    std::size_t offset;
    std::size_t width;
    const char* message;
  };
  // The wrapping case shows why offset + width cannot simply be compared with the size: the sum
  // would be 1 and would pass. An empty field is allowed at offset 8, the end of the record, but
  // not at offset 9. The expected text for the largest offset assumes a 64-bit std::size_t.
  const std::vector<Case> cases = {
      {6, 3, "offset 6, width 3 does not fit a record of size 8"},
      {8, 1, "offset 8, width 1 does not fit a record of size 8"},
      {0, 9, "offset 0, width 9 does not fit a record of size 8"},
      {9, 0, "offset 9, width 0 does not fit a record of size 8"},
      // offset + width wraps around to 1.
      {std::numeric_limits<std::size_t>::max(), 2,
       "offset 18446744073709551615, width 2 does not fit a record of size 8"},
  };
  std::array<char, 8> area{};
  const Record record(area.data(), area.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_DEATH(record.field(c.offset, c.width), c.message);
    EXPECT_DEATH(ConstRecord(record).field(c.offset, c.width), c.message);
  }
}

// Each field starts inside the record or at its end and runs one byte past it. The message reports
// bytes, not digits: Packed{4, 9} holds nine digits and a sign in 5 bytes, and 4 + 5 is 9, one
// more than the record holds.
TEST(RecordDeathTest, EveryCodecChecksItsField) {
  std::array<char, 8> area{};
  const Record record(area.data(), area.size());
  EXPECT_DEATH(read(record, Zoned{6, 3}), "offset 6, width 3 .*size 8");
  EXPECT_DEATH(write(record, SignedZoned{7, 2}, 1), "offset 7, width 2 .*size 8");
  EXPECT_DEATH(write(record, Packed{4, 9}, 1), "offset 4, width 5 .*size 8");
  EXPECT_DEATH(read(record, Binary32{5}), "offset 5, width 4 .*size 8");
  EXPECT_DEATH(write(record, Binary16{7}, 1), "offset 7, width 2 .*size 8");
  EXPECT_DEATH(write(record, Text{1, 8}, "x"), "offset 1, width 8 .*size 8");
  EXPECT_DEATH(fill(record, Bytes{8, 1}, ' '), "offset 8, width 1 .*size 8");
}

}  // namespace
}  // namespace cambio::fields
