// CAMBIO_CLOCK comes from outside the process: it is taken in a root for demonstration and tests
// only, each use logged there, and anywhere else the run ends before it touches the root.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "cambio/runtime.h"
#include "runtime/fixed_clock_root.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kClock = "2024022923595900";

std::string date() {
  char out[8];
  rt_date(out);
  return {out, 8};
}

// The whole of what a run that ends writes on stderr.
::testing::Matcher<const std::string&> whole(const std::string& text) {
  return ::testing::Matcher<const std::string&>(text);
}

std::string names_in(const fs::path& folder) {
  std::string names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names += " " + entry.path().filename().string();
  }
  return names;
}

class EnvironmentClockTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("CAMBIO_CLOCK", kClock, 1); }
  void TearDown() override {
    ::unsetenv("CAMBIO_CLOCK");
    rt_clear_clock();
  }

  std::string root() const { return root_.path().string(); }
  std::string refusal() const {
    return "cambio: a fixed clock (CAMBIO_CLOCK=" + std::string(kClock) +
           ") is refused: " + root() +
           " was not made for demonstration or tests, and any other root keeps the real time; "
           "such a root is made by `cambio init ROOT --config branch.toml --for-demo-and-tests` "
           "(or `cambio demo`); the run ends\n";
  }

  cambio::testing::TempRoot root_;
};

TEST_F(EnvironmentClockTest, InARootForTestsTheClockIsTakenAndItsUseLoggedOnce) {
  ASSERT_EQ(cambio::rt::mark_root_for_demo_and_tests(root()), "");
  EXPECT_EQ(date(), "20240229");
  char path[512];
  ASSERT_EQ(rt_map_path("HOST\\X.DAT", 10, path, sizeof path), RT_OK);
  EXPECT_EQ(date(), "20240229");
  const std::string log = root_.read(cambio::rt::kFixedClockLogName);
  const std::string used = " CAMBIO_CLOCK=" + std::string(kClock) + " command: ";
  EXPECT_NE(log.find(" user="), std::string::npos) << log;
  EXPECT_NE(log.find(used), std::string::npos) << log;
  EXPECT_EQ(log.find(used), log.rfind(used)) << "one line for the process: " << log;
  EXPECT_EQ(log.back(), '\n');
  struct stat info {};
  ASSERT_EQ(::stat((root_.path() / cambio::rt::kFixedClockLogName).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// The run ends at its first reading of the clock or first use of the root, whichever comes
// first, and leaves the root as it was.
TEST_F(EnvironmentClockTest, ElsewhereTheRunEndsBeforeItReadsOrWritesTheRoot) {
  const std::string before = names_in(root_.path());
  const std::function<void()> first_uses[] = {
      [] { date(); },
      [] {
        char path[512];
        rt_map_path("HOST\\X.DAT", 10, path, sizeof path);
      },
  };
  for (const auto& first_use : first_uses) {
    EXPECT_EXIT(
        {
          first_use();
          std::exit(0);
        },
        ::testing::ExitedWithCode(RT_EXIT_CLOCK_REFUSED), whole(refusal()));
  }
  EXPECT_EQ(names_in(root_.path()), before);
  // A clock the process fixes itself is its own.
  rt_set_clock("2026122210000000");
  EXPECT_EQ(date(), "20261222");
}

// Only the file init and the demonstration write is a mark: not a link to one, not a folder,
// not another text; a log that is no plain file (a FIFO, which would hang a writer) is
// refused rather than followed or waited on.
TEST_F(EnvironmentClockTest, OnlyAPlainMarkIsAMarkAndOnlyAPlainLogTakesTheUse) {
  const cambio::testing::TempRoot elsewhere;
  ASSERT_EQ(cambio::rt::mark_root_for_demo_and_tests(elsewhere.path().string()), "");
  rt_set_root(root().c_str());
  const fs::path mark = root_.path() / cambio::rt::kDemoAndTestsMarkName;
  const struct {
    const char* what;
    std::function<void()> make;
  } kNoMarks[] = {
      {"a link to a mark", [&] { fs::create_symlink(elsewhere.path() / mark.filename(), mark); }},
      {"a folder", [&] { fs::create_directory(mark); }},
      {"another text", [&] { std::ofstream(mark) << "fixed-clock = allowed\n"; }},
      {"the line without its end",
       [&] { std::ofstream(mark) << cambio::rt::kDemoAndTestsMarkLine; }},
  };
  for (const auto& no_mark : kNoMarks) {
    SCOPED_TRACE(no_mark.what);
    fs::remove_all(mark);
    no_mark.make();
    EXPECT_FALSE(cambio::rt::is_root_for_demo_and_tests(root()));
    EXPECT_EXIT(
        {
          date();
          std::exit(0);
        },
        ::testing::ExitedWithCode(RT_EXIT_CLOCK_REFUSED), whole(refusal()));
  }

  fs::remove_all(mark);
  ASSERT_EQ(cambio::rt::mark_root_for_demo_and_tests(root()), "");
  ASSERT_EQ(::mkfifo((root_.path() / cambio::rt::kFixedClockLogName).c_str(), 0600), 0);
  EXPECT_EXIT(
      {
        date();
        std::exit(0);
      },
      ::testing::ExitedWithCode(RT_EXIT_CLOCK_REFUSED),
      whole("cambio: a fixed clock (CAMBIO_CLOCK=" + std::string(kClock) +
            ") is refused: its use cannot be logged: " + root() + "/" +
            cambio::rt::kFixedClockLogName +
            " cannot be written: it is no plain file; the run ends\n"));
}

}  // namespace
