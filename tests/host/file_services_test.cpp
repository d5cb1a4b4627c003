// EXIST and REMOVE on 44-character host paths, confined to the data root.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_root.hpp"

extern "C" {
// Both take a 44-character path field and write a two-character result, with no terminator on
// either.
int EXIST(void* file_path, void* result);
int REMOVE(void* file_path, void* result);
}

namespace {

namespace fs = std::filesystem;

std::string path44(const std::string& path) {
  // Fills with spaces, and would cut a path longer than 44 characters.
  std::string field = path;
  field.resize(44, ' ');
  return field;
}

std::string exist(const std::string& path) {
  std::string field = path44(path);
  // Question marks are no valid answer, so a result that was not written fails the comparison.
  char result[2] = {'?', '?'};
  EXIST(field.data(), result);
  return {result, 2};
}

std::string remove_file(const std::string& path) {
  std::string field = path44(path);
  char result[2] = {'?', '?'};
  REMOVE(field.data(), result);
  return {result, 2};
}

class FileServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_.path() / "C/DATA");
    std::ofstream(root_.path() / "C/DATA/ZUVOA01.DAT") << "x";
    // The two companions lie beside the data file so that REMOVE has something to clear away with
    // it.
    std::ofstream(root_.path() / "C/DATA/ZUVOA01.DAT-lock") << "";
    std::ofstream(root_.path() / "C/DATA/ZUVOA01.DAT-locks") << "";
  }
  cambio::testing::TempRoot root_;
};

TEST_F(FileServicesTest, ExistAnswersByTheFileBelowTheRoot) {
  // "00" means found, "35" no such file below the root, and "30" a path that is refused: one that
  // climbs out, one without a drive, and a blank one. Drive C: is the folder C of the root, and
  // case does not matter.
  const struct {
    const char* path;
    const char* result;
  } kCases[] = {
      {"C:\\DATA\\ZUVOA01.DAT", "00"}, {"c:\\data\\zuvoa01.dat", "00"},
      {"C:\\DATA\\ZUVOA02.DAT", "35"}, {"C:\\DATA\\..\\..\\etc\\passwd", "30"},
      {"/etc/passwd", "30"},           {"", "30"},
  };
  for (const auto& c : kCases) EXPECT_EQ(exist(c.path), c.result) << c.path;
}

TEST_F(FileServicesTest, RemoveDeletesTheFileAndItsCompanions) {
  EXPECT_EQ(remove_file("C:\\DATA\\ZUVOA01.DAT"), "00");
  EXPECT_FALSE(fs::exists(root_.path() / "C/DATA/ZUVOA01.DAT"));
  EXPECT_FALSE(fs::exists(root_.path() / "C/DATA/ZUVOA01.DAT-lock"));
  EXPECT_FALSE(fs::exists(root_.path() / "C/DATA/ZUVOA01.DAT-locks"));
  // A second removal finds nothing and says so.
  EXPECT_EQ(remove_file("C:\\DATA\\ZUVOA01.DAT"), "35");
  EXPECT_EQ(remove_file("C:\\DATA\\..\\..\\..\\tmp\\x"), "30");
  EXPECT_EQ(remove_file("C:\\DATA"), "30") << "a folder is not removed";
  // The refused call must also have left the folder in place.
  EXPECT_TRUE(fs::is_directory(root_.path() / "C/DATA"));
}

}  // namespace
