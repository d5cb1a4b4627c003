// Purchases on a disk that fills up, through the real `cambio` binary: the root is put on a small
// disk of its own and purchases are posted until they fail, then room is made and one more is
// posted. Every answer is true to what is on file -- posted (0), posted without its voucher (3),
// not posted (1) --, every operation on file has all of its records and no record belongs to an
// operation that is not there (posting_audit.hpp), and the spool holds only whole vouchers.
// On a server the record files are not on the small disk: only the root's plain files are (the
// spool, the logs), and the purchases go on posting without their vouchers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cambio/runtime.h"
#include "tests/apps/example_branch_root.hpp"
#include "tests/apps/posting_audit.hpp"
#include "tests/apps/tool_run.hpp"
#include "tests/support/private_mount.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using cambio::testing::ToolRun;

constexpr const char* kClock = "2026122210000000";
// Purchases tried on the full disk at most, and how many failures in a row end the filling.
constexpr int kMostPurchases = 200;
constexpr int kFailuresInARow = 3;

std::string contents_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string answered_transaction(const std::string& out) {
  std::smatch match;
  static const std::regex kAnswer("^transaction (\\d{6}): ");
  return std::regex_search(out, match, kAnswer) ? match[1].str() : std::string();
}

// The lines of each spool file, by document code.
std::map<std::string, std::vector<std::size_t>> spooled_lines(const fs::path& root) {
  std::map<std::string, std::vector<std::size_t>> lines;
  const fs::path spool = root / "HOST" / "SPOOL";
  if (!fs::is_directory(spool)) return lines;
  for (const auto& entry : fs::directory_iterator(spool)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".TXT")) continue;
    const std::string text = contents_of(entry.path());
    lines[name.substr(27, 4)].push_back(
        static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
  }
  return lines;
}

class PostingFullDiskTest : public cambio::testing::ExampleBranchRootTest {
 protected:
  void SetUp() override {
    ExampleBranchRootTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_EQ(cambio({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}).exit_code, 0);
  }

  bool on_server() const {
    return root_.read("recmgr.toml").find("postgresql") != std::string::npos;
  }

  // A purchase on the root at `root`. On the full disk a page of a record file that finds no
  // room faults, and the record manager leaves the call through its fault guard, past the
  // destructors of what the call held: the sanitizer's count of those bytes is no failure of
  // the purchase, and must not take the place of its exit code.
  static ToolRun buy(const fs::path& root, int n) {
    return cambio::testing::run_cambio(
        {"--root", root.string(), "--clock", kClock, "buy", "--currency", "USD", "--amount",
         "100.00", "--customer", "CLIENTE " + std::to_string(n), "--document-type", "DNI",
         "--document", std::to_string(4711000 + n), "--counter", "1"},
        {{"ASAN_OPTIONS", "detect_leaks=0"}});
  }

  cambio::testing::TempRoot elsewhere_;
};

