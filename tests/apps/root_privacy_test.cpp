// A branch's root keeps its customers to itself: whatever the umask of whoever runs the
// commands, every file a day of work leaves in it (and in its backup, and a PDF) is its owner's,
// or its operators' group's to read; no output goes through a link planted in the root; and a
// lock another process holds on the record manager's lock files makes a command answer within
// its bound, where another user cannot reach those files at all.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "recmgr/lmdb/lock_file.hpp"
#include "tests/apps/example_branch_root.hpp"
#include "tests/recmgr/child_process.hpp"

namespace {

namespace fs = std::filesystem;
namespace rm = cambio::testing::recmgr;
using cambio::testing::ToolRun;

constexpr id_t kNobody = 65534;

std::string contents_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The umask of the test process, and so of every command it runs, for the life of the object.
class Umask {
 public:
  explicit Umask(mode_t mask) : before_(::umask(mask)) {}
  ~Umask() { ::umask(before_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t before_;
};

const std::vector<std::string> kBuy = {"buy",    "--currency", "USD", "--amount",
                                       "100.00", "--customer", "ANA", "--document-type",
                                       "DNI",    "--document", "4711"};

struct ModesCase {
  const char* name;
  mode_t umask;
  bool group;  // branch.toml names the operators' group: this process's own
};

class RootPrivacyTest : public ::testing::TestWithParam<ModesCase> {
 protected:
  ToolRun cambio(std::vector<std::string> words) {
    std::vector<std::string> all{"--root", root_.path().string(), "--clock", "2026122210000000"};
    all.insert(all.end(), words.begin(), words.end());
    return cambio::testing::run_cambio(all);
  }

  cambio::testing::TempRoot elsewhere_;
  cambio::testing::TempRoot root_;
};

// A day at the counter as the root's owner works it -- init, rates, a purchase, one refused for
// its amount, the day's close with its PDF, a PDF elsewhere, a backup -- leaves every file 0600
// (0640 with a group) and every folder 0700 (02750), and the record manager's lock files 0600
// whatever the group; outside the root, the backup and the PDF are the owner's only.
TEST_P(RootPrivacyTest, ADayOfWorkLeavesEveryFileItsOwnersWhateverTheUmask) {
  const ModesCase& c = GetParam();
  const Umask mask(c.umask);
  const fs::path config = elsewhere_.path() / "branch.toml";
  std::string group_name;
  {
    std::ofstream out(config);
    out << contents_of(fs::path(CAMBIO_SOURCE_DIR) / "docs/branch.example.toml");
    if (c.group) {
      const struct group* own = ::getgrgid(::getegid());
      ASSERT_NE(own, nullptr);
      group_name = own->gr_name;
      out << "\n[files]\ngroup = \"" << group_name << "\"\n";
    }
  }
  const ToolRun made =
      cambio({"init", root_.path().string(), "--config", config.string(), "--for-demo-and-tests"});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  ASSERT_EQ(cambio({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}).exit_code, 0);
  // A line the settings do not take: the error log says so.
  std::ofstream(root_.path() / "HOST/SETTINGS.CFG", std::ios::app) << "no setting\n";
  const ToolRun bought = cambio(kBuy);
  ASSERT_EQ(bought.exit_code, 0) << bought.err;
  std::vector<std::string> above = kBuy;
  above[4] = "5000.00";
  EXPECT_EQ(cambio(above).exit_code, 1) << "refused for its amount: an alert is logged";
  const ToolRun closed = cambio({"day", "close"});
  ASSERT_EQ(closed.exit_code, 0) << closed.err;
  const fs::path pdf = elsewhere_.path() / "position.pdf";
  ASSERT_EQ(cambio({"report", "position", "--from", "20261222", "--to", "20261222", "--pdf",
                    pdf.string()})
                .exit_code,
            0);
  const fs::path backup = elsewhere_.path() / "backup";
  const ToolRun backed_up = cambio({"backup", backup.string(), "--quiet"});
  ASSERT_EQ(backed_up.exit_code, 0) << backed_up.err;

  const mode_t file = c.group ? 0640 : 0600;
  const mode_t folder = c.group ? 02750 : 0700;
  const gid_t group = ::getegid();
  std::string wrong;
  std::set<std::string> seen;
  auto look = [&](const fs::path& path, mode_t expected, bool in_group) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      wrong += path.string() + ": cannot be looked at\n";
      return;
    }
    const mode_t mode = info.st_mode & 07777;
    if (mode != expected || (in_group && info.st_gid != group)) {
      char said[96];
      std::snprintf(said, sizeof said, ": mode %04o group %u, not %04o%s\n", mode, info.st_gid,
                    expected, in_group ? " in the group" : "");
      wrong += path.string() + said;
    }
  };
  look(root_.path(), folder, c.group);
  for (const auto& entry : fs::recursive_directory_iterator(root_.path())) {
    const std::string relative = fs::relative(entry.path(), root_.path()).string();
    seen.insert(relative);
    const bool side_file = relative.ends_with("-lock") || relative.ends_with("-locks");
    look(entry.path(), entry.is_directory() ? folder : side_file ? 0600 : file, c.group);
  }
  look(pdf, 0600, false);
  look(backup, 0700, false);
  for (const auto& entry : fs::recursive_directory_iterator(backup)) {
    look(entry.path(), entry.is_directory() ? 0700 : 0600, false);
  }
  EXPECT_EQ(wrong, "");
  // What the walk must have met: every kind of file the day made.
  for (const char* made_file :
       {"HOST/BRANCH.TOML", "HOST/SETTINGS.CFG", "HOST/FILELOC.CFG", "HOST/ERRORS.LOG",
        "HOST/ALERTS.LOG", "HOST/DAYS.LOG", "HOST/TRACE.DAT", "HOST/SPOOL/SEQUENCE",
        "HOST/SPOOL/CAJA0001-20261222-10000000-0038-000001.TXT", "HOST/SPOOL/PARTIAL",
        "HOST/REPORTS/POSITION-20261222.PDF", "recmgr.toml"}) {
    EXPECT_EQ(seen.count(made_file), 1u) << made_file << " was not made";
  }
  if (root_.read("recmgr.toml").find("postgresql") == std::string::npos) {
    for (const char* side : {"-lock", "-locks"}) {
      const bool one_store = seen.count("recmgr.mdb") == 1;
      EXPECT_EQ(
          seen.count((one_store ? "recmgr.mdb" : "C/CAMBIO/DATA/ZUVOA02.DAT") + std::string(side)),
          1u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Umasks, RootPrivacyTest,
                         ::testing::Values(ModesCase{"Umask000", 0000, false},
                                           ModesCase{"Umask022", 0022, false},
                                           ModesCase{"GroupUmask000", 0000, true},
                                           ModesCase{"GroupUmask077", 0077, true}),
                         [](const auto& test) { return std::string(test.param.name); });

class PlantedLinksTest : public cambio::testing::ExampleBranchRootTest {
 protected:
  void SetUp() override {
    ExampleBranchRootTest::SetUp();
    ASSERT_EQ(cambio({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}).exit_code, 0);
    std::ofstream(victim()) << "untouched";
  }
  fs::path victim() const { return elsewhere_.path() / "victim"; }

  cambio::testing::TempRoot elsewhere_;
};

// A link at the day's PDF: the close refuses it before anything is done, names it, and writes
// nothing where it points; the day stays open.
TEST_F(PlantedLinksTest, ALinkAtTheDaysPdfIsNotWrittenThrough) {
  ASSERT_EQ(cambio(kBuy).exit_code, 0);
  const fs::path pdf = root_.path() / "HOST/REPORTS/POSITION-20261222.PDF";
  fs::create_directories(pdf.parent_path());
  fs::create_symlink(victim(), pdf);

  const ToolRun closed = cambio({"day", "close"});
  EXPECT_EQ(closed.exit_code, 1);
  EXPECT_NE(closed.err.find("POSITION-20261222.PDF cannot be written: a link is in its way"),
            std::string::npos)
      << closed.err;
  EXPECT_NE(closed.err.find("the day 20261222 is not closed"), std::string::npos) << closed.err;
  EXPECT_EQ(contents_of(victim()), "untouched");
  EXPECT_TRUE(fs::is_symlink(pdf));
  EXPECT_EQ(cambio(kBuy).exit_code, 0) << "the day takes postings still";
}

// HOST/SPOOL a link to a folder outside: the purchase is posted, its voucher is not written
// there, and the answer says why.
TEST_F(PlantedLinksTest, ALinkInPlaceOfTheSpoolIsNotFollowed) {
  const fs::path outside = elsewhere_.path() / "spool";
  fs::create_directory(outside);
  fs::remove_all(root_.path() / "HOST/SPOOL");
  fs::create_directory_symlink(outside, root_.path() / "HOST/SPOOL");

  const ToolRun bought = cambio(kBuy);
  EXPECT_EQ(bought.exit_code, 3) << bought.err;
  EXPECT_NE(bought.err.find("a link is in its way"), std::string::npos) << bought.err;
  EXPECT_TRUE(fs::is_empty(outside));
  const ToolRun operations = cambio({"operations", "--csv"});
  EXPECT_NE(operations.out.find("100001"), std::string::npos) << "posted all the same";
}

struct HolderCase {
  const char* name;
  std::int64_t byte;  // of the lock file of the file-location table, the first file opened
  bool as_nobody;
};

class LockHolderTest : public cambio::testing::ExampleBranchRootTest,
                       public ::testing::WithParamInterface<HolderCase> {
 protected:
  // The lock file every command meets first: the one store's, or the file-location table's.
  fs::path lock_file() const {
    const fs::path store = root_.path() / "recmgr.mdb-locks";
    return fs::exists(store) ? store : root_.path() / "HOST/FILELOC.DAT-locks";
  }

  // Runs the command and waits at most kGuard for it: a wait without end fails the test rather
  // than hang it.
  ToolRun run_guarded(const std::vector<std::string>& words, bool* in_time) {
    constexpr auto kGuard = std::chrono::seconds(20);
    cambio::testing::StartedTool tool = cambio::testing::start_cambio(command_line(words));
    const auto until = std::chrono::steady_clock::now() + kGuard;
    *in_time = false;
    while (std::chrono::steady_clock::now() < until) {
      siginfo_t ended{};
      if (::waitid(P_PID, static_cast<id_t>(tool.pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          ended.si_pid == tool.pid) {
        *in_time = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!*in_time) ::kill(tool.pid, SIGKILL);
    return cambio::testing::finish(tool);
  }
};

// Another process holds, with a descriptor opened only for reading, a byte of the lock file
// that every Open waits for a moment (the writer lock's set-up, the mapping of the file). A
// process of the root's own user makes `operations` and `buy` answer within their bound that
// the files are held, storing nothing; another user cannot open the lock file at all, and the
// commands work.
TEST_P(LockHolderTest, AByteHeldOnALockFileIsAnsweredWithinTheBound) {
  const HolderCase& c = GetParam();
  if ((root_.read("recmgr.toml").find("postgresql") != std::string::npos)) {
    GTEST_SKIP() << "on a server the locks are the server's";
  }
  if (c.as_nobody && ::geteuid() != 0) GTEST_SKIP() << "taking another user's part needs root";
  ASSERT_EQ(cambio({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}).exit_code, 0);
  // The root's own folder opened to everyone, as an administrator may open a mount point: what
  // keeps another user out is then the modes of what is inside.
  ASSERT_EQ(::chmod(root_.path().c_str(), 0755), 0);
  const std::string path = lock_file().string();
  ASSERT_TRUE(fs::exists(path)) << path;
  rm::Child holder([&](rm::Channel& channel) {
    if (c.as_nobody && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) return 1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      channel.send(errno == EACCES ? "refused" : "cannot open");
      channel.receive();
      return 0;
    }
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = c.byte;
    lock.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) return 2;
    channel.send("held");
    channel.receive(60'000);  // until the test is done
    return 0;
  });
  const std::optional<std::string> state = holder.channel().receive();
  ASSERT_TRUE(state.has_value());

  bool in_time = false;
  const ToolRun operations = run_guarded({"operations"}, &in_time);
  EXPECT_TRUE(in_time) << "operations waited past the bound";
  const ToolRun bought = run_guarded(kBuy, &in_time);
  EXPECT_TRUE(in_time) << "buy waited past the bound";
  if (c.as_nobody) {
    EXPECT_EQ(*state, "refused") << "another user opened the lock file";
    EXPECT_EQ(operations.exit_code, 0) << operations.err;
    EXPECT_EQ(bought.exit_code, 0) << bought.err;
  } else {
    ASSERT_EQ(*state, "held");
    for (const ToolRun* run : {&operations, &bought}) {
      EXPECT_EQ(run->exit_code, 1);
      EXPECT_NE(run->err.find("are held by another process"), std::string::npos) << run->err;
    }
  }
  holder.channel().send("done");
  EXPECT_EQ(holder.wait(), 0);
  if (!c.as_nobody) {
    EXPECT_EQ(cambio({"operations", "--csv"}).out.find("100001"), std::string::npos)
        << "nothing was stored";
  }
}

INSTANTIATE_TEST_SUITE_P(Holders, LockHolderTest,
                         ::testing::Values(HolderCase{"ThisUserHoldsTheWriterSetUp",
                                                      cambio::recmgr::kGateSetUpByte, false},
                                           HolderCase{"ThisUserHoldsTheMapping",
                                                      cambio::recmgr::kMapOpenByte, false},
                                           HolderCase{"NobodyHoldsTheWriterSetUp",
                                                      cambio::recmgr::kGateSetUpByte, true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
