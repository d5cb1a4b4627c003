// A file opened again after its last handle closed: the record manager keeps its mapping for a
// while, and must still see a file that was replaced, removed and made anew, or built under
// another name and renamed into place, as it is now on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/recmgr/layouts.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/recmgr/recmgr_fixture.hpp"

namespace cambio::testing::recmgr {
namespace {

namespace fs = std::filesystem;

class ReopenTest : public RecmgrTest {
 protected:
  Bytes record(char fill) const {
    return Bytes(static_cast<std::size_t>(layout_.record_length), fill);
  }

  // A file holding one record of `fill`, closed.
  void make(const std::string& path, char fill) {
    RecordFile file(layout_);
    ASSERT_EQ(file.create(path), kOk);
    ASSERT_EQ(file.open(path), kOk);
    ASSERT_EQ(file.insert(record(fill)), kOk);
    ASSERT_EQ(file.close(), kOk);
  }

  std::vector<Bytes> records(const std::string& path) {
    RecordFile file(layout_);
    EXPECT_EQ(file.open(path), kOk);
    std::vector<Bytes> all = walk(file, 0);
    file.close();
    return all;
  }

  Layout layout_ = one_key_layout();
};

TEST_F(ReopenTest, ClosedFileOpenedAgainSeesItsRecords) {
  make("C:\\DATA\\F.DAT", 'A');
  for (int round = 0; round < 3; ++round)
    EXPECT_EQ(records("C:\\DATA\\F.DAT"), std::vector<Bytes>{record('A')});
}

TEST_F(ReopenTest, FileReplacedByCreateIsSeenEmpty) {
  make("C:\\DATA\\F.DAT", 'A');
  EXPECT_EQ(records("C:\\DATA\\F.DAT").size(), 1u);
  RecordFile file(layout_);
  ASSERT_EQ(file.create("C:\\DATA\\F.DAT"), kOk) << "nobody has it open: it is replaced";
  EXPECT_TRUE(records("C:\\DATA\\F.DAT").empty());
}

TEST_F(ReopenTest, FileRemovedAndMadeAnewIsTheNewOne) {
  make("C:\\DATA\\F.DAT", 'A');
  EXPECT_EQ(records("C:\\DATA\\F.DAT"), std::vector<Bytes>{record('A')});
  for (const char* name : {"F.DAT", "F.DAT-lock", "F.DAT-locks"}) fs::remove(data_folder() / name);
  make("C:\\DATA\\F.DAT", 'B');
  EXPECT_EQ(records("C:\\DATA\\F.DAT"), std::vector<Bytes>{record('B')});
}

TEST_F(ReopenTest, FileBuiltUnderAnotherNameIsOpenedUnderItsOwn) {
  make("C:\\DATA\\F.NEW", 'A');
  fs::rename(data_folder() / "F.NEW", data_folder() / "F.DAT");
  for (const char* name : {"F.NEW-lock", "F.NEW-locks"}) fs::remove(data_folder() / name);

  RecordFile file(layout_);
  ASSERT_EQ(file.open("C:\\DATA\\F.DAT"), kOk);
  // Its lock files are those every other process finds beside the file.
  EXPECT_TRUE(fs::exists(data_folder() / "F.DAT-lock"));
  EXPECT_TRUE(fs::exists(data_folder() / "F.DAT-locks"));
  EXPECT_FALSE(fs::exists(data_folder() / "F.NEW-lock"));
  ASSERT_EQ(file.insert(record('B')), kOk);
  EXPECT_EQ(walk(file, 0), (std::vector<Bytes>{record('A'), record('B')}));
}

}  // namespace
}  // namespace cambio::testing::recmgr
