// Keplr995 and KEPLR01: the folder rule that completes a location, and the default location of
// a routine without an entry, with the error-log line that tells an administrator about it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "cambio/runtime.h"
#include "records/common_area.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/temp_root.hpp"

extern "C" {
int KEPLR995(void* common, void* routine_name, void* first_location, void* second_location);
int KEPLR01(void* common, void* routine_name, void* location, void* record_length, void* page_size,
            void* result);
}

namespace {

namespace ca = cambio::records::common_area;

// Fills a value with spaces to the width of its fixed field; a longer value would be cut to that
// width.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

TEST(Keplr995Test, AFolderGetsTheRoutinesFileNameAndAnythingElseIsLeftAsItIs) {
  // Three characters, 29 and one more make 33; the 11 of ZUVOA01.DAT bring the location to exactly
  // 44, the longest that fits.
  const std::string folder33 = "C:\\" + std::string(29, 'F') + "\\";  // room for ZUVOA01.DAT
  // Only a location ending in a backslash or a slash counts as a folder, so D:\DATA stays as it
  // is. The first and second locations are completed independently. A blank routine name gives no
  // file name, and a folder of 34 characters would need 45 with the name added; both leave the
  // location untouched.
  const struct {
    std::string routine, first, second, first_after, second_after;
  } kCases[] = {
      {"HUSKA02 ", "C:\\CAMBIO\\QUEUE\\", "", "C:\\CAMBIO\\QUEUE\\HUSKA02.DAT", ""},
      {"ZUVOA01 ", "C:\\CAMBIO\\DATA\\ZUVOA01.DAT", "D:\\COPY\\", "C:\\CAMBIO\\DATA\\ZUVOA01.DAT",
       "D:\\COPY\\ZUVOA01.DAT"},
      {"ZUVOA01 ", "D:/DATA/", "D:\\DATA", "D:/DATA/ZUVOA01.DAT", "D:\\DATA"},
      {"ZUVOA01 ", "", "", "", ""},
      {"ZUVOA01 ", folder33, "", folder33 + "ZUVOA01.DAT", ""},
      {"ZUVOA01 ", "C" + folder33, "", "C" + folder33, ""},  // one character too long
      {"        ", "C:\\DATA\\", "", "C:\\DATA\\", ""},
  };
  cambio::testing::CommonAreaBuffer common;
  for (const auto& c : kCases) {
    std::string routine = c.routine;
    std::string first = padded(c.first, 44), second = padded(c.second, 44);
    ::testing::internal::CaptureStderr();
    // Both locations are changed in place. What the call writes to stderr is captured and dropped,
    // so a message there is not checked.
    KEPLR995(common.data(), routine.data(), first.data(), second.data());
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, padded(c.first_after, 44)) << c.first;
    EXPECT_EQ(second, padded(c.second_after, 44)) << c.second;
    EXPECT_EQ(routine, c.routine);
    rt_cancel("keplr995");  // as the module does after every call
  }
}

class Keplr01Test : public ::testing::Test {
 protected:
  // The log line starts with this date and time, so the clock is fixed to make the whole line
  // comparable.
  void SetUp() override { rt_set_clock("2026122209300000"); }
  void TearDown() override { rt_clear_clock(); }
};

TEST_F(Keplr01Test, TheDefaultFolderGivesTheLocationAndEveryCallIsLogged) {
  // The user code 42 is printed with eight digits. Two spaces follow ZUVOA99 because the
  // seven-letter name is filled to eight characters before the separating space.
  const std::string prefix =
      "20261222 09300000 user=00000042 branch=0101 routine=ZUVOA99  has no file-location entry "
      "in HOST\\FILELOC.DAT; ";
  // Three characters, 40 and one more make 44: the folder alone is short enough to be accepted as
  // a location, but no file name fits after it.
  const std::string folder44 = "C:\\" + std::string(40, 'F') + "\\";
  const struct {
    std::string configuration, location, result, logged;
  } kCases[] = {
      {"DEFAULT 0 0 C:\\CAMBIO\\DATA\\\n", "C:\\CAMBIO\\DATA\\ZUVOA99.DAT", "00",
       "the default location C:\\CAMBIO\\DATA\\ZUVOA99.DAT is given"},
      {"ZUVOA01 461 1024 C:\\CAMBIO\\DATA\\ZUVOA01.DAT\n", "", "35",
       "no location is given: the table has no DEFAULT entry"},
      {"DEFAULT 0 0 C:\\CAMBIO\\DATA\\ALL.DAT\n", "", "35",
       "no location is given: the DEFAULT entry's first location C:\\CAMBIO\\DATA\\ALL.DAT is "
       "no folder"},
      {"DEFAULT 0 0 " + folder44 + "\n", "", "35",
       "no location is given: the DEFAULT folder " + folder44 +
           " cannot take the file name within 44 characters"},
  };
  for (const auto& c : kCases) {
    // A new root for each case starts without a log, so the comparison below also proves that the
    // call wrote exactly one line.
    cambio::testing::TempRoot root;
    std::filesystem::create_directories(root.path() / "HOST");
    std::ofstream(root.path() / "HOST" / "FILELOC.CFG") << c.configuration;
    cambio::testing::CommonAreaBuffer common;
    cambio::fields::write(common.record(), ca::user_code, 42);
    cambio::fields::write(common.record(), ca::branch_code, "0101");

    char routine[] = "ZUVOA99 ";
    // The outputs start with values that no case expects, so one that KEPLR01 leaves unwritten
    // shows up.
    std::string location(44, 'L');
    std::int16_t record_length = 7, page_size = 9;
    char result[2] = {'?', '?'};
    KEPLR01(common.data(), routine, location.data(), &record_length, &page_size, result);
    // Without a default the location must come back as 44 spaces, not with the old L's still in
    // it.
    EXPECT_EQ(location, padded(c.location, 44)) << c.configuration;
    EXPECT_EQ(std::string(result, 2), c.result) << c.configuration;
    // The lengths are zero in every case, both when a default location is given and when it is
    // refused.
    EXPECT_EQ(record_length, 0);
    EXPECT_EQ(page_size, 0);
    EXPECT_STREQ(routine, "ZUVOA99 ");
    EXPECT_EQ(root.read("HOST/ERRORS.LOG"), prefix + c.logged + "\n") << c.configuration;
  }
}

}  // namespace
