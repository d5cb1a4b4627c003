// cambio backup and cambio restore through the real binary: a demonstration's root backed up
// and restored file for file, restores refused before they touch anything, and a backup taken
// while a counter keeps posting.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "apps/cambio-files/crc32.hpp"
#include "apps/cambio-files/save_file.hpp"
#include "apps/cambio/counter/counter.hpp"
#include "apps/cambio/counter/session.hpp"
#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "tests/apps/tool_run.hpp"
#include "tests/recmgr/child_process.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using cambio::testing::run_cambio;
using cambio::testing::run_cambio_files;
using cambio::testing::TempRoot;
using cambio::testing::ToolRun;

constexpr const char* kClock = "2026122210000000";

std::string contents_of(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
}

std::string root_of(const TempRoot& root) { return root.path().string(); }

// The record files of a root as `cambio-files list` names them.
// Begin or End Transaction through RECMGR: its status.
int record_manager_call(std::int16_t operation) {
  std::int16_t status = 0, length = 0, key_number = 0;
  char block[RECMGR_POSITION_BLOCK_SIZE] = {};
  char data[1] = {};
  char key[1] = {};
  return RECMGR(&operation, &status, block, data, &length, key, &key_number, nullptr, nullptr);
}

std::vector<std::string> record_files(const TempRoot& root) {
  const ToolRun listed = run_cambio_files({"--root", root_of(root), "list"});
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  std::vector<std::string> files;
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);)
    files.push_back(line.substr(0, line.find(' ')));
  return files;
}

// Every record file of a root as `cambio-files save` writes it, by host path: two roots that
// give the same hold the same records in the same order, with the same file specifications.
std::map<std::string, std::string> saved_record_files(const TempRoot& root) {
  std::map<std::string, std::string> saved;
  const fs::path out = root.path().parent_path() / (root.path().filename().string() + ".save");
  for (const std::string& file : record_files(root)) {
    const ToolRun save =
        run_cambio_files({"--root", root_of(root), "save", file, out.string(), "--force"});
    EXPECT_EQ(save.exit_code, 0) << save.err;
    saved[file] = contents_of(out);
  }
  fs::remove(out);
  return saved;
}

// Every plain file below a root, by its path there: all but the record files, their side files
// and the root's storage settings.
std::map<std::string, std::string> plain_files(const TempRoot& root) {
  std::set<std::string> not_plain = {"recmgr.toml", "recmgr.mdb", "recmgr.mdb-lock",
                                     "recmgr.mdb-locks"};
  for (std::string file : record_files(root)) {
    if (file.size() > 1 && file[1] == ':') file.erase(1, 1);
    std::replace(file.begin(), file.end(), '\\', '/');
    for (const char* suffix : {"", "-lock", "-locks"}) not_plain.insert(file + suffix);
  }
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
    const std::string below = fs::relative(entry.path(), root.path()).generic_string();
    if (entry.is_regular_file() && not_plain.count(below) == 0)
      files[below] = contents_of(entry.path());
  }
  return files;
}

class BackupCommandTest : public ::testing::Test {
 protected:
  void make_demo_root() {
    const ToolRun demo = run_cambio({"--root", root_of(source_), "--clock", kClock, "demo"});
    ASSERT_EQ(demo.exit_code, 0) << demo.err;
  }
  ToolRun backup(const TempRoot& root, const fs::path& dir) {
    return run_cambio({"--root", root_of(root), "backup", dir.string()});
  }
  ToolRun restore(const TempRoot& root, const fs::path& dir, bool force = false) {
    std::vector<std::string> arguments{"--root", root_of(root), "restore", dir.string()};
    if (force) arguments.push_back("--force");
    return run_cambio(arguments);
  }
  // How many records a record file of a root holds, by cambio-files stat; -1 when unread.
  static int record_count(const TempRoot& root, const char* file) {
    const ToolRun stat = run_cambio_files({"--root", root_of(root), "stat", file});
    const std::size_t at = stat.out.find("records ");
    return at == std::string::npos ? -1 : std::stoi(stat.out.substr(at + 8));
  }
  struct Counts {
    int operations = 0, ledger_lines = 0, legs = 0;
  };
  static Counts counts_of(const TempRoot& root) {
    return {record_count(root, "C:\\CAMBIO\\DATA\\ZUVOA02.DAT"),
            record_count(root, "HOST\\LEDGER.DAT"), record_count(root, "HOST\\MOVES\\VANTA04.DAT")};
  }
  // A backup folder's place, outside every root.
  fs::path backup_dir(const std::string& name = "BACKUP") const { return elsewhere_.path() / name; }

