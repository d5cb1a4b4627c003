// What is made below the data root, and how: the modes of files and folders whatever the umask,
// in a root of its owner's and in one whose group reads it, and outputs that never go through a
// link below the root.
#include "runtime/root_files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_root.hpp"

namespace {

namespace fs = std::filesystem;
namespace rt = cambio::rt;

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::string contents_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The umask of the test process for the life of the object.
class Umask {
 public:
  explicit Umask(mode_t mask) : before_(::umask(mask)) {}
  ~Umask() { ::umask(before_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t before_;
};

struct ModesCase {
  const char* name;
  mode_t umask;
  bool group;  // the root's folder set-group-ID
};

class RootFilesModesTest : public ::testing::TestWithParam<ModesCase> {
 protected:
  cambio::testing::TempRoot root_;
  cambio::testing::TempRoot elsewhere_;  // a folder outside the root (the root is set back)
};

TEST_P(RootFilesModesTest, WhatIsMadeHasTheRootsModesWhateverTheUmask) {
  const ModesCase& c = GetParam();
  const fs::path root = root_.path();
  rt_set_root(root.c_str());
  if (c.group) {
    ASSERT_EQ(::chmod(root.c_str(), rt::kGroupModes.folder), 0);
  }
  const rt::FileModes expected = c.group ? rt::kGroupModes : rt::kOwnerModes;
  const Umask mask(c.umask);

  ASSERT_EQ(rt::make_folders((root / "HOST/SPOOL/PARTIAL").string()), 0);
  const int appended =
      rt::open_output((root / "C/LOGS/ERRORS.LOG").string(), O_WRONLY | O_CREAT | O_APPEND, true);
  ASSERT_GE(appended, 0) << std::strerror(errno);
  ::close(appended);
  std::string temporary;
  const int partial = rt::open_temporary_output((root / "HOST/REPORTS.PDF").string(), &temporary);
  ASSERT_GE(partial, 0) << std::strerror(errno);
  ::close(partial);
  const int side = rt::open_output((root / "STORE-locks").string(), O_RDWR | O_CREAT, false, 0600);
  ASSERT_GE(side, 0);
  ::close(side);
  // Outside the root, its owner's only, whatever the root's group.
  const int outside = rt::open_output((elsewhere_.path() / "made/PDF").string(),
                                      O_WRONLY | O_CREAT | O_TRUNC, true);
  ASSERT_GE(outside, 0);
  ::close(outside);

  const struct {
    fs::path path;
    mode_t mode;
  } expectations[] = {
      {root / "HOST", expected.folder},
      {root / "HOST/SPOOL", expected.folder},
      {root / "HOST/SPOOL/PARTIAL", expected.folder},
      {root / "C", expected.folder},
      {root / "C/LOGS", expected.folder},
      {root / "C/LOGS/ERRORS.LOG", expected.file},
      {temporary, expected.file},
      {root / "STORE-locks", 0600},
      {elsewhere_.path() / "made", rt::kOwnerModes.folder},
      {elsewhere_.path() / "made/PDF", rt::kOwnerModes.file},
  };
  for (const auto& e : expectations) {
    EXPECT_EQ(mode_of(e.path), e.mode) << e.path << " under umask 0" << std::oct << c.umask;
  }
  // A file that is there keeps its mode: it may be an administrator's choice.
  ASSERT_EQ(::chmod((root / "C/LOGS/ERRORS.LOG").c_str(), 0604), 0);
  const int again = rt::open_output((root / "C/LOGS/ERRORS.LOG").string(), O_WRONLY | O_APPEND);
  ASSERT_GE(again, 0);
  ::close(again);
  EXPECT_EQ(mode_of(root / "C/LOGS/ERRORS.LOG"), 0604u);
  rt_set_root(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Umasks, RootFilesModesTest,
                         ::testing::Values(ModesCase{"Owner000", 0000, false},
                                           ModesCase{"Owner022", 0022, false},
                                           ModesCase{"Owner077", 0077, false},
                                           ModesCase{"Group000", 0000, true},
                                           ModesCase{"Group077", 0077, true}),
                         [](const auto& test) { return std::string(test.param.name); });

class RootFilesLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_.path() / "HOST");
    std::ofstream(elsewhere_.path() / "victim") << "untouched";
  }
  fs::path victim() const { return elsewhere_.path() / "victim"; }

