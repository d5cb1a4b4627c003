// Ctrl-C and SIGTERM sent to a running cambio while it writes many files: a backup keeps
// nothing, a restore leaves its root marked incomplete (and every command but restore refuses
// it until a restore finishes), a report's PDF is whole at its name or not there. And full
// disks, on a private tmpfs: init leaves nothing a second init refuses, a backup names the copy
// it cannot write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/apps/tool_run.hpp"
#include "tests/support/private_mount.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using cambio::testing::run_cambio;
using cambio::testing::signal_at;
using cambio::testing::StartedTool;
using cambio::testing::TempRoot;
using cambio::testing::ToolRun;

// Passed as --clock to the commands that take it. Its first eight digits, 20261222, are also the
// --from and --to of the report test, so the purchases made there fall inside the period reported;
// change the two together.
constexpr const char* kClock = "2026122210000000";
// Plain files enough that copying them takes longer than a signal takes to come.
constexpr int kExtraPlainFiles = 3000;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, so
// the caller's check for the PDF header fails instead of throwing.
std::string contents_of(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Names left below folder that a command writes under a temporary name first.
std::vector<std::string> partial_files(const fs::path& folder) {
  std::vector<std::string> found;
  std::error_code error;
  // The error_code forms keep a missing or unreadable folder from throwing: the walk ends there
  // and what was found so far is returned. Folders are matched as well as files, since only the
  // name is looked at.
  for (fs::recursive_directory_iterator walk(folder, error), end; !error && walk != end;
       walk.increment(error)) {
    if (walk->path().filename().string().find(".partial-") != std::string::npos)
      found.push_back(walk->path().string());
  }
  return found;
}

// Holds a data root with the demo in it and a second folder outside that root. Backups go to the
// second one, so a backup never lies inside the tree it copies.
class InterruptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ToolRun demo = run_cambio({"--root", root(), "--clock", kClock, "demo"});
    ASSERT_EQ(demo.exit_code, 0) << demo.err;
    const fs::path extra = root_.path() / "HOST" / "EXTRA";
    fs::create_directories(extra);
    // Each stream is a temporary, closed at the end of its statement, so the loop does not run out
    // of file descriptors. The backup test waits for a line with 3019 plain files, which are these
    // 3000 and 19 more; another kExtraPlainFiles changes that text too.
    for (int n = 0; n < kExtraPlainFiles; ++n)
      std::ofstream(extra / ("F" + std::to_string(n))) << "file " << n << "\n";
  }
  std::string root() const { return root_.path().string(); }
  fs::path dir(const std::string& name) const { return elsewhere_.path() / name; }

  TempRoot root_;
  TempRoot elsewhere_;
};

// One case of an interruption. The signal number is used twice: it is what the tool is sent, and
// it gives the exit code expected, 128 plus the number.
struct Moment {
  const char* what;
  const char* line;  // the stderr line after which the signal is sent
  int signal_number;
};

TEST_F(InterruptionTest, ABackupStoppedBySignalKeepsNothingAndTheNextOneIsTaken) {
  const Moment moments[] = {
      {"while the record files are saved", "backing up 3 of 31:", SIGINT},
      {"while the plain files are copied", "backing up 3019 plain files", SIGINT},
      {"SIGTERM while the plain files are copied", "backing up 3019 plain files", SIGTERM},
  };
  // Gives every moment a folder of its own, B1 to B3: the second backup of each round succeeds and
  // leaves its folder filled, so the next round cannot use the same one.
  int n = 0;
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.what);
    const fs::path backup = dir("B" + std::to_string(++n));
    StartedTool tool = cambio::testing::start_cambio({"--root", root(), "backup", backup.string()});
    // A tool that ends before its line is seen would prove nothing about interruption, so that is
    // a failure here, unlike in the report test.
    ASSERT_TRUE(signal_at(tool, moment.line, moment.signal_number)) << "it ended first";
    const ToolRun stopped = cambio::testing::finish(tool);
    // By the shell's convention for a death by signal: 130 for SIGINT (2) and 143 for SIGTERM
    // (15).
    EXPECT_EQ(stopped.exit_code, 128 + moment.signal_number) << stopped.err;
    EXPECT_NE(stopped.err.find("the backup was stopped and nothing of it is kept in"),
              std::string::npos)
        << stopped.err;
    EXPECT_FALSE(fs::exists(backup)) << "the folder it made is gone";

    // Goes to the very path of the stopped backup, so it also shows that nothing left there stands
    // in the way.
    const ToolRun again = run_cambio({"--root", root(), "backup", "--quiet", backup.string()});
    EXPECT_EQ(again.exit_code, 0) << again.err;
  }
}

