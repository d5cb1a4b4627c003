// A host file with a routine name is opened where the file-location table says under that name:
// a file entry, a folder completed with the routine's file name, or the layout's own path when
// there is no entry; a table that cannot be had opens nothing anywhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cambio/recmgr.h"
#include "host/files/keyed_file.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/temp_root.hpp"

namespace {

constexpr cambio::host::KeySegment kKey[] = {{1, 8, 0}};
constexpr cambio::host::HostFileLayout kNotes{
    "C:\\TEST\\BUILTIN.DAT", 40, 512, kKey, nullptr, "TESTA09"};

TEST(HostFileLocationTest, TheTableSaysWhereARoutinesFileIs) {
  const std::string folder41 = "D:\\" + std::string(37, 'F') + "\\";  // no room for TESTA09.DAT
  const struct {
    std::string configuration;
    int status;
    std::string host_path;  // where the file is found, when the open succeeds
    std::string file;       // that file below the root
  } kCases[] = {
      {"ZUVOA01 461 1024 C:\\X\\Z1.DAT\n", RECMGR_STATUS_OK, "C:\\TEST\\BUILTIN.DAT",
       "C/TEST/BUILTIN.DAT"},
      {"TESTA09 40 512 D:\\ELSE\\T.DAT D:\\COPY\\T.DAT\n", RECMGR_STATUS_OK, "D:\\ELSE\\T.DAT",
       "D/ELSE/T.DAT"},
      {"testa09 999 4096 D:\\DIR\\\n", RECMGR_STATUS_OK, "D:\\DIR\\TESTA09.DAT",
       "D/DIR/TESTA09.DAT"},
      {"TESTA09 40 512 " + folder41 + "\n", RECMGR_STATUS_INVALID_FILE_NAME, "", ""},
      {"TESTA09 40 512\n", RECMGR_STATUS_FILE_NOT_FOUND, "", ""},  // no table is made
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.configuration);
    cambio::testing::TempRoot root;
    std::filesystem::create_directories(root.path() / "HOST");
    std::ofstream(root.path() / "HOST" / "FILELOC.CFG") << c.configuration;
    cambio::testing::CommonAreaBuffer common;

    cambio::host::KeyedFile file(kNotes);
    ::testing::internal::CaptureStderr();
    const int status = file.open(common.data());
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, c.status);
    EXPECT_EQ(file.host_path(), c.host_path);
    if (status == RECMGR_STATUS_OK) {
      EXPECT_EQ(file.insert(common.data(), std::string(40, 'N')), RECMGR_STATUS_OK);
      EXPECT_TRUE(std::filesystem::is_regular_file(root.path() / c.file));
    }
    file.close(common.data());
    EXPECT_EQ(std::filesystem::exists(root.path() / "C" / "TEST" / "BUILTIN.DAT"),
              c.file == "C/TEST/BUILTIN.DAT")
        << "nothing is made at the built-in path unless that is the file";
    EXPECT_FALSE(std::filesystem::exists(root.path() / "D" / std::string(37, 'F')));
  }
}

}  // namespace