  cambio::testing::TempRoot elsewhere_;
  cambio::testing::TempRoot root_;  // the run-time's root: made last
};

// A link at the output's own name, or in place of one of its folders below the root, is never
// written through, whatever the call; the file it points to stays as it was.
TEST_F(RootFilesLinksTest, NoOutputBelowTheRootGoesThroughALink) {
  const fs::path host = root_.path() / "HOST";
  fs::create_symlink(victim(), host / "ERRORS.LOG");
  fs::create_directory_symlink(elsewhere_.path(), host / "SPOOL");

  errno = 0;
  EXPECT_EQ(rt::open_output((host / "ERRORS.LOG").string(), O_WRONLY | O_CREAT | O_APPEND), -1);
  EXPECT_EQ(errno, ELOOP) << "a link at the file's name";
  errno = 0;
  EXPECT_EQ(rt::open_output((host / "SPOOL/victim").string(), O_WRONLY | O_TRUNC), -1);
  EXPECT_EQ(errno, ELOOP) << "a link in place of a folder";
  EXPECT_EQ(rt::make_folders((host / "SPOOL/PARTIAL").string()), ELOOP);
  std::string temporary;
  EXPECT_EQ(rt::open_temporary_output((host / "SPOOL/DOC.TXT").string(), &temporary), -1);
  EXPECT_EQ(errno, ELOOP);
  EXPECT_EQ(rt::check_output_place((host / "ERRORS.LOG").string()), ELOOP);

  // A whole file made beside the link is not put in its place: the link stays.
  const int fd = rt::open_temporary_output((host / "ERRORS.LOG").string(), &temporary);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "new", 3), 3);
  ::close(fd);
  EXPECT_EQ(rt::put_output_in_place(temporary, (host / "ERRORS.LOG").string()), ELOOP);
  EXPECT_TRUE(fs::is_symlink(host / "ERRORS.LOG"));
  EXPECT_EQ(contents_of(victim()), "untouched");
  EXPECT_FALSE(fs::exists(elsewhere_.path() / "PARTIAL"));
  EXPECT_NE(rt::output_error_text(ELOOP).find("link"), std::string::npos);

  // Outside the root the folders are the administrator's: a link among them is followed, never
  // one at the file's own name.
  const fs::path through = root_.path().parent_path() / (root_.path().filename().string() + "-l");
  fs::create_directory_symlink(elsewhere_.path(), through);
  const int beside = rt::open_output((through / "new").string(), O_WRONLY | O_CREAT);
  EXPECT_GE(beside, 0);
  if (beside >= 0) ::close(beside);
  EXPECT_TRUE(fs::exists(elsewhere_.path() / "new"));
  fs::create_symlink(victim(), elsewhere_.path() / "to-victim");
  EXPECT_EQ(rt::open_output((through / "to-victim").string(), O_WRONLY | O_TRUNC), -1);
  EXPECT_EQ(errno, ELOOP);
  EXPECT_EQ(contents_of(victim()), "untouched");
  fs::remove(through);
}

// A FIFO or a folder at an output's name is refused at once: an append never waits for a reader
// that does not come.
TEST_F(RootFilesLinksTest, AnythingButAPlainFileAtAnOutputsNameIsRefused) {
  const fs::path host = root_.path() / "HOST";
  ASSERT_EQ(::mkfifo((host / "TRACE.DAT").c_str(), 0600), 0);
  fs::create_directory(host / "DAYS.LOG");
  EXPECT_EQ(rt::open_output((host / "TRACE.DAT").string(), O_WRONLY | O_CREAT | O_APPEND), -1);
  EXPECT_EQ(errno, ENXIO);
  EXPECT_EQ(rt::open_output((host / "DAYS.LOG").string(), O_WRONLY | O_CREAT | O_APPEND), -1);
  EXPECT_EQ(rt::check_output_place((host / "TRACE.DAT").string()), ENXIO);
  EXPECT_EQ(rt::check_output_place((host / "DAYS.LOG").string()), EISDIR);
}

}  // namespace
