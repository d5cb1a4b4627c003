// The host's logs kept to a size: rotation by two processes at once loses and tears no line,
// the oldest logs go, and the bounds come from HOST\SETTINGS.CFG.
#include "host/system/log_rotation.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/system/error_log_line.hpp"
#include "tests/recmgr/child_process.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using cambio::host::append_to_bounded_log;
using cambio::host::LogBounds;

class LogRotationTest : public ::testing::Test {
 protected:
  LogRotationTest() { fs::create_directories(root_.path() / "HOST"); }

  std::string log_path() const { return (root_.path() / "HOST" / "ERRORS.LOG").string(); }

  // The log and its rotated files, oldest first: NAME.n ... NAME.1, NAME.
  std::vector<std::pair<std::string, std::string>> logs_oldest_first() const {
    std::vector<std::pair<std::string, std::string>> logs;
    for (int n = 500; n >= 0; --n) {
      const std::string path = n == 0 ? log_path() : log_path() + "." + std::to_string(n);
      if (!fs::exists(path)) continue;
      std::ifstream file(path, std::ios::binary);
      logs.emplace_back(path, std::string(std::istreambuf_iterator<char>(file), {}));
    }
    return logs;
  }

  cambio::testing::TempRoot root_;
};

// Line `number` of writer `writer`: its length varies, so that rotations fall at every place.
std::string line_of(int writer, int number) {
  const std::string head = "writer " + std::to_string(writer) + " line " + std::to_string(number);
  return head + " " +
         std::string(static_cast<std::size_t>(number % 97), static_cast<char>('a' + writer)) + "\n";
}

// Two processes append at once to a log small enough that it rotates many times; afterwards
// every line is in exactly one log, whole, in the order its writer wrote it, and no log is past
// its limit.
TEST_F(LogRotationTest, TwoProcessesRotatingAtOnceLoseNoLine) {
  constexpr int kLines = 1500;
  const LogBounds bounds{1024, 400};
  auto writing = [this, bounds](int id) {
    return [this, bounds, id](cambio::testing::recmgr::Channel& channel) {
      if (!channel.receive()) return 2;
      for (int n = 0; n < kLines;) {
        // Some calls bring a block of lines, as the usage trace does.
        std::string lines;
        const int block = n % 5 == 0 ? 3 : 1;
        for (int i = 0; i < block && n < kLines; ++i) lines += line_of(id, n++);
        if (!append_to_bounded_log(log_path(), lines, bounds)) return 3;
      }
      return 0;
    };
  };
  cambio::testing::recmgr::Child first(writing(1));
  cambio::testing::recmgr::Child second(writing(2));
  ASSERT_TRUE(first.channel().send("go"));
  ASSERT_TRUE(second.channel().send("go"));
  ASSERT_EQ(first.wait(), 0);
  ASSERT_EQ(second.wait(), 0);

  const auto logs = logs_oldest_first();
  ASSERT_GT(logs.size(), 10u) << "the log rotated many times";
  ASSERT_LT(logs.size(), 400u) << "and none was dropped";
  std::map<std::string, int> seen;
  std::map<int, int> next_of_writer{{1, 0}, {2, 0}};
  for (const auto& [path, text] : logs) {
    SCOPED_TRACE(path);
    EXPECT_LE(text.size(), bounds.limit);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "a log ends with a whole line";
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = text.find('\n', at) + 1;
      const std::string line = text.substr(at, end - at);
      at = end;
      int writer = 0, number = -1;
      ASSERT_EQ(std::sscanf(line.c_str(), "writer %d line %d", &writer, &number), 2) << line;
      ASSERT_EQ(line, line_of(writer, number)) << "a line is whole";
      ++seen[line];
      EXPECT_EQ(number, next_of_writer[writer]) << "each writer's lines in the order written";
      next_of_writer[writer] = number + 1;
    }
  }
  EXPECT_EQ(seen.size(), 2u * kLines);
  for (const auto& [line, count] : seen) EXPECT_EQ(count, 1) << line;
}

// With log-keep logs kept, the newest lines are in them and the oldest are gone; a line longer
// than the limit goes whole into a log of its own; fixed-length records, whose bytes may be
// newlines, are never cut.
TEST_F(LogRotationTest, KeepsTheNewestLogsAndEveryLineWhole) {
  const LogBounds bounds{1024, 2};
  for (int n = 0; n < 100; ++n) {
    ASSERT_TRUE(append_to_bounded_log(log_path(), line_of(1, n), bounds));
  }
  auto logs = logs_oldest_first();
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_EQ(logs[0].first, log_path() + ".2");
  std::string kept;
  for (const auto& [path, text] : logs) {
    EXPECT_LE(text.size(), bounds.limit) << path;
    kept += text;
  }
  std::string newest;
  for (int n = 99; n >= 0 && newest.size() < kept.size(); --n) newest = line_of(1, n) + newest;
  EXPECT_EQ(kept, newest) << "the last lines written, in order";

  const std::string long_line = std::string(3000, 'L') + "\n";
  ASSERT_TRUE(append_to_bounded_log(log_path(), long_line, bounds));
  ASSERT_TRUE(append_to_bounded_log(log_path(), line_of(1, 100), bounds));
  logs = logs_oldest_first();
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_EQ(logs[1].second, long_line) << "alone in a log of its own";
  EXPECT_EQ(logs[2].second, line_of(1, 100));

  // Three records of 329 bytes fill a log of 1 KiB; a record holding newlines stays whole.
  const std::string trace_path = (root_.path() / "HOST" / "TRACE.DAT").string();
  std::string records;
  for (char fill : {'A', 'B', 'C', 'D', 'E'}) {
    std::string record(328, fill);
    record[100] = '\n';
    records += record + "\n";
  }
  ASSERT_TRUE(append_to_bounded_log(trace_path, records, bounds, 329));
  std::ifstream rotated(trace_path + ".1", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(rotated), {}), records.substr(0, 3 * 329));
  std::ifstream current(trace_path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(current), {}), records.substr(3 * 329));
}

// The error log takes its bounds from HOST\SETTINGS.CFG; without the file it keeps the defaults
// and a log line writes none.
TEST_F(LogRotationTest, TheErrorLogIsBoundedAsTheSettingsSay) {
  for (int n = 0; n < 40; ++n) {
    ASSERT_TRUE(cambio::host::write_error_log_line(nullptr, "LOGTEST", std::string(60, 'x')));
  }
  EXPECT_FALSE(fs::exists(root_.path() / "HOST" / "SETTINGS.CFG"));
  EXPECT_EQ(logs_oldest_first().size(), 1u) << "10 MiB by default";

  {
    std::ofstream settings(root_.path() / "HOST" / "SETTINGS.CFG");
    settings << "log-limit = 1 KiB\nlog-keep = 1\n";
  }
  for (int n = 0; n < 40; ++n) {
    ASSERT_TRUE(cambio::host::write_error_log_line(nullptr, "LOGTEST", std::string(60, 'y')));
  }
  const auto logs = logs_oldest_first();
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0].first, log_path() + ".1");
  for (const auto& [path, text] : logs) EXPECT_LE(text.size(), 1024u) << path;
  EXPECT_NE(logs[1].second.find(std::string(60, 'y')), std::string::npos);
}

}  // namespace