  TempRoot source_;
  TempRoot target_;
  TempRoot elsewhere_;
};

// A demonstration's root backed up and restored into an empty root (on a server, one that holds
// only its recmgr.toml): every record file saves byte for byte as the original does, and every
// plain file is there with its contents, but a spool document that was never whole.
TEST_F(BackupCommandTest, ARootRestoresFromItsBackupFileForFile) {
  make_demo_root();
  const fs::path partial = source_.path() / "HOST" / "SPOOL" / "PARTIAL" /
                           "CAJA0001-20261222-10000000-0138-000099.TXT.partial-AbC123";
  fs::create_directories(partial.parent_path());
  std::ofstream(partial) << "A VOUCHER BROKEN OFF\n";
  const ToolRun backed_up = backup(source_, backup_dir());
  ASSERT_EQ(backed_up.exit_code, 0) << backed_up.err;
  EXPECT_NE(backed_up.out.find("backed up 31 record files ("), std::string::npos) << backed_up.out;
  EXPECT_NE(backed_up.out.find(", each verified\n"), std::string::npos) << backed_up.out;
  EXPECT_NE(backed_up.err.find("backing up 2 of 31: C:\\CAMBIO\\DATA\\ZUVOA02.DAT\n"),
            std::string::npos)
      << backed_up.err;
  EXPECT_TRUE(fs::exists(backup_dir() / "MANIFEST"));

  const std::string settings = target_.read("recmgr.toml");
  const ToolRun restored = restore(target_, backup_dir());
  ASSERT_EQ(restored.exit_code, 0) << restored.err;
  EXPECT_NE(restored.out.find("restored 31 record files ("), std::string::npos) << restored.out;

  const auto saved = saved_record_files(source_);
  ASSERT_EQ(saved.size(), 31u);
  EXPECT_EQ(saved_record_files(target_), saved);
  fs::remove(partial);
  const auto plain = plain_files(source_);
  EXPECT_EQ(plain.count("HOST/FILELOC.CFG"), 1u);
  EXPECT_EQ(plain_files(target_), plain) << "every plain file, and no partial spool document";
  EXPECT_EQ(target_.read("recmgr.toml"), settings) << "the root's storage settings stay its own";
}

// A root whose record files are files of their own moves into a root that keeps them in one
// store with a backup and a restore: every record file saves byte for byte as before, every plain
// file is there, and the record files are in the store, not on the disk.
TEST_F(BackupCommandTest, ARootOfFilesMovesIntoOneStoreByBackupAndRestore) {
  if (!source_.keeps_files_of_their_own()) GTEST_SKIP() << "the source is no root of files";
  make_demo_root();
  ASSERT_EQ(backup(source_, backup_dir()).exit_code, 0);
  write_file(target_.path() / "recmgr.toml", "[storage]\nlayout = \"one-store\"\n");
  const ToolRun restored = restore(target_, backup_dir());
  ASSERT_EQ(restored.exit_code, 0) << restored.err;
  EXPECT_EQ(saved_record_files(target_), saved_record_files(source_));
  EXPECT_EQ(plain_files(target_), plain_files(source_));
  EXPECT_TRUE(fs::is_regular_file(target_.path() / "recmgr.mdb"));
  EXPECT_FALSE(fs::exists(target_.path() / "C" / "CAMBIO" / "DATA" / "ZUVOA02.DAT"));
}

