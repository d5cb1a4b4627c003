// The host's text on a terminal: code page 850 (or the one CAMBIO_HOST_CODE_PAGE names) for the
// bytes from 0x80 up, printable ASCII as it is, the control bytes as the symbols a DOS screen
// shows.
#include "host/printing/code_page.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

TEST(CodePageTest, BytesBecomeTheirCharacters) {
  const struct {
    unsigned char byte;
    const char* utf8;
  } kCases[] = {
      {0xA5, "Ñ"}, {0xA4, "ñ"}, {0xA0, "á"}, {0x82, "é"}, {0xA1, "í"}, {0xA2, "ó"},
      {0xA3, "ú"}, {0x90, "É"}, {0x81, "ü"}, {0xA8, "¿"}, {0xAD, "¡"}, {0x80, "Ç"},
      {0xC4, "─"}, {0xB3, "│"}, {0xDA, "┌"}, {0xBF, "┐"}, {0xC0, "└"}, {0xD9, "┘"},
      {0xC3, "├"}, {0xB4, "┤"}, {0xC5, "┼"}, {0xCD, "═"}, {0xBA, "║"}, {0xC9, "╔"},
      {0xBC, "╝"}, {0xB0, "░"}, {0xDB, "█"}, {0xE1, "ß"}, {0xF8, "°"}, {0xFF, "\u00A0"},
      {0xB5, "Á"}, {0xD6, "Í"}, {0xE0, "Ó"}, {0xE9, "Ú"}, {0xD3, "Ë"}, {0x01, "☺"},
      {0x1B, "←"}, {0x7F, "⌂"}, {0x00, " "},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(cambio::host::host_text_to_utf8(std::string(1, static_cast<char>(c.byte))), c.utf8)
        << std::hex << int{c.byte};
  }
}

TEST(CodePageTest, PrintableAsciiIsUnchanged) {
  std::string ascii;
  for (char c = 0x20; c < 0x7F; ++c) ascii += c;
  EXPECT_EQ(cambio::host::host_text_to_utf8(ascii), ascii);
}

TEST(CodePageTest, ALineKeepsItsOrderAndEveryByteHasACharacterOfItsOwn) {
  EXPECT_EQ(cambio::host::host_text_to_utf8("\xDA\xC4\xBF\n\xB3 A\xA5O \xB3"), "┌─┐◙│ AÑO │");
  std::set<char32_t> seen;
  for (int byte = 0x01; byte <= 0xFF; ++byte) {
    seen.insert(cambio::host::host_character(static_cast<unsigned char>(byte)));
  }
  // 0x00 shows as a space; the DOS screen's symbols for 0x14 and 0x15 are code page 850's
  // 0xF4 and 0xF5 (¶ and §); every other byte shows as a character of its own.
  EXPECT_EQ(seen.size(), 253u);
}

// Accented capitals of a name read as letters, not box pieces.
TEST(CodePageTest, AccentedCapitalsOfCodePage850ReadAsLetters) {
  EXPECT_EQ(cambio::host::host_text_to_utf8("\xB5LVARO MART\xD6NEZ L\xE0PEZ"),
            "ÁLVARO MARTÍNEZ LÓPEZ");
}

// Another code page by setting; a page iconv does not know falls back to 850.
TEST(CodePageTest, TheSettingNamesAnotherCodePage) {
  ::setenv("CAMBIO_HOST_CODE_PAGE", "CP437", 1);
  EXPECT_EQ(cambio::host::host_text_to_utf8("\xB5\xA5"), "╡Ñ");
  ::setenv("CAMBIO_HOST_CODE_PAGE", "NO-SUCH-PAGE", 1);
  EXPECT_EQ(cambio::host::host_text_to_utf8("\xB5\xA5"), "ÁÑ");
  ::unsetenv("CAMBIO_HOST_CODE_PAGE");
}

// ISO-8859-1 reads 0x80 to 0x9F as the C1 controls (0x9B a CSI, which a terminal takes for
// ESC '['): they show as U+FFFD, as a byte a page leaves unassigned does, and an operator's
// text cannot bring one in.
TEST(CodePageTest, APageThatReadsC1ControlsShowsNoneOfThem) {
  ::setenv("CAMBIO_HOST_CODE_PAGE", "ISO-8859-1", 1);
  EXPECT_EQ(cambio::host::host_text_to_utf8("\x9B"
                                            "31m\x85\x80\x9F\xE9\xA0"),
            "\uFFFD"
            "31m\uFFFD\uFFFD\uFFFD\u00E9\u00A0");
  std::string bad;
  EXPECT_EQ(cambio::host::utf8_to_host_text("A\u009B"
                                            "31m",
                                            &bad),
            "");
  EXPECT_EQ(bad, "\u009B");
  EXPECT_EQ(cambio::host::utf8_to_host_text("A\uFFFD", &bad), "")
      << "no byte is written for the character that stands for none";
  EXPECT_EQ(cambio::host::utf8_to_host_text("JOS\u00C9", &bad), "JOS\xC9");
  ::unsetenv("CAMBIO_HOST_CODE_PAGE");
}

}  // namespace
