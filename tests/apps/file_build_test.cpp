// A file that copy and load build is seen by other processes whole or not at all, whichever way
// the root keeps its files; a build that does not reach its place leaves nothing behind, and a
// file it was to replace as it was.
#include "apps/cambio-files/file_build.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "apps/cambio-files/failure.hpp"
#include "tests/apps/fixture_files.hpp"
#include "tests/apps/tool_run.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using cambio::files::FileBuild;
using cambio::files::FileBuildOptions;

// A fresh root has neither NEW nor DEEP, so a build has to make both folders, and a build that is
// given up has to take them away again.
constexpr const char* kNewFile = "C:\\NEW\\DEEP\\ZUVOA02.DAT";

// Runs the fixture's raw specification bytes through the tool's own parser, since FileBuild takes
// the parsed form. If the bytes are refused, the parser's reason goes into the test output.
cambio::files::FileSpec account_spec() {
  cambio::files::ParsedSpec parsed =
      cambio::files::parse_file_spec(cambio::testing::account_spec());
  EXPECT_TRUE(parsed.spec) << parsed.refusal;
  return *parsed.spec;
}

class FileBuildTest : public ::testing::Test {
 protected:
  // TearDown runs before root_ is destroyed, so this process has let go of its files by the time
  // their root goes.
  void TearDown() override { cambio::testing::close_record_files(); }
  // What another process sees at the file's path.
  cambio::testing::ToolRun stat_elsewhere(const std::string& file) const {
    // The same root is handed over on the command line, so the tool looks at the files this test
    // builds, but through a record manager of its own.
    return cambio::testing::run_cambio_files({"--root", root_.path().string(), "stat", file});
  }
  static FileBuildOptions options(bool replace) {
    // The fourth value is the ending of a failure message, which the last test checks for.
    return {kNewFile, replace, "~TEST", "; nothing made", 1};  // a commit after every record
  }
  cambio::testing::TempRoot root_;
};

TEST_F(FileBuildTest, OtherProcessesSeeTheFileOnlyOnceItIsInPlace) {
  const std::vector<std::string> records = cambio::testing::account_records();
  {
    FileBuild build(options(false), account_spec());
    for (const std::string& record : records) ASSERT_EQ(build.insert(record), RECMGR_STATUS_OK);
    build.commit_records();
    // In this process the build already counts all three records, and they are committed. The tool
    // run that follows must still find no file, so it is the placing that publishes the file, not
    // the commit.
    EXPECT_EQ(build.records().stat().record_count, records.size());
    const auto unseen = stat_elsewhere(kNewFile);
    EXPECT_EQ(unseen.exit_code, 2);
    EXPECT_EQ(unseen.err, "cambio-files: C:\\NEW\\DEEP\\ZUVOA02.DAT: file not found (status 12)\n");
    build.put_in_place();
  }
  const auto seen = stat_elsewhere(kNewFile);
  EXPECT_EQ(seen.exit_code, 0) << seen.err;
  EXPECT_NE(seen.out.find("records        3\n"), std::string::npos) << seen.out;
  // Key -1 asks for insertion order, the order of the vector. Reading by key 0 would give accounts
  // 0001, 0002, 0003 instead of 0003, 0001, 0002.
  EXPECT_EQ(cambio::testing::read_records(kNewFile, -1), records);
  // The whole output is compared, so a working file left in the root and listed beside the new one
  // would fail the test.
  EXPECT_EQ(cambio::testing::run_cambio_files({"--root", root_.path().string(), "list"}).out,
            "C:\\NEW\\DEEP\\ZUVOA02.DAT  3 records\n")
      << "nothing but the file";
}

