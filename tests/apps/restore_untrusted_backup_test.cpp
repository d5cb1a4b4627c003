// cambio restore through the real binary, given a backup made to do harm: modes no root's file
// has, links that lead out of the backup, FIFOs in place of its files, and a link planted in the
// root it restores into. A restore gives a root's files no more permissions than the root's own,
// follows no link, never waits on a FIFO, and says nothing of a file it has not checked.
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/cambio-files/crc32.hpp"
#include "apps/cambio-files/failure.hpp"
#include "apps/cambio-files/no_link_open.hpp"
#include "apps/cambio/backup/plain_file_copy.hpp"
#include "tests/apps/tool_run.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using cambio::testing::finish;
using cambio::testing::run_cambio;
using cambio::testing::start_cambio;
using cambio::testing::StartedTool;
using cambio::testing::TempRoot;
using cambio::testing::ToolRun;

constexpr const char* kClock = "2026122210000000";
// Long enough for any restore here; a restore that waits on a FIFO is killed then.
constexpr auto kPatience = std::chrono::seconds(20);

std::string contents_of(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
}

std::uint32_t crc_of(const std::string& bytes) {
  cambio::files::Crc32 crc;
  crc.add(bytes);
  return crc.value();
}

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// The backup's manifest with every plain file given a mode: the one modes names for it, else 0600;
// its checksum made right again.
void give_modes(const fs::path& dir, const std::map<std::string, std::string>& modes) {
  std::istringstream lines(contents_of(dir / "MANIFEST"));
  std::string text;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("plain-file ")) {
      const std::size_t mode_at = line.find(' ', line.find(' ', line.find(' ') + 1) + 1) + 1;
      const std::size_t path_at = line.find(' ', mode_at) + 1;
      const auto named = modes.find(line.substr(path_at));
      line.replace(mode_at, path_at - 1 - mode_at, named == modes.end() ? "0600" : named->second);
    }
    if (line.starts_with("end "))
      line = line.substr(0, line.rfind(' ') + 1) + fmt::format("{:08x}", crc_of(text));
    text += line + "\n";
  }
  write_file(dir / "MANIFEST", text);
}

class RestoreUntrustedBackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ToolRun demo = run_cambio({"--root", source_.path().string(), "--clock", kClock, "demo"});
    ASSERT_EQ(demo.exit_code, 0) << demo.err;
    const ToolRun backed_up = run_cambio({"--root", source_.path().string(), "backup", backup_});
    ASSERT_EQ(backed_up.exit_code, 0) << backed_up.err;
  }

  // A restore of the backup into the target, killed when it has not ended within kPatience.
  ToolRun restore(bool force = false) {
    std::vector<std::string> arguments{"--root", target_.path().string(), "restore", backup_};
    if (force) arguments.push_back("--force");
    StartedTool tool = start_cambio(arguments);
    const auto until = std::chrono::steady_clock::now() + kPatience;
    bool killed = false;
    for (;;) {
      siginfo_t ended{};
      if (::waitid(P_PID, static_cast<id_t>(tool.pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          ended.si_pid == tool.pid)
        break;
      if (std::chrono::steady_clock::now() > until) {
        ::kill(tool.pid, SIGKILL);
        killed = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ToolRun run = finish(tool);
    EXPECT_FALSE(killed) << "the restore was still running after 20 s";
    return run;
  }

  // What the target root holds below it, but its storage settings.
  std::vector<std::string> target_entries() const {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(target_.path())) {
      const std::string below = fs::relative(entry.path(), target_.path()).generic_string();
      if (below != "recmgr.toml") entries.push_back(below);
    }
    return entries;
  }

  TempRoot source_;
  TempRoot target_;
  TempRoot elsewhere_;
  const std::string backup_ = (elsewhere_.path() / "BACKUP").string();
};

// A manifest may name any mode: a restored file of a root its branch's group may read gets read
// and write for its owner and, when the backup says so, read for its group, nothing else; every
// other mode is narrowed, and the restore says which. The folders it makes are closed to
// others, whatever the umask.
TEST_F(RestoreUntrustedBackupTest, AFileGetsNoMorePermissionsThanARootGivesItsFiles) {
  ASSERT_EQ(::chmod(target_.path().c_str(), 02750), 0);  // a root with the operators' group
  const struct {
    const char* path;
    const char* mode;  // in the manifest
    mode_t restored;
  } kCases[] = {
      {"HOST/SETTINGS.CFG", "4755", 0640},   {"HOST/FILELOC.CFG", "0666", 0640},
      {"HOST/ALERTS.LOG", "7777", 0640},     {"HOST/TRACE.DAT", "0600", 0600},
      {"HOST/SPOOL/SEQUENCE", "0640", 0640},
  };
  std::map<std::string, std::string> modes;
  for (const auto& c : kCases) modes[c.path] = c.mode;
  give_modes(backup_, modes);

  const mode_t umask_before = ::umask(0);
  const ToolRun restored = restore();
  ::umask(umask_before);
  ASSERT_EQ(restored.exit_code, 0) << restored.err;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(mode_of(target_.path() / c.path), c.restored);
    const std::string narrowed = fmt::format("{}: restored with mode {:04o}, not the backup's {}",
                                             c.path, c.restored, c.mode);
    EXPECT_EQ(restored.err.find(narrowed) != std::string::npos,
              std::string(c.mode) != "0600" && std::string(c.mode) != "0640")
        << restored.err;
  }
  // The spool's folder holds no record file: the restore makes it, set-group-ID as a folder of
  // a root with the operators' group is, and closed to others.
  EXPECT_EQ(mode_of(target_.path() / "HOST" / "SPOOL") & 05027, 0u);
  EXPECT_NE(restored.out.find("each verified; the modes of 3 plain files were narrowed"),
            std::string::npos)
      << restored.out;
}

// A link anywhere in the backup, for a folder or a file, is refused by its path, as is a FIFO
// in place of a file (at once, never waited on): nothing is restored, nothing is read from where
// the link leads, and nothing of what is there (its size, its CRC) is told.
TEST_F(RestoreUntrustedBackupTest, ALinkOrAFifoInTheBackupIsRefusedByItsPath) {
  // What a link may lead to: a folder of secrets outside the backup, laid out as the backup's.
  const fs::path outside = elsewhere_.path() / "OUTSIDE";
  const std::string secret(1234, 's');
  auto lead_out = [&](const fs::path& at) {
    fs::copy(at, outside, fs::copy_options::recursive);
    if (fs::is_directory(outside)) {
      for (const auto& entry : fs::recursive_directory_iterator(outside))
        if (entry.path().filename() == "SETTINGS.CFG") write_file(entry.path(), secret);
    }
    fs::remove_all(at);
    fs::create_symlink(outside, at);
  };
  auto fifo = [](const fs::path& at) {
    fs::remove(at);
    ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
  };
  const fs::path dir = backup_;
  const struct {
    const char* what;
    fs::path at;
    std::function<void(const fs::path&)> plant;
    std::string said;
  } kCases[] = {
      {"a link to a folder outside in place of a folder of plain files", dir / "files" / "HOST",
       lead_out, (dir / "files" / "HOST").string() + ": is a link, not a folder"},
      {"a link to a folder outside in place of the save files' folder", dir / "records", lead_out,
       (dir / "records").string() + ": is a link, not a folder"},
      {"a link in place of a save file", dir / "records" / "0002.save", lead_out,
       (dir / "records" / "0002.save").string() + ": is a link, not a plain file"},
      {"a link in place of a plain file", dir / "files" / "HOST" / "SETTINGS.CFG", lead_out,
       (dir / "files" / "HOST" / "SETTINGS.CFG").string() + ": is a link, not a plain file"},
      {"a FIFO in place of a save file", dir / "records" / "0002.save", fifo,
       (dir / "records" / "0002.save").string() + ": is a FIFO, not a plain file"},
      {"a FIFO in place of a plain file", dir / "files" / "HOST" / "SETTINGS.CFG", fifo,
       (dir / "files" / "HOST" / "SETTINGS.CFG").string() + ": is a FIFO, not a plain file"},
      {"a FIFO in place of the manifest", dir / "MANIFEST", fifo,
       (dir / "MANIFEST").string() + ": is a FIFO, not a plain file"},
  };
  const fs::path whole = elsewhere_.path() / "WHOLE";
  fs::copy(dir, whole, fs::copy_options::recursive);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::remove_all(outside);
    fs::copy(whole, dir, fs::copy_options::recursive);
    c.plant(c.at);
    const ToolRun refused = restore(true);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find(c.said), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("nothing restored, the root is as it was"), std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.err.find("1234 bytes"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find(fmt::format("{:08x}", crc_of(secret))), std::string::npos)
        << refused.err;
    EXPECT_EQ(target_entries(), std::vector<std::string>{});
  }
}

