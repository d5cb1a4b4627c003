// QUITA: control characters and 0xFF become spaces in the first `length` bytes of the text
// area; every other byte, the host code page's letters and box characters included, stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/common_area_buffer.hpp"

extern "C" int QUITA(void* common, void* text, void* length);

namespace {

constexpr std::size_t kTextArea = 4096;

// Where two areas first differ, for a short message; npos when they are the same.
std::size_t first_difference(const std::string& got, const std::string& expected) {
  if (got.size() != expected.size()) return std::min(got.size(), expected.size());
  const auto [at, _] = std::mismatch(got.begin(), got.end(), expected.begin());
  return at == got.end() ? std::string::npos : static_cast<std::size_t>(at - got.begin());
}

TEST(TextCleaningTest, UnprintableBytesBecomeSpacesWithinTheLength) {
  // Every byte value once, then the rest of the area 0x01.
  std::string all(256, '\0');
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char>(i);
  std::string all_cleaned = all;
  for (std::size_t i = 0; i < 0x20; ++i) all_cleaned[i] = ' ';
  all_cleaned[0x7F] = ' ';
  all_cleaned[0xFF] = ' ';

  const std::string rest(kTextArea, '\x01');
  const std::string spaces(kTextArea, ' ');
  const struct {
    const char* name;
    std::string text;  // the start of the area; the rest is 0x01
    std::int32_t length;
    std::string cleaned;  // the whole area afterwards
  } kCases[] = {
      {"every byte", all, 256, all_cleaned + rest.substr(256)},
      {"accented letters and box characters stay",
       "Pe\xF1"
       "a \xC1vila\xB3\xC4\xDA\x80\xFE",
       15,
       "Pe\xF1"
       "a \xC1vila\xB3\xC4\xDA\x80\xFE" +
           rest.substr(15)},
      {"tab, line feed and carriage return", "A\tB\nC\rD", 7, "A B C D" + rest.substr(7)},
      {"only the length", "\x02\x03\x04\x05", 2, "  \x04\x05" + rest.substr(4)},
      {"length 0", "\x02", 0, "\x02" + rest.substr(1)},
      {"a length below 0 is 0", "\x02", -7, "\x02" + rest.substr(1)},
      {"the whole area", "", 4096, spaces},
      {"a length beyond the area stops at its end", "", 100000, spaces},
  };
  cambio::testing::CommonAreaBuffer common;
  for (const auto& c : kCases) {
    std::vector<char> area(kTextArea);  // exactly the area: a byte past it is seen
    const std::string start = c.text + rest.substr(c.text.size());
    std::copy(start.begin(), start.end(), area.begin());
    std::int32_t length = c.length;
    QUITA(common.data(), area.data(), &length);
    ASSERT_EQ(c.cleaned.size(), kTextArea) << c.name;
    EXPECT_EQ(first_difference(std::string(area.begin(), area.end()), c.cleaned), std::string::npos)
        << c.name;
    EXPECT_EQ(length, c.length) << c.name << ": the length is left as it was";
  }
}

}  // namespace