// A root that holds data is restored into only with --force, which clears its record files and
// plain files (keeping its storage settings) before the backup goes in.
TEST_F(BackupCommandTest, ARootThatHoldsDataIsRestoredIntoOnlyWhenForced) {
  make_demo_root();
  ASSERT_EQ(backup(source_, backup_dir()).exit_code, 0);
  ASSERT_EQ(restore(target_, backup_dir()).exit_code, 0);
  // Something of the target's own: a plain file and a record file the backup does not hold.
  write_file(target_.path() / "HOST" / "STRAY.TXT", "the target's own\n");
  const fs::path extra = elsewhere_.path() / "extra.save";
  ASSERT_EQ(
      run_cambio_files({"--root", root_of(source_), "save", "HOST\\CURRENCY.DAT", extra.string()})
          .exit_code,
      0);
  ASSERT_EQ(
      run_cambio_files({"--root", root_of(target_), "load", "HOST\\EXTRA.DAT", extra.string()})
          .exit_code,
      0);
  const auto saved_before = saved_record_files(target_);
  const auto plain_before = plain_files(target_);

  const ToolRun refused = restore(target_, backup_dir());
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("holds data already (32 record files and 20 other files)"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(refused.err.find("restoring"), std::string::npos);
  EXPECT_EQ(saved_record_files(target_), saved_before);
  EXPECT_EQ(plain_files(target_), plain_before);

  // A record file another process has open is not taken from under it.
  rt_set_root(root_of(target_).c_str());
  cambio::testing::recmgr::RemoteFile holder;
  ASSERT_EQ(holder.open("HOST\\LEDGER.DAT", RECMGR_MODE_READ_ONLY), 0);
  const ToolRun busy = restore(target_, backup_dir(), true);
  EXPECT_EQ(busy.exit_code, 1);
  EXPECT_NE(busy.err.find("1 record file is open in some process: HOST\\LEDGER.DAT"),
            std::string::npos)
      << busy.err;
  EXPECT_EQ(saved_record_files(target_), saved_before);
  EXPECT_EQ(plain_files(target_), plain_before);
  ASSERT_EQ(holder.close(), 0);

  const ToolRun forced = restore(target_, backup_dir(), true);
  ASSERT_EQ(forced.exit_code, 0) << forced.err;
  EXPECT_EQ(saved_record_files(target_), saved_record_files(source_));
  EXPECT_EQ(plain_files(target_), plain_files(source_));
}

// A backup that does not check out is refused whole, before the root is touched: even with
// --force the root keeps every file it had.
TEST_F(BackupCommandTest, ADamagedBackupIsRefusedBeforeTheRootIsTouched) {
  make_demo_root();
  ASSERT_EQ(backup(source_, backup_dir()).exit_code, 0);
  write_file(target_.path() / "KEEP.TXT", "the target's own\n");
  const auto saved_before = saved_record_files(target_);
  const auto plain_before = plain_files(target_);

  // A manifest with one line changed and its checksum made right again.
  auto manifest_with = [](const std::string& from, const std::string& to) {
    return [from, to](const fs::path& dir) {
      std::string text = contents_of(dir / "MANIFEST");
      text.replace(text.find(from), from.size(), to);
      const std::size_t end = text.rfind("end ");
      cambio::files::Crc32 crc;
      crc.add(std::string_view(text).substr(0, end));
      const std::string counts = text.substr(end, text.rfind(' ') - end);
      text = text.substr(0, end) + counts + fmt::format(" {:08x}\n", crc.value());
      write_file(dir / "MANIFEST", text);
    };
  };
  const struct {
    const char* what;
    std::function<void(const fs::path&)> damage;
    std::string said;
  } kCases[] = {
      {"a byte of a record changed",
       [](const fs::path& dir) {
         std::string save = contents_of(dir / "records" / "0002.save");
         save[save.size() / 2] ^= 0x01;
         write_file(dir / "records" / "0002.save", save);
       },
       "0002.save: damaged: its checksum does not match its contents"},
      {"a save file cut short",
       [](const fs::path& dir) {
         fs::resize_file(dir / "records" / "0011.save",
                         fs::file_size(dir / "records" / "0011.save") - 100);
       },
       "0011.save: truncated"},
      {"a save file missing",
       [](const fs::path& dir) { fs::remove(dir / "records" / "0020.save"); },
       "0020.save: cannot be read"},
      {"two save files swapped",
       [](const fs::path& dir) {
         fs::rename(dir / "records" / "0002.save", dir / "records" / "swap");
         fs::rename(dir / "records" / "0003.save", dir / "records" / "0002.save");
         fs::rename(dir / "records" / "swap", dir / "records" / "0003.save");
       },
       "the manifest says 3 records"},
      {"a plain file changed",
       [](const fs::path& dir) {
         write_file(dir / "files" / "HOST" / "SETTINGS.CFG", "aml-threshold = 1\n");
       },
       "SETTINGS.CFG: holds 18 bytes"},
      {"the manifest edited",
       [](const fs::path& dir) {
         std::string text = contents_of(dir / "MANIFEST");
         text.replace(text.find("record-file 3 "), 14, "record-file 4 ");
         write_file(dir / "MANIFEST", text);
       },
       "MANIFEST: damaged: line 52: its checksum does not match the lines before it"},
      {"a plain file that climbs out of the root",
       manifest_with("HOST/ALERTS.LOG", "HOST/../../ALERTS.LOG"),
       "the plain file 'HOST/../../ALERTS.LOG' cannot be restored: it climbs out of its folder"},
      {"a plain file where a record file goes", manifest_with("HOST/ALERTS.LOG", "HOST/LEDGER.DAT"),
       "the plain file HOST/LEDGER.DAT is where a record file goes"},
      {"the manifest missing", [](const fs::path& dir) { fs::remove(dir / "MANIFEST"); },
       "holds no MANIFEST"},
  };
  int n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const fs::path damaged = backup_dir("DAMAGED" + std::to_string(++n));
    fs::copy(backup_dir(), damaged, fs::copy_options::recursive);
    c.damage(damaged);
    const ToolRun refused = restore(target_, damaged, true);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find(c.said), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("nothing restored, the root is as it was"), std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.err.find("restoring"), std::string::npos) << refused.err;
    EXPECT_EQ(saved_record_files(target_), saved_before);
    EXPECT_EQ(plain_files(target_), plain_before);
  }
}

