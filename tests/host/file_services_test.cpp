// EXIST and REMOVE on 44-character host paths, confined to the data root; EXIST of record files
// kept on a server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/recmgr/layouts.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/support/postgresql_test_server.hpp"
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

// A root whose record files are on the tests' PostgreSQL server (the run of these cases on it).
class ServerFileServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(root_.path() / "recmgr.toml")) GTEST_SKIP() << "the files are not on a server";
  }
  cambio::testing::TempRoot root_;
};

// The server ends this process's session (a restart, a failover, an administrator) between
// EXISTs: a record file that is there is never answered "35", which would have the module make
// it anew, empty; one that is not there still is.
TEST_F(ServerFileServicesTest, ALostSessionNeverMakesARecordFileMissing) {
  namespace rm = cambio::testing::recmgr;
  const char* kPath = rm::kOneKeyPath;
  const std::vector<rm::Bytes> records = {
      rm::one_key_record("A", "a"), rm::one_key_record("B", "b"), rm::one_key_record("C", "c")};
  rm::RecordFile file(rm::one_key_layout());
  ASSERT_EQ(file.create(kPath), rm::kOk);
  ASSERT_EQ(file.open(kPath), rm::kOk);
  for (const rm::Bytes& record : records) ASSERT_EQ(file.insert(record), rm::kOk);
  ASSERT_EQ(file.close(), rm::kOk);
  EXPECT_EQ(exist(kPath), "00");

  const struct {
    const char* path;
    const char* result;
  } kCases[] = {{kPath, "00"}, {"C:\\DATA\\MISSING.DAT", "35"}, {kPath, "00"}};
  for (const auto& c : kCases) {
    std::string problem;
    ASSERT_GT(cambio::testing::end_sessions_of_this_process(&problem), 0) << problem;
    EXPECT_EQ(exist(c.path), c.result) << c.path << " after its session was ended";
  }

  ASSERT_EQ(file.open(kPath, RECMGR_MODE_READ_ONLY), rm::kOk);
  std::vector<rm::Bytes> kept;
  for (rm::Got got = file.get(RECMGR_OP_GET_FIRST, 0); got.status == rm::kOk;
       got = file.get(RECMGR_OP_GET_NEXT, 0)) {
    kept.push_back(got.record);
  }
  EXPECT_EQ(kept, records) << "nothing was made anew";
  ASSERT_EQ(file.close(), rm::kOk);

  // A server that cannot be reached cannot tell: "30", not "35".
  std::ofstream(root_.path() / "recmgr.toml")
      << "[storage]\nbackend = \"postgresql\"\nschema = \"unreachable\"\n"
         "connection = \"host=/nonexistent/cambio-no-server port=1\"\n";
  EXPECT_EQ(exist(kPath), "30");
}

}  // namespace