TEST_F(InterruptionTest, ARestoreStoppedBySignalLeavesTheRootRefusedUntilRestored) {
  const fs::path backup = dir("B");
  // One whole backup, taken before the first interruption, serves every restore below; once the
  // root is marked incomplete a backup of it is refused.
  ASSERT_EQ(run_cambio({"--root", root(), "backup", "--quiet", backup.string()}).exit_code, 0);
  // The second case waits for the line of the last record file, 31 of 31, because the plain files
  // are what is left to copy after it.
  const Moment moments[] = {
      {"while the record files are loaded", "restoring 2 of 31:", SIGINT},
      {"while the plain files are copied", "restoring 31 of 31:", SIGINT},
      {"SIGTERM while the record files are loaded", "restoring 2 of 31:", SIGTERM},
  };
  // The root is not repaired between rounds: the second and third restores start on a root already
  // marked incomplete, and must still be let in.
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.what);
    StartedTool tool =
        cambio::testing::start_cambio({"--root", root(), "restore", backup.string(), "--force"});
    ASSERT_TRUE(signal_at(tool, moment.line, moment.signal_number)) << "it ended first";
    const ToolRun stopped = cambio::testing::finish(tool);
    EXPECT_EQ(stopped.exit_code, 128 + moment.signal_number) << stopped.err;
    EXPECT_NE(stopped.err.find("the root is not used until a restore has finished"),
              std::string::npos)
        << stopped.err;
    EXPECT_TRUE(fs::exists(root_.path() / "RESTORE-UNFINISHED"));

    // The first element spells out its type because the type of the braced list is deduced from
    // it; the others are converted to it.
    for (const std::vector<std::string>& command : {std::vector<std::string>{"operations"},
                                                    {"backup", dir("X").string()},
                                                    {"rates", "show"},
                                                    {"demo", "--fresh"}}) {
      std::vector<std::string> words{"--root", root()};
      words.insert(words.end(), command.begin(), command.end());
      const ToolRun refused = run_cambio(words);
      EXPECT_EQ(refused.exit_code, 1) << command.front() << ": " << refused.out;
      EXPECT_NE(refused.err.find("is incomplete: a restore into it did not finish"),
                std::string::npos)
          << refused.err;
    }
    // The refused backup must not even have made its folder.
    EXPECT_FALSE(fs::exists(dir("X")));
  }
  // The same command, left to run to its end, is what takes the mark away.
  const ToolRun restored = run_cambio({"--root", root(), "restore", backup.string(), "--force"});
  ASSERT_EQ(restored.exit_code, 0) << restored.err;
  EXPECT_FALSE(fs::exists(root_.path() / "RESTORE-UNFINISHED"));
  const ToolRun listed = run_cambio({"--root", root(), "locations"});
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  // Checked after three broken restores and a whole one, so temporary files left by any of them
  // would show here.
  EXPECT_TRUE(partial_files(root_.path()).empty());
}

// The report is let finish its print job; the PDF is then whole at its name, or not there.
TEST(ReportInterruptionTest, AReportStoppedBySignalLeavesAWholePdfOrNone) {
  TempRoot branch;
  TempRoot elsewhere;
  const std::string root = branch.path().string();
  const std::string config = std::string(CAMBIO_SOURCE_DIR) + "/docs/branch.example.toml";
  ASSERT_EQ(
      run_cambio({"--clock", kClock, "init", root, "--config", config, "--for-demo-and-tests"})
          .exit_code,
      0);
  ASSERT_EQ(run_cambio({"--root", root, "--clock", kClock, "rates", "set", "USD", "--buy", "3.741",
                        "--sell", "3.756"})
                .exit_code,
            0);
  // The document numbers differ in their last digit: 12345670, 12345671 and 12345672.
  for (int n = 0; n < 3; ++n) {
    const ToolRun bought =
        run_cambio({"--root", root, "--clock", kClock, "buy", "--currency", "USD", "--amount",
                    "100.00", "--customer", "ANA", "--document-type", "DNI", "--document",
                    "1234567" + std::to_string(n)});
    ASSERT_EQ(bought.exit_code, 0) << bought.err;
  }
  auto dir = [&](const std::string& name) { return elsewhere.path() / name; };
  const Moment moments[] = {
      {"while the report runs", "cambio: the position report of", SIGINT},
      {"SIGTERM while the report runs", "cambio: the position report of", SIGTERM},
  };
  int n = 0;
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.what);
    const fs::path pdf = dir("P" + std::to_string(++n) + ".pdf");
    StartedTool tool = cambio::testing::start_cambio({"--root", root, "--clock", kClock, "report",
                                                      "position", "--from", "20261222", "--to",
                                                      "20261222", "--pdf", pdf.string()});
    // A short report may be done before the signal comes.
    signal_at(tool, moment.line, moment.signal_number);
    const ToolRun run = cambio::testing::finish(tool);
    // Either ending is right, depending on who was faster: exit 0 must come with a complete PDF,
    // header and end mark, and the signal's exit code with no PDF at that name.
    if (run.exit_code == 0) {
      const std::string bytes = contents_of(pdf);
      EXPECT_TRUE(bytes.starts_with("%PDF-")) << "a whole PDF";
      EXPECT_NE(bytes.find("%%EOF"), std::string::npos) << "a whole PDF";
    } else {
      EXPECT_EQ(run.exit_code, 128 + moment.signal_number) << run.err;
      EXPECT_FALSE(fs::exists(pdf)) << run.err;
      EXPECT_NE(run.err.find("is whole in the queue"), std::string::npos) << run.err;
    }
    EXPECT_TRUE(partial_files(elsewhere.path()).empty());
  }
  // Every job of the queue has its pages: none was broken off.
  const ToolRun queue = run_cambio({"--root", root, "queue"});
  EXPECT_EQ(queue.exit_code, 0) << queue.err;
  std::istringstream lines(queue.out);
  std::string line;
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string job, mode, date, time, pages;
    // Only lines with at least five words and a first word of eight characters are taken as jobs;
    // others are passed over.
    if (words >> job >> mode >> date >> time >> pages && job.size() == 8) {
      EXPECT_NE(pages, "0") << line;
    }
  }
}