// The restore writes into the root without following a link planted there: the mark of a
// restore under way, put in place over a link at its name, replaces the link and leaves the file
// it led to as it was.
TEST_F(RestoreUntrustedBackupTest, ALinkPlantedInTheRootIsNotWrittenThrough) {
  const fs::path victim = elsewhere_.path() / "VICTIM";
  write_file(victim, "not the root's\n");
  fs::create_symlink(victim, target_.path() / "RESTORE-UNFINISHED");
  const ToolRun restored = restore();
  EXPECT_EQ(restored.exit_code, 0) << restored.err;
  EXPECT_EQ(contents_of(victim), "not the root's\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(target_.path() / "RESTORE-UNFINISHED")));
}

// A plain file copied into a root whose folder on the way, or whose own name, is a link planted
// there: refused by the path, and nothing is written where the link leads.
TEST(RestorePlainFileCopy, ALinkInTheRootOnTheWayToAFileIsNotFollowed) {
  TempRoot from;
  TempRoot root;
  TempRoot outside;
  write_file(from.path() / "SETTINGS.CFG", "aml-threshold = 1\n");
  write_file(outside.path() / "SETTINGS.CFG", "the outside's own\n");
  const struct {
    const char* what;
    std::function<void()> plant;
    std::string said;
  } kCases[] = {
      {"a link in place of a folder",
       [&] { fs::create_symlink(outside.path(), root.path() / "HOST"); },
       (root.path() / "HOST").string() + ": is a link, not a folder"},
      {"a link at the file's name",
       [&] {
         fs::create_directory(root.path() / "HOST");
         fs::create_symlink(outside.path() / "SETTINGS.CFG", root.path() / "HOST/SETTINGS.CFG");
       },
       (root.path() / "HOST/SETTINGS.CFG").string() +
           ": cannot be put in place: something is there already"},
  };
  const cambio::files::Descriptor from_folder = cambio::files::open_named_folder(from.path());
  const cambio::files::Descriptor root_folder = cambio::files::open_named_folder(root.path());
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root.path() / "HOST");
    c.plant();
    try {
      cambio::app::copy_plain_file({from_folder.get(), "SETTINGS.CFG", from.path()},
                                   {root_folder.get(), "HOST/SETTINGS.CFG", root.path()}, 0600);
      ADD_FAILURE() << "copied through the link";
    } catch (const cambio::files::Failure& failure) {
      EXPECT_NE(std::string(failure.what()).find(c.said), std::string::npos) << failure.what();
    }
    EXPECT_EQ(contents_of(outside.path() / "SETTINGS.CFG"), "the outside's own\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(outside.path()), fs::directory_iterator()), 2)
        << "nothing new outside the root but its storage settings";
  }
}

// In a root without the operators' group, a restored file is its owner's alone, whatever the
// backup says.
TEST_F(RestoreUntrustedBackupTest, AFileOfARootWithoutItsGroupIsItsOwnersAlone) {
  const struct {
    const char* path;
    const char* mode;  // in the manifest
  } kCases[] = {
      {"HOST/SETTINGS.CFG", "0644"}, {"HOST/FILELOC.CFG", "0640"}, {"HOST/TRACE.DAT", "0600"}};
  std::map<std::string, std::string> modes;
  for (const auto& c : kCases) modes[c.path] = c.mode;
  give_modes(backup_, modes);
  const ToolRun restored = restore();
  ASSERT_EQ(restored.exit_code, 0) << restored.err;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(mode_of(target_.path() / c.path), 0600u);
    const std::string narrowed =
        fmt::format("{}: restored with mode 0600, not the backup's {}", c.path, c.mode);
    EXPECT_EQ(restored.err.find(narrowed) != std::string::npos, std::string(c.mode) != "0600")
        << restored.err;
  }
}

}  // namespace
