// The run-time's own routines, called through their C entry points as a module calls them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "cambio/runtime.h"
#include "runtime/text_file.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace fs = std::filesystem;

// Receives the status of each text_file call. It starts at -1 rather than 0, so a first open that
// left it alone would not pass for a success.
std::int16_t g_status = -1;

// Makes one RT_TEXT_FILE call with every argument passed by address. The buffer is taken by value,
// so the routine gets writable bytes of its own. Its length travels as a 16-bit signed number, so
// keep records at or below 32767 bytes.
int text_file(std::int16_t function, char* handle, std::string buffer) {
  auto length = static_cast<std::int16_t>(buffer.size());
  return RT_TEXT_FILE(&function, handle, buffer.data(), &length, &g_status);
}

TEST(RtToupperTest, UpperCasesExactlyTheGivenLength) {
  char field[] = "abc-xyz.dat tail";
  // Eleven bytes cover "abc-xyz.dat", 7 for the name and 4 for the extension, so " tail" has to
  // stay in lower case.
  std::int16_t length = 11;
  EXPECT_EQ(RT_TOUPPER(field, &length), 0);
  EXPECT_STREQ(field, "ABC-XYZ.DAT tail");
  length = -1;
  EXPECT_EQ(RT_TOUPPER(field, &length), 1);
  EXPECT_STREQ(field, "ABC-XYZ.DAT tail");
}

class PlatformFilesTest : public ::testing::Test {
 protected:
  cambio::testing::TempRoot root_;
};

TEST_F(PlatformFilesTest, CreateDirMakesTheFolderAndItsParentsBelowTheRoot) {
  std::string field(200, ' ');
  // The name ends at the first space, so "trailing" takes no part in it, and the drive "C:"
  // becomes the folder C below the root.
  field.replace(0, 31, "C:\\QUEN\\TEXTOS\\00000042 trailing");
  EXPECT_EQ(RT_CREATE_DIR(field.data()), 0);
  EXPECT_TRUE(fs::is_directory(root_.path() / "C/QUEN/TEXTOS/00000042"));
  EXPECT_EQ(RT_CREATE_DIR(field.data()), 0) << "a folder that exists already is fine";
}

TEST_F(PlatformFilesTest, CreateDirRefusesToLeaveTheRoot) {
  const fs::path outside = root_.path().parent_path() / "cambio-escape-test";
  // A folder left by an earlier run would make the final checks fail even though this run created
  // nothing.
  fs::remove_all(outside);
  // From C below the root, the first ".." reaches the root and the second its parent, so the name
  // points exactly at outside.
  const std::string escape = "C:\\..\\..\\cambio-escape-test" + std::string(200, ' ');
  EXPECT_NE(RT_CREATE_DIR(const_cast<char*>(escape.data())), 0);
  const std::string absolute = "/tmp/cambio-escape-test" + std::string(200, ' ');
  EXPECT_NE(RT_CREATE_DIR(const_cast<char*>(absolute.data())), 0);
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_FALSE(fs::exists("/tmp/cambio-escape-test"));
}

TEST_F(PlatformFilesTest, CreateDirReadsNoFurtherThanItsField) {
  std::string field(200, 'A');  // no space, no NUL: the name ends with the field
  // The prefix takes 3 of the 200 bytes, which leaves the 197 letters expected below.
  field.replace(0, 3, "C:\\");
  field += "IGNORED";
  EXPECT_EQ(RT_CREATE_DIR(field.data()), 0);
  EXPECT_TRUE(fs::is_directory(root_.path() / "C" / std::string(197, 'A')));
}

TEST_F(PlatformFilesTest, TextFileWritesOneLinePerRecordWithoutTrailingSpaces) {
  // Opening a file for output does not make its folder, so the test does.
  fs::create_directories(root_.path() / "C/OUT");
  char handle[RT_TEXT_HANDLE_SIZE] = {};
  EXPECT_EQ(text_file(RT_TEXT_OPEN_OUTPUT, handle, "C:\\OUT\\REPORT.TXT  more"), 0);
  EXPECT_EQ(g_status, 0);
  EXPECT_EQ(text_file(RT_TEXT_WRITE, handle, "first line" + std::string(200, ' ')), 0);
  // A record of nothing but spaces still gives a line, an empty one; leading spaces, as in the
  // next record, are kept.
  EXPECT_EQ(text_file(RT_TEXT_WRITE, handle, std::string(20, ' ')), 0);
  EXPECT_EQ(text_file(RT_TEXT_WRITE, handle, "  third"), 0);
  EXPECT_EQ(text_file(RT_TEXT_CLOSE, handle, ""), 0);
  EXPECT_EQ(root_.read("C/OUT/REPORT.TXT"), "first line\n\n  third\n");
  EXPECT_EQ(cambio::rt::open_text_file_count(), 0u);
}

TEST_F(PlatformFilesTest, TextFileAnswersBadRequestsWithStatuses) {
  char handle[RT_TEXT_HANDLE_SIZE];
  std::memset(handle, 'x', sizeof handle);  // never opened: garbage, not a pointer
  EXPECT_EQ(text_file(RT_TEXT_WRITE, handle, "line"), RT_TEXT_NOT_OPEN);
  EXPECT_EQ(g_status, RT_TEXT_NOT_OPEN);
  EXPECT_EQ(text_file(RT_TEXT_CLOSE, handle, ""), RT_TEXT_NOT_OPEN);
  EXPECT_EQ(text_file(9, handle, ""), RT_TEXT_BAD_FUNCTION);
  // This ".." climbs only from C to the root itself, and the path is refused all the same.
  EXPECT_EQ(text_file(RT_TEXT_OPEN_OUTPUT, handle, "C:\\..\\ESCAPE.TXT"), RT_TEXT_PATH_REFUSED);
  EXPECT_EQ(text_file(RT_TEXT_OPEN_OUTPUT, handle, "C:\\NOFOLDER\\F.TXT"), RT_TEXT_IO_ERROR);
  EXPECT_EQ(text_file(RT_TEXT_OPEN_OUTPUT, handle, ""), RT_TEXT_BAD_LENGTH);

  fs::create_directories(root_.path() / "C");
  ASSERT_EQ(text_file(RT_TEXT_OPEN_OUTPUT, handle, "C:\\F.TXT"), 0);
  EXPECT_EQ(text_file(RT_TEXT_OPEN_OUTPUT, handle, "C:\\G.TXT"), RT_TEXT_ALREADY_OPEN);
  char copy[RT_TEXT_HANDLE_SIZE];
  // The copy has to be taken while the file is open, so that it holds the bytes of a handle that
  // did work once.
  std::memcpy(copy, handle, sizeof copy);
  ASSERT_EQ(text_file(RT_TEXT_CLOSE, handle, ""), 0);
  EXPECT_EQ(text_file(RT_TEXT_WRITE, copy, "late"), RT_TEXT_NOT_OPEN)
      << "a stale copy of a closed handle reaches nothing";
}

}  // namespace
