// Host paths below the data root, and the paths that are refused.
#include "runtime/host_path.hpp"

#include <gtest/gtest.h>

#include <string>

#include "cambio/runtime.h"

namespace {

using cambio::rt::map_host_path;
using cambio::rt::PathError;

// Each test runs with the root set to /data/root, and TearDown clears it with a null so that the
// setting does not carry over into the next test in the same process.
class HostPathTest : public ::testing::Test {
 protected:
  void SetUp() override { rt_set_root("/data/root"); }
  void TearDown() override { rt_set_root(nullptr); }
};

TEST_F(HostPathTest, MapsBelowTheRoot) {
  // A drive letter becomes a folder of its own, letters are raised to upper case and trailing
  // spaces are dropped: "c:\quen\textos\f.txt" padded with five spaces gives C/QUEN/TEXTOS/F.TXT.
  // Empty and "." components vanish, while "..." is kept as an ordinary name. "C:FILE" maps as
  // "C:\FILE" would.
  const struct {
    std::string host;
    std::string mapped;
  } kCases[] = {
      {"X:\\DIR\\FILE.DAT", "/data/root/X/DIR/FILE.DAT"},
      {"c:\\quen\\textos\\f.txt     ", "/data/root/C/QUEN/TEXTOS/F.TXT"},
      {"FILE.DAT", "/data/root/FILE.DAT"},
      {"DIR\\SUB\\F", "/data/root/DIR/SUB/F"},
      {"C:FILE", "/data/root/C/FILE"},
      {"C:\\", "/data/root/C"},
      {"C:\\A\\\\B\\.\\C", "/data/root/C/A/B/C"},
      {"C:/A/B", "/data/root/C/A/B"},
      {"C:\\MY DIR\\F", "/data/root/C/MY DIR/F"},
      {"C:\\A\\...\\B", "/data/root/C/A/.../B"},
  };
  for (const auto& c : kCases) {
    const auto mapped = map_host_path(c.host);
    ASSERT_TRUE(mapped.ok()) << c.host << ": " << cambio::rt::describe(mapped.error);
    EXPECT_EQ(mapped.path, c.mapped) << c.host;
  }
}

TEST_F(HostPathTest, RefusesPathsThatWouldLeaveTheRoot) {
  // A ".." is refused wherever it stands, even in "C:\DATA\..", which would still end below the
  // root. The explicit length 6 keeps the NUL inside the string; a plain literal would stop at
  // "C:\A" and test nothing.
  const struct {
    std::string host;
    PathError error;
  } kCases[] = {
      {"", PathError::kEmpty},
      {"      ", PathError::kEmpty},
      {"C:\\..\\..\\etc\\passwd", PathError::kParent},
      {"C:\\DATA\\..", PathError::kParent},
      {"..\\X", PathError::kParent},
      {"C:/a/../../b", PathError::kParent},
      {"/etc/passwd", PathError::kAbsolute},
      {"\\DIR\\F", PathError::kAbsolute},
      {"\\\\server\\share\\f", PathError::kAbsolute},
      {std::string("C:\\A\0B", 6), PathError::kControlCharacter},
      {"C:\\A\nB", PathError::kControlCharacter},
      {"1:\\F", PathError::kBadDrive},
      {"C:\\A:B", PathError::kBadDrive},
      {"CC:\\F", PathError::kBadDrive},
      {std::string(1025, 'A'), PathError::kTooLong},
  };
  for (const auto& c : kCases) {
    const auto mapped = map_host_path(c.host);
    EXPECT_EQ(mapped.error, c.error) << c.host;
    // A refusal leaves no partial path that a caller could open by mistake.
    EXPECT_TRUE(mapped.path.empty());
  }
}

TEST_F(HostPathTest, CInterfaceAnswersWithStatuses) {
  char out[64];
  // The length counts the padding: eight characters of name and two spaces.
  EXPECT_EQ(rt_map_path("C:\\F.DAT  ", 10, out, sizeof out), RT_OK);
  EXPECT_STREQ(out, "/data/root/C/F.DAT");
  EXPECT_EQ(rt_map_path("C:\\..\\F", 7, out, sizeof out), RT_PATH_REFUSED);
  // The mapped path needs 19 bytes with its terminator, so a buffer of 5 is an argument error and
  // not a refused path.
  EXPECT_EQ(rt_map_path("C:\\F.DAT", 8, out, 5), RT_INVALID_ARGUMENT);
  EXPECT_EQ(rt_map_path(nullptr, 0, out, sizeof out), RT_INVALID_ARGUMENT);
  EXPECT_EQ(rt_map_path("C:\\F", 4, nullptr, 0), RT_INVALID_ARGUMENT);
}

}  // namespace

// A folder lent to the process: the paths in it, and only those, map into the lent folder, still
// checked as every host path is; taken back, they are the root's again.
TEST_F(HostPathTest, ALentFolderTakesThePathsInItAndNoOthers) {
  ASSERT_TRUE(cambio::rt::lend_host_folder("reading-1a\\", "/tmp/run"));
  // The lent name must match the whole first component, in any case and with either separator.
  // READING-1AB only shares its beginning, and C:\READING-1A starts with a drive, so both stay
  // below the root.
  const struct {
    std::string host;
    std::string mapped;
    bool lent;
  } kCases[] = {
      {"READING-1A\\HUSKA01.DAT", "/tmp/run/HUSKA01.DAT", true},
      {"reading-1a/sub\\00000001.1  ", "/tmp/run/SUB/00000001.1", true},
      {"READING-1A", "/tmp/run", true},
      {"READING-1AB\\F", "/data/root/READING-1AB/F", false},
      {"C:\\READING-1A\\F", "/data/root/C/READING-1A/F", false},
      {"HOST\\FILELOC.DAT", "/data/root/HOST/FILELOC.DAT", false},
  };
  for (const auto& c : kCases) {
    const auto mapped = map_host_path(c.host);
    ASSERT_TRUE(mapped.ok()) << c.host;
    EXPECT_EQ(mapped.path, c.mapped) << c.host;
    EXPECT_EQ(mapped.lent, c.lent) << c.host;
  }
  EXPECT_EQ(map_host_path("READING-1A\\..\\..\\etc\\passwd").error, PathError::kParent);
  EXPECT_FALSE(cambio::rt::lend_host_folder("..\\X", "/tmp/other"));
  EXPECT_FALSE(cambio::rt::lend_host_folder("C:\\X", "relative/folder"));

  // The name is given here without the trailing backslash and in upper case, yet ends the loan
  // made as "reading-1a\".
  cambio::rt::take_back_host_folder("READING-1A");
  const auto taken_back = map_host_path("READING-1A\\HUSKA01.DAT");
  EXPECT_EQ(taken_back.path, "/data/root/READING-1A/HUSKA01.DAT");
  EXPECT_FALSE(taken_back.lent);
}
