// Text from outside shown on a terminal: every character kept but those a terminal acts on,
// which come out as \xNN, a byte at a time.
#include "runtime/terminal_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using cambio::rt::terminal_text;

TEST(TerminalTextTest, ControlsAndBytesThatAreNoUtf8AreEscapedAndEverythingElseKept) {
  const struct {
    std::string text;
    std::string shown;
  } kCases[] = {
      {"C:\\CAMBIO\\DATA\\ZUVOA02.DAT", "C:\\CAMBIO\\DATA\\ZUVOA02.DAT"},
      {"ANA PÉREZ ñ ┌─┐ € 😀", "ANA PÉREZ ñ ┌─┐ € 😀"},
      {"\x1b[2J\x1b]0;owned\x07", "\\x1b[2J\\x1b]0;owned\\x07"},
      {std::string("A\0B", 3), "A\\x00B"},
      {"tab\tline\ncr\rdel\x7f", "tab\\x09line\\x0acr\\x0ddel\\x7f"},
      {"\xc2\x9b"
       "31m",
       "\\xc2\\x9b31m"},                                             // U+009B, a CSI
      {"\xc2\x80\xc2\x9f\xc2\xa0", "\\xc2\\x80\\xc2\\x9f\xc2\xa0"},  // C1 ends; U+00A0 is shown
      {"\x9b"
       "31m",
       "\\x9b31m"},                                             // a CSI of an 8-bit terminal
      {"\xe9t\xe9", "\\xe9t\\xe9"},                             // Latin-1, no UTF-8
      {"\xc0\xaf \xe0\x80\xaf", "\\xc0\\xaf \\xe0\\x80\\xaf"},  // overlong forms of '/'
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                      // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},             // above U+10FFFF
      {"cut \xe2\x82", "cut \\xe2\\x82"},                       // a sequence cut short
      {"\xe2\x80\xaeTXT.EXE", "\\xe2\\x80\\xaeTXT.EXE"},        // U+202E turns the line around
      {"\xe2\x81\xa6x\xe2\x81\xa9", "\\xe2\\x81\\xa6x\\xe2\\x81\\xa9"},  // U+2066, U+2069
      {"\\x1b stays", "\\x1b stays"},
      {"", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(terminal_text(c.text), c.shown) << c.shown;
    EXPECT_EQ(terminal_text(c.shown), c.shown) << "shown again unchanged: " << c.shown;
  }
}

}  // namespace
