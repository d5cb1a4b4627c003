/*
 * Checks text and raw byte fields, which differ mainly in how a short value is filled up: text
 * with spaces, bytes with zeros. Both cut a long value on the right. Reads return views into the
 * record instead of copies, so a value read from a record may overlap the field it is then written
 * to, and the write has to cope with that.
 */
#include "runtime/fields/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "field_test_support.hpp"

namespace cambio::fields {
namespace {

using namespace std::string_literals;
using testing::GuardedRecord;

constexpr std::size_t kAt = GuardedRecord::kOffset;

// The record starts out filled with '?', so any byte of the field that the write skips would show
// up in the image. Leading spaces in the value are kept, and an empty value blanks the whole
// field.
TEST(TextTest, WritesLeftAlignedSpacePaddedAndCutOnTheRight) {
  struct Case {
    std::string_view value;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"AB", "AB   "}, {"ABCDE", "ABCDE"}, {"ABCDEFG", "ABCDE"}, {"", "     "}, {" A", " A   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    GuardedRecord record(5);
    write(record.record(), Text{kAt, 5}, c.value);
    EXPECT_EQ(record.image(), GuardedRecord::guarded(c.expected));
  }
}

// Trailing spaces are part of the result, so a caller that wants "EUR" has to trim it. The view
// points into the record and shows later changes to those bytes.
TEST(TextTest, ReadsTheWholeFieldInPlace) {
  const GuardedRecord record("EUR  "s);
  const std::string_view value = read(record.const_record(), Text{kAt, 5});
  EXPECT_EQ(value, "EUR  ");
  EXPECT_EQ(value.data(), record.image().data() + kAt);
  const std::span<const char> bytes = read(record.const_record(), Bytes{kAt + 1, 2});
  EXPECT_EQ(bytes.data(), record.image().data() + kAt + 1);
  EXPECT_EQ(bytes.size(), 2U);
}

TEST(TextTest, CopiesFromTheSameRecordEvenOverlapping) {
  std::string area = "ABCDEFGH";
  const Record record(area.data(), area.size());
  // The source is bytes 0 to 4 and the target is bytes 2 to 6. A plain front-to-back copy would
  // reread bytes it had already overwritten and give "ABABABAH".
  write(record, Text{2, 5}, read(record, Text{0, 5}));
  EXPECT_EQ(area, "ABABCDEH");
}

TEST(BytesTest, WritesRawZeroFilledAndFills) {
  GuardedRecord record(4);
  // The s suffix makes these std::string literals, which keep embedded zero bytes; a plain C
  // string would end at the first one.
  write(record.record(), Bytes{kAt, 4}, "\x01\xFF"s);
  EXPECT_EQ(record.image(), GuardedRecord::guarded("\x01\xFF\x00\x00"s));
  write(record.record(), Bytes{kAt, 4}, "\x00\x01\x02\x03\x04"s);
  EXPECT_EQ(record.image(), GuardedRecord::guarded("\x00\x01\x02\x03"s));

  // The fills build on the bytes left by the writes above, so their order matters. Each one
  // touches just its own field, which is why the final 03 survives both.
  fill(record.record(), Bytes{kAt + 1, 2}, '\x7F');
  EXPECT_EQ(record.image(), GuardedRecord::guarded("\x00\x7F\x7F\x03"s));
  fill(record.record(), Text{kAt, 3}, ' ');
  EXPECT_EQ(record.image(), GuardedRecord::guarded("   \x03"s));
}

}  // namespace
}  // namespace cambio::fields
