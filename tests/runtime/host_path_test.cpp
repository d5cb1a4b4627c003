// Host paths below the data root, and the paths that are refused.
#include "runtime/host_path.hpp"

#include <gtest/gtest.h>

#include <string>

#include "cambio/runtime.h"

namespace {

using cambio::rt::map_host_path;
using cambio::rt::PathError;

// The root is shared state set through the C interface, and map_host_path takes just the host
// path. It therefore has to be set before each mapping and is reset afterwards.
class HostPathTest : public ::testing::Test {
 protected:
  void SetUp() override { rt_set_root("/data/root"); }
  void TearDown() override { rt_set_root(nullptr); }
};

// The drive letter becomes a folder below the root, names are upper-cased, and both kinds of slash
// separate parts. Empty parts and "." disappear, while "..." is an ordinary name. Trailing spaces
// are dropped, but spaces inside a name stay.
TEST_F(HostPathTest, MapsBelowTheRoot) {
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
  // A ".." part is refused even where the result would stay below the root, as in "C:\DATA\..".
  // The path with an embedded zero is built with an explicit length of 6, because otherwise the
  // string would end before that byte.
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
    // A refusal leaves the path empty, so no partly mapped path can be used by mistake.
    EXPECT_TRUE(mapped.path.empty());
  }
}

// Lengths are passed explicitly, so the 10 here includes the two trailing spaces. A refused path
// has its own status, distinct from bad arguments such as null pointers or a buffer of 5 bytes
// that cannot hold the result.
TEST_F(HostPathTest, CInterfaceAnswersWithStatuses) {
  char out[64];
  EXPECT_EQ(rt_map_path("C:\\F.DAT  ", 10, out, sizeof out), RT_OK);
  EXPECT_STREQ(out, "/data/root/C/F.DAT");
  EXPECT_EQ(rt_map_path("C:\\..\\F", 7, out, sizeof out), RT_PATH_REFUSED);
  EXPECT_EQ(rt_map_path("C:\\F.DAT", 8, out, 5), RT_INVALID_ARGUMENT);
  EXPECT_EQ(rt_map_path(nullptr, 0, out, sizeof out), RT_INVALID_ARGUMENT);
  EXPECT_EQ(rt_map_path("C:\\F", 4, nullptr, 0), RT_INVALID_ARGUMENT);
}

}  // namespace