// A record file that cannot be read fails the backup, which names it and keeps nothing: a
// backup that lacks a file must not be restorable as if it were whole. (On LMDB files: a file
// on a server is the server's to keep whole.)
TEST_F(BackupCommandTest, ABackupThatCannotReadAFileNamesItAndKeepsNothing) {
  make_demo_root();
  fs::resize_file(source_.path() / "HOST" / "LEDGER.DAT", 12000);
  fs::create_directories(backup_dir());
  const ToolRun failed = backup(source_, backup_dir());
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_NE(failed.err.find("HOST\\LEDGER.DAT: I/O error or damaged file (status 2)"),
            std::string::npos)
      << failed.err;
  EXPECT_NE(failed.err.find("1 file not backed up: HOST\\LEDGER.DAT; the backup failed and nothing "
                            "of it is kept"),
            std::string::npos)
      << failed.err;
  EXPECT_EQ(failed.out, "");
  EXPECT_TRUE(fs::is_empty(backup_dir())) << "the folder is as it was";
  const ToolRun into_new = backup(source_, backup_dir("NEW"));
  EXPECT_EQ(into_new.exit_code, 1);
  EXPECT_FALSE(fs::exists(backup_dir("NEW")));
}

// The backup folder must be new or empty and lie outside the root, and a restore's folder
// outside the root it restores into; a refusal writes nothing anywhere.
TEST_F(BackupCommandTest, TheFoldersMustBeNewOrEmptyAndApartFromTheRoot) {
  make_demo_root();
  fs::create_directories(backup_dir("FULL"));
  write_file(backup_dir("FULL") / "NOTE.TXT", "already here\n");
  write_file(backup_dir("A-FILE"), "a file\n");
  ASSERT_EQ(backup(source_, backup_dir()).exit_code, 0);
  const auto plain_before = plain_files(source_);
  const struct {
    std::vector<std::string> arguments;
    int exit_code;
    std::string said;
  } kCases[] = {
      {{"backup", backup_dir("FULL").string()}, 2, "is not empty"},
      {{"backup", backup_dir("A-FILE").string()}, 2, "is not a folder"},
      {{"backup", (source_.path() / "INSIDE").string()}, 2, "lies inside the data root"},
      {{"backup", root_of(source_)}, 2, "lies inside the data root"},
      {{"backup"}, 2, "backup needs DIR"},
      {{"restore", root_of(source_), "--force"}, 2, "lie one inside the other"},
      {{"restore", backup_dir("FULL").string(), "--force"}, 1, "holds no MANIFEST"},
      {{"restore", backup_dir("MISSING").string(), "--force"}, 1, "no such folder"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[1] : c.arguments[0]);
    std::vector<std::string> arguments{"--root", root_of(source_)};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ToolRun ran = run_cambio(arguments);
    EXPECT_EQ(ran.exit_code, c.exit_code) << ran.out << ran.err;
    EXPECT_NE(ran.err.find(c.said), std::string::npos) << ran.err;
    EXPECT_EQ(ran.out, "");
  }
  EXPECT_EQ(plain_files(source_), plain_before);
  EXPECT_FALSE(fs::exists(source_.path() / "INSIDE"));
  EXPECT_EQ(contents_of(backup_dir("FULL") / "NOTE.TXT"), "already here\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(backup_dir("FULL")), fs::directory_iterator()), 1);
  EXPECT_FALSE(fs::exists(backup_dir("MISSING")));
}

// A backup taken while a counter posts, operation after operation, into the root: each record
// file in it is a state the file had, so its records agree with its count and, restored, with
// every one of its keys.
TEST_F(BackupCommandTest, ABackupWhileACounterPostsHoldsAStateOfEachFile) {
  make_demo_root();
  const Counts demo = counts_of(source_);
  rt_set_root(root_of(source_).c_str());
  rt_set_clock(kClock);
  rt_set_module_path(CAMBIO_MODULE_DIR);
  cambio::testing::recmgr::Child counter([](cambio::testing::recmgr::Channel& channel) {
    cambio::app::Session session;
    cambio::app::Counter teller(session);
    int posted = 0;
    for (; posted < 5000; ++posted) {
      char transaction[7];
      std::snprintf(transaction, sizeof transaction, "9%05d", posted);
      // Each posting in one transaction of the record manager, as the counter host posts.
      if (record_manager_call(RECMGR_OP_BEGIN_TRANSACTION) != RECMGR_STATUS_OK) return 13;
      const auto outcome = teller.post({"01", "840", "10.00", "3.75000", "", transaction, "CI",
                                        "4711" + std::string(transaction), "CLIENTE", "", ""});
      if (!outcome.loaded || outcome.error_flag != "0") return 10;
      if (record_manager_call(RECMGR_OP_END_TRANSACTION) != RECMGR_STATUS_OK) return 14;
      if (posted == 0 && !channel.send("posting")) return 11;
      if (posted > 0 && channel.receive(1)) break;
    }
    return channel.send(std::to_string(posted)) ? 0 : 12;
  });
  ASSERT_EQ(counter.channel().receive(), "posting");
  const ToolRun backed_up = backup(source_, backup_dir());
  ASSERT_TRUE(counter.channel().send("stop"));
  const auto posted = counter.channel().receive();
  ASSERT_EQ(counter.wait(), 0);
  ASSERT_EQ(backed_up.exit_code, 0) << backed_up.err;
  ASSERT_TRUE(posted);
  EXPECT_GT(std::stoi(*posted), 1) << "the counter went on posting during the backup";

  // Every save file holds as many records as the record manager counted in the same state.
  for (const auto& entry : fs::directory_iterator(backup_dir() / "records")) {
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    cambio::files::SaveReader reader(in, entry.path().string());
    std::string record;
    while (reader.next(record)) {
    }
    EXPECT_EQ(reader.count(), reader.spec().record_count);
  }
  // Restored, every file's keys agree with its records.
  const ToolRun restored = restore(target_, backup_dir());
  ASSERT_EQ(restored.exit_code, 0) << restored.err;
  for (const std::string& file : record_files(target_)) {
    const ToolRun verified = run_cambio_files({"--root", root_of(target_), "verify", file});
    EXPECT_EQ(verified.exit_code, 0) << verified.out << verified.err;
  }
  const ToolRun operations =
      run_cambio_files({"--root", root_of(target_), "stat", "C:\\CAMBIO\\DATA\\ZUVOA02.DAT"});
  const std::size_t count_at = operations.out.find("records ");
  ASSERT_NE(count_at, std::string::npos) << operations.out << operations.err;
  EXPECT_GT(std::stoi(operations.out.substr(count_at + 8)), 3)
      << "the backup holds operations the counter posted after the demonstration's three";

  // From one state of the whole root (its one store, or a server), the copy balances: each
  // operation the counter posted came with its four ledger lines, two movement legs and the
  // journal's entries, or not at all.
  if (source_.keeps_files_of_their_own()) return;
  const Counts copied = counts_of(target_);
  const int added = copied.operations - demo.operations;
  EXPECT_GT(added, 0);
  EXPECT_EQ(copied.ledger_lines - demo.ledger_lines, 4 * added);
  EXPECT_EQ(copied.legs - demo.legs, 2 * added);
}

}  // namespace