TEST_F(FileBuildTest, ABuildThatDoesNotReachItsPlaceLeavesNothingBehind) {
  // Each stop function brings a build to the point where it is abandoned. None of them calls
  // put_in_place, so the cleaning up is left to the destructor.
  const struct {
    const char* how;
    bool replace;
    std::function<void(FileBuild&)> stop;
  } kCases[] = {
      {"a record refused", false,
       [](FileBuild& build) {
         ASSERT_EQ(build.insert("0001EUR 10.."), RECMGR_STATUS_OK);
         // Key 0 is the first four bytes and allows no duplicates, so a second 0001 is refused
         // although the rest of the record differs.
         ASSERT_EQ(build.insert("0001USD 20.."), RECMGR_STATUS_DUPLICATE_KEY);
       }},
      {"given up after its records were committed", false,
       [](FileBuild& build) {
         ASSERT_EQ(build.insert("0001EUR 10.."), RECMGR_STATUS_OK);
         ASSERT_EQ(build.insert("0002USD 20.."), RECMGR_STATUS_OK);
         // With the records committed, rolling back an open transaction would not be enough to
         // remove them.
         build.commit_records();
       }},
      // The last case: the file it was to replace stays.
      {"given up while replacing a file", true,
       [](FileBuild& build) { ASSERT_EQ(build.insert("0001EUR 10.."), RECMGR_STATUS_OK); }},
  };
  for (const auto& c : kCases) {
    if (c.replace) {
      cambio::testing::make_record_file(kNewFile, cambio::testing::account_spec(),
                                        {"0009OLD 99.."});
      // The old file is closed here so that the build meets it as a file on disk, not as one this
      // process still has open.
      cambio::testing::close_record_files();
    }
    {
      // The build lives only in this inner block. Its destructor has run by the closing brace,
      // before the root is listed below.
      FileBuild build(options(c.replace), account_spec());
      c.stop(build);
    }
    const auto listed =
        cambio::testing::run_cambio_files({"--root", root_.path().string(), "list"});
    EXPECT_EQ(listed.exit_code, 0) << listed.err;
    if (c.replace) {
      EXPECT_EQ(listed.out, "C:\\NEW\\DEEP\\ZUVOA02.DAT  1 record\n") << c.how;
      EXPECT_EQ(cambio::testing::read_records(kNewFile, 0),
                std::vector<std::string>{"0009OLD 99.."})
          << c.how;
      // The checks below expect an empty root. Here the old file and its folders were there before
      // the build and have to stay.
      continue;
    }
    EXPECT_EQ(listed.out, "") << c.how;
    EXPECT_EQ(stat_elsewhere(kNewFile).exit_code, 2) << c.how;
    // The root keeps drive C: as a folder named C, so its absence shows that the whole chain down
    // to DEEP was removed.
    EXPECT_FALSE(fs::exists(root_.path() / "C")) << c.how << ": the folders made for it go too";
  }
}

TEST_F(FileBuildTest, AFileAlreadyThereIsNotReplacedUnlessAsked) {
  cambio::testing::make_record_file(kNewFile, cambio::testing::account_spec(), {"0009OLD 99.."});
  cambio::testing::close_record_files();
  try {
    // The try block covers the constructor, the insert and the placing, so the test holds
    // whichever of them throws the refusal.
    FileBuild build(options(false), account_spec());
    ASSERT_EQ(build.insert("0001EUR 10.."), RECMGR_STATUS_OK);
    build.put_in_place();
    // Reached only when nothing threw. Without this line a silent replacement would skip the
    // message checks.
    ADD_FAILURE() << "put in place over a file that is there";
  } catch (const cambio::files::Failure& failure) {
    const std::string message = failure.what();
    EXPECT_TRUE(message.starts_with("C:\\NEW\\DEEP\\ZUVOA02.DAT: ")) << message;
    // The ending is the text passed in through options(), so the caller's own wording has to reach
    // the user unchanged.
    EXPECT_TRUE(message.ends_with("; nothing made")) << message;
  }
  EXPECT_EQ(cambio::testing::read_records(kNewFile, 0), std::vector<std::string>{"0009OLD 99.."});
  EXPECT_EQ(cambio::testing::run_cambio_files({"--root", root_.path().string(), "list"}).out,
            "C:\\NEW\\DEEP\\ZUVOA02.DAT  1 record\n");
}

}  // namespace