// Each case fills the disk so far that `room` is left: after a first purchase made the files the
// postings write, or on the root as `cambio init` left it, so that the files are made on the
// full disk.
TEST_F(PostingFullDiskTest, PurchasesOnADiskThatFillsUpAreOnFileWholeOrNotAtAll) {
  struct Case {
    std::size_t room;
    bool bought_first;
  };
  const Case kCases[] = {{std::size_t{1} << 20, true}, {0, true}, {64 << 10, false}};
  const bool server = on_server();
  const std::string storage = root_.read("recmgr.toml").find("one-store") != std::string::npos
                                  ? "one-store"
                              : server ? "postgresql"
                                       : "files";
  std::map<std::string, int> answered_posted;
  int n = 0;
  for (const Case& c : kCases) {
    const std::string what = std::to_string(c.room) + " bytes left" +
                             (c.bought_first ? " after a purchase" : " on a root just made");
    SCOPED_TRACE(what);
    const std::string name = std::to_string(++n);
    const fs::path disk = elsewhere_.path() / ("DISK" + name);
    const fs::path after = elsewhere_.path() / ("AFTER" + name);
    const fs::path runs = elsewhere_.path() / ("RUNS" + name);
    const std::string said = cambio::testing::on_private_tmpfs(disk, "8m", [&]() -> std::string {
      const fs::path root = disk / "ROOT";
      std::error_code error;
      fs::copy(root_.path(), root, fs::copy_options::recursive, error);
      if (error) return "the root cannot be put on the small disk: " + error.message();
      std::string problems;
      std::ofstream ran(runs);
      int purchase = 0;
      if (c.bought_first) {
        const ToolRun first = buy(root, purchase++);
        if (first.exit_code != 0) problems += "the first purchase: " + first.err + "; ";
        ran << first.exit_code << '\t' << answered_transaction(first.out) << '\n';
      }
      cambio::testing::fill_disk(disk, c.room);
      int in_a_row = 0;
      for (; purchase <= kMostPurchases && in_a_row < kFailuresInARow; ++purchase) {
        const ToolRun run = buy(root, purchase);
        ran << run.exit_code << '\t' << answered_transaction(run.out) << '\n';
        // On a server only the voucher can fail; on the small disk, the posting.
        in_a_row = run.exit_code == (server ? 3 : 1) ? in_a_row + 1 : 0;
        const bool true_answer =
            run.exit_code == 0 ? run.err.empty()
            : run.exit_code == 3
                ? run.err.find("is posted; its voucher could not be written") != std::string::npos
            : run.exit_code == 1
                // Not posted; or the test's fixed clock refused, as its use cannot be logged.
                ? run.out.empty() &&
                      (run.err.find("not posted: ") != std::string::npos ||
                       run.err.find("is refused: its use cannot be logged") != std::string::npos) &&
                      (run.err.find("disk full") != std::string::npos ||
                       run.err.find("the disk is full") != std::string::npos)
                : false;
        if (!true_answer) {
          problems += "purchase " + std::to_string(purchase) + " answered " +
                      std::to_string(run.exit_code) + ": " + run.out + run.err + "; ";
        }
      }
      if (in_a_row < kFailuresInARow) {
        problems += "the disk never filled in " + std::to_string(kMostPurchases) + " purchases; ";
      }
      fs::remove(disk / "FILLER");
      const ToolRun with_room = buy(root, kMostPurchases + 1);
      if (with_room.exit_code != 0) problems += "with room again: " + with_room.err + "; ";
      ran << with_room.exit_code << '\t' << answered_transaction(with_room.out) << '\n';
      fs::copy(root, after, fs::copy_options::recursive, error);
      if (error) return problems + "the root cannot be copied back: " + error.message();
      return problems;
    });
    if (said == cambio::testing::kNoDiskOfItsOwn) GTEST_SKIP() << "no small disk of its own";
    EXPECT_EQ(said, "");

    // The root as the full disk left it, read in this process from its copy.
    rt_set_root(after.c_str());
    const cambio::testing::Audit found =
        cambio::testing::audit(cambio::testing::read_books(cambio::testing::posting_files()));
    EXPECT_EQ(found.described(), "");
    // Each case's root is a copy of the test's: on a server they all post into its one schema.
    if (!server) answered_posted.clear();
    std::map<std::string, int> answers;
    std::istringstream lines(contents_of(runs));
    for (std::string line; std::getline(lines, line);) {
      const std::string code = line.substr(0, line.find('\t'));
      ++answers[code];
      if (code == "0" || code == "3") ++answered_posted[line.substr(line.find('\t') + 1)];
    }
    EXPECT_EQ(found.operations, answered_posted) << "on file: what was answered as posted";
    std::printf("full disk: %s: %s: %d posted, %d posted without a voucher, %d not posted\n",
                storage.c_str(), what.c_str(), answers["0"], answers["3"], answers["1"]);
    if (!server) {
      EXPECT_GT(answers["1"], 0) << "no purchase failed for want of room";
    }

    // The vouchers in the spool are whole: every one of a kind as long as the others.
    for (const auto& [code, counts] : spooled_lines(after)) {
      for (const std::size_t count : counts) {
        EXPECT_EQ(count, counts.front()) << "document " << code;
      }
    }
    EXPECT_TRUE(fs::is_empty(after / "HOST" / "SPOOL" / "PARTIAL")) << "partial files are left";
  }
}

}  // namespace