// Looks at one level only. The order of directory_iterator is unspecified, so compare the result
// with a single name, or sort it first.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(FullDiskTest, AnInitThatRunsOutOfRoomLeavesNothingASecondInitRefuses) {
  TempRoot elsewhere;
  const std::string config = std::string(CAMBIO_SOURCE_DIR) + "/docs/branch.example.toml";
  const std::size_t rooms[] = {0, 64 * 1024, 200 * 1024};
  for (const std::size_t room : rooms) {
    SCOPED_TRACE(room);
    const fs::path disk = elsewhere.path() / ("DISK" + std::to_string(room));
    // What goes wrong is gathered as text and returned, so that one run can report several
    // problems; an empty string means none.
    const std::string said = cambio::testing::on_private_tmpfs(disk, "2m", [&]() -> std::string {
      const fs::path root = disk / "ROOT";
      cambio::testing::fill_disk(disk, room);
      const ToolRun full = run_cambio({"init", root.string(), "--config", config});
      std::string problems;
      if (full.exit_code != 1) problems += "exit " + std::to_string(full.exit_code) + "; ";
      if (full.err.find("the disk is full") == std::string::npos)
        problems += "no word of the full disk: " + full.err + "; ";
      if (full.err.find("nothing is made in " + root.string()) == std::string::npos)
        problems += "no word that nothing is made; ";
      // The filler must be the only name left on the disk: a ROOT, or a folder made beside it
      // under another name, would both count as leftovers.
      if (names_in(disk) != std::vector<std::string>{"FILLER"})
        problems += "left beside the filler: " + std::to_string(names_in(disk).size()) + "; ";
      // Gives the room back, so the second init, at the same path, can fail only over something
      // the first one left.
      fs::remove(disk / "FILLER");
      const ToolRun again = run_cambio({"init", root.string(), "--config", config});
      if (again.exit_code != 0) problems += "the second init: " + again.err;
      if (again.err.find("was missing") != std::string::npos)
        problems += "a fresh root's FILELOC.CFG said missing: " + again.err;
      return problems;
    });
    // The skip leaves the whole test, so the remaining sizes are not tried either.
    if (said == cambio::testing::kNoDiskOfItsOwn)
      GTEST_SKIP() << "no small disk of its own for this test";
    EXPECT_EQ(said, "");
  }
}

TEST(FullDiskTest, ABackupToAFullDiskNamesTheCopyItCannotWrite) {
  TempRoot root;
  TempRoot elsewhere;
  const ToolRun demo = run_cambio({"--root", root.path().string(), "--clock", kClock, "demo"});
  ASSERT_EQ(demo.exit_code, 0) << demo.err;
  // A plain file bigger than the disk the backup goes to.
  std::ofstream(root.path() / "HOST" / "BIG.LOG") << std::string(300 * 1024, 'x');
  const fs::path disk = elsewhere.path() / "DISK";
  // The disk has 200 KB and BIG.LOG alone takes 300 KB, so the backup cannot fit. The data root
  // stays on the ordinary disk, so only writing the copy can run out of room.
  const std::string said = cambio::testing::on_private_tmpfs(disk, "200k", [&]() -> std::string {
    const ToolRun full =
        run_cambio({"--root", root.path().string(), "backup", "--quiet", (disk / "B").string()});
    std::string problems;
    if (full.exit_code != 1) problems += "exit " + std::to_string(full.exit_code) + "; ";
    // The first copy that finds no room is named: a save file or a plain file's copy.
    const std::size_t named = full.err.find((disk / "B").string() + "/");
    // The search for the reason starts where the path was found, so the message must name a file
    // under B first and the full disk after it.
    if (named == std::string::npos ||
        full.err.find("cannot be written: the disk is full", named) == std::string::npos)
      problems += "the copy is not named: " + full.err + "; ";
    if (full.err.find("cannot be read") != std::string::npos)
      problems += "the source is blamed: " + full.err + "; ";
    if (fs::exists(disk / "B")) problems += "the backup folder is kept; ";
    return problems;
  });
  if (said == cambio::testing::kNoDiskOfItsOwn)
    GTEST_SKIP() << "no small disk of its own for this test";
  EXPECT_EQ(said, "");
}

}  // namespace
