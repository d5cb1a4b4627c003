// A record as text: every byte can be told from the line, and no line holds a control byte.
#include "apps/cambio-files/record_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;
using cambio::files::escape_record;
using cambio::files::hex_dump;

TEST(RecordTextTest, PrintableAsciiStaysAndEveryOtherByteIsEscaped) {
  const struct {
    std::string bytes;
    std::string text;
  } kCases[] = {
      {"", ""},
      {" AZaz09~", " AZaz09~"},  // the ends of printable ASCII
      {"\\", "\\\\"},
      {"\\x41", "\\\\x41"},  // an escape in the data does not read as one
      {"\x00\x1f\x7f\x80\xff"s, "\\x00\\x1f\\x7f\\x80\\xff"},
      {"A\r\nB\t", "A\\x0d\\x0aB\\x09"},
  };
  for (const auto& c : kCases) EXPECT_EQ(escape_record(c.bytes), c.text);
}

TEST(RecordTextTest, HexDumpShowsSixteenBytesALineWithTheirOffset) {
  std::string bytes;
  for (int i = 0; i < 18; ++i) bytes += static_cast<char>(0x3C + i * 3);
  EXPECT_EQ(hex_dump(bytes),
            "  0000  3c 3f 42 45 48 4b 4e 51  54 57 5a 5d 60 63 66 69  <?BEHKNQTWZ]`cfi\n"
            "  0010  6c 6f                                             lo\n");
  EXPECT_EQ(hex_dump(""), "");
  EXPECT_EQ(hex_dump("\x00\x7f\x80"s),
            "  0000  00 7f 80                                          ...\n");
}

}  // namespace
