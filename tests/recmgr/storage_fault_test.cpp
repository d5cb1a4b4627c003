// The record manager on storage that fails: a full disk (reserved room refused, a commit cut
// short, Create with no room, a transaction larger than its disk), a read-only medium, and links
// planted where the record manager makes or opens files; and a transaction larger than the map
// its file began with. Faults are injected through the storage seam; where the machine lets a
// test make a mount of its own (a small tmpfs, a read-only bind mount, in a child process with
// a private mount namespace), the same is tried on a real file system.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "cambio/runtime.h"
#include "recmgr/lmdb/storage_io.hpp"
#include "tests/recmgr/child_process.hpp"
#include "tests/recmgr/layouts.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/recmgr/recmgr_fixture.hpp"

namespace cambio::testing::recmgr {
namespace {

namespace fs = std::filesystem;
using cambio::recmgr::StorageIo;

// A StorageIo whose chosen operations fail with a chosen error.
class FaultyIo : public StorageIo {
 public:
  int reserve_error = 0;
  int extend_error = 0;
  int commit_error = 0;
  int build_folder_error = 0;
  bool disk_full = false;
  std::size_t least_map = 0;  // the smallest map a file is given; 0: the real one

  int reserve(int fd, off_t length) override {
    return reserve_error != 0 ? reserve_error : StorageIo::reserve(fd, length);
  }
  int extend(int fd, off_t length) override {
    return extend_error != 0 ? extend_error : StorageIo::extend(fd, length);
  }
  int commits_before_error = 0;  // commits that go through before commit_error comes
  int commit(MDB_txn* txn) override {
    if (commit_error == 0 || commits_before_error-- > 0) return StorageIo::commit(txn);
    mdb_txn_abort(txn);  // a failed commit has undone its transaction
    return commit_error;
  }
  std::string make_build_folder(const std::string& path) override {
    if (build_folder_error == 0) return StorageIo::make_build_folder(path);
    errno = build_folder_error;
    return {};
  }
  bool disk_nearly_full(const std::string&) override { return disk_full; }
  std::size_t least_map_size() override {
    return least_map != 0 ? least_map : StorageIo::least_map_size();
  }
};

// Records of 60,000 bytes, keyed by their first 8: a few fill a map of a megabyte.
constexpr int kLargeLength = 60000;

Layout large_layout() {
  Layout layout;
  layout.record_length = kLargeLength;
  layout.keys = {{{1, 8, 0}}};
  return layout;
}

Bytes large_record(int n) {
  Bytes bytes = std::to_string(10000000 + n);
  bytes.resize(kLargeLength, static_cast<char>('a' + n % 26));
  return bytes;
}

// A root of its own below folder, keeping its files as layout says ("files", "one-store"), set
// as the run-time's root.
fs::path root_with_layout(const fs::path& folder, const std::string& layout) {
  const fs::path root = folder / layout;
  fs::create_directories(root);
  std::ofstream(root / "recmgr.toml") << "[storage]\nlayout = \"" << layout << "\"\n";
  rt_set_root(root.c_str());
  return root;
}

class StorageFaultTest : public RecmgrTest {
 protected:
  void SetUp() override { cambio::recmgr::set_storage_io(&io_); }
  void TearDown() override { cambio::recmgr::set_storage_io(nullptr); }

  const Bytes first_ = one_key_record("FIRST", "kept");
  const Bytes second_ = one_key_record("SECOND", "refused");
  FaultyIo io_;
};

TEST_F(StorageFaultTest, AFullDiskAnswers18AndLosesNothing) {
  struct Case {
    const char* name;
    int reserve_error;
    int commit_error;
    bool disk_full;
    int expected;
  };
  const Case cases[] = {
      {"no room to reserve", ENOSPC, 0, false, RECMGR_STATUS_DISK_FULL},
      {"quota", EDQUOT, 0, false, RECMGR_STATUS_DISK_FULL},
      {"a commit cut short on a full disk", 0, EIO, true, RECMGR_STATUS_DISK_FULL},
      {"no room left at the commit", 0, ENOSPC, true, RECMGR_STATUS_DISK_FULL},
      {"an I/O error on a disk with room", 0, EIO, false, RECMGR_STATUS_IO_ERROR},
  };
  for (const int mode : {RECMGR_MODE_NORMAL, RECMGR_MODE_ACCELERATED}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
      RecordFile file(one_key_layout());
      ASSERT_EQ(file.create(kOneKeyPath), kOk);
      ASSERT_EQ(file.open(kOneKeyPath, mode), kOk);
      ASSERT_EQ(file.insert(first_), kOk);
      io_ = FaultyIo{};
      io_.reserve_error = c.reserve_error;
      io_.commit_error = c.commit_error;
      io_.disk_full = c.disk_full;
      // Room is reserved ahead: a refused reservation shows once the file has used its room.
      std::vector<Bytes> written{first_};
      int status = kOk;
      while (status == kOk && written.size() < 5000) {
        const Bytes record = one_key_record("R" + std::to_string(written.size()), "more");
        status = file.insert(record);
        if (status == kOk) written.push_back(record);
      }
      EXPECT_EQ(status, c.expected);
      ASSERT_EQ(file.close(), kOk);
      io_ = FaultyIo{};
      RecordFile reader(one_key_layout());
      ASSERT_EQ(reader.open(kOneKeyPath, RECMGR_MODE_READ_ONLY), kOk);
      EXPECT_EQ(walk(reader, 0).size(), written.size());
      ASSERT_EQ(reader.close(), kOk);
      // With room again, the write goes through.
      ASSERT_EQ(file.open(kOneKeyPath, mode), kOk);
      EXPECT_EQ(file.insert(second_), kOk);
      ASSERT_EQ(file.close(), kOk);
    }
  }
}

// End Transaction on a full disk: when the first of its files cannot commit, nothing of the
// transaction is kept and End answers 18, as a write would; once a file has committed, a later
// one that cannot is no longer all or nothing, and End answers 36.
TEST_F(StorageFaultTest, AnEndThatFindsTheDiskFullSaysSo) {
  struct Case {
    const char* name;
    int commits_before_error;
    int expected;
    std::size_t operations_kept;  // the first file written
    std::size_t accounts_kept;    // the second
  };
  const Case cases[] = {
      {"the first file cannot commit", 0, RECMGR_STATUS_DISK_FULL, 1, 1},
      {"the second file cannot commit", 1, RECMGR_STATUS_TRANSACTION_ERROR, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_.path() / "C");
    RecordFile operations(one_key_layout());
    RecordFile accounts(one_key_layout());
    ASSERT_EQ(operations.create("C:\\DATA\\FIRST.DAT"), kOk);
    ASSERT_EQ(accounts.create(kOneKeyPath), kOk);
    ASSERT_EQ(operations.open("C:\\DATA\\FIRST.DAT"), kOk);
    ASSERT_EQ(accounts.open(kOneKeyPath), kOk);
    ASSERT_EQ(operations.insert(first_), kOk);
    ASSERT_EQ(accounts.insert(first_), kOk);
    ASSERT_EQ(operations.call(RECMGR_OP_BEGIN_TRANSACTION), kOk);
    ASSERT_EQ(operations.insert(second_), kOk);
    ASSERT_EQ(accounts.insert(second_), kOk);
    io_ = FaultyIo{};
    io_.commit_error = ENOSPC;
    io_.disk_full = true;
    io_.commits_before_error = c.commits_before_error;
    EXPECT_EQ(operations.call(RECMGR_OP_END_TRANSACTION), c.expected);
    io_ = FaultyIo{};
    EXPECT_EQ(walk(operations, 0).size(), c.operations_kept);
    EXPECT_EQ(walk(accounts, 0).size(), c.accounts_kept);
    EXPECT_EQ(operations.close(), kOk);
    EXPECT_EQ(accounts.close(), kOk);
  }
}

// The writer lock lives in the first page of NAME-locks, which needs disk room of its own: on a
// disk that cannot give it, the file still opens and reads, and its writes answer 18 until the
// room is there.
TEST_F(StorageFaultTest, AFileWhoseWriterLockHasNoRoomOpensForReading) {
  for (const int mode : {RECMGR_MODE_NORMAL, RECMGR_MODE_ACCELERATED}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    const std::string path = "C:\\DATA\\ROOMLESS" + std::to_string(-mode) + ".DAT";
    RecordFile file(one_key_layout());
    ASSERT_EQ(file.create(path), kOk);
    io_ = FaultyIo{};
    io_.extend_error = ENOSPC;
    ASSERT_EQ(file.open(path, mode), kOk);
    EXPECT_EQ(file.get(RECMGR_OP_GET_FIRST, 0).status, kEndOfFile);
    EXPECT_EQ(file.insert(first_), RECMGR_STATUS_DISK_FULL);
    io_ = FaultyIo{};
    EXPECT_EQ(file.insert(first_), kOk);
    EXPECT_EQ(walk(file, 0), std::vector<Bytes>{first_});
    ASSERT_EQ(file.close(), kOk);
  }
}

TEST_F(StorageFaultTest, CreateOnAFullDiskAnswers18AndLeavesNothing) {
  for (const bool at_commit : {false, true}) {
    SCOPED_TRACE(at_commit ? "the commit cut short" : "no room for the build folder");
    io_ = FaultyIo{};
    if (at_commit) {
      io_.commit_error = EIO;
      io_.disk_full = true;
    } else {
      io_.build_folder_error = ENOSPC;
    }
    RecordFile file(one_key_layout());
    EXPECT_EQ(file.create(kOneKeyPath), RECMGR_STATUS_DISK_FULL);
    EXPECT_EQ(entries(data_folder()), std::set<std::string>{});
  }
}

// A link that points outside the root, planted at each name the record manager opens or makes.
TEST_F(StorageFaultTest, LinksAsTheLastPartOfAPathAreRefusedAndNeverFollowed) {
  const fs::path outside =
      root_.path().parent_path() / ("outside-" + std::to_string(::getpid()) + ".txt");
  const std::string kept_text = "a file outside the root\n";
  { std::ofstream(outside) << kept_text; }
  const fs::path data = data_folder() / "ACCOUNTS.DAT";
  for (const char* suffix : {"", "-lock", "-locks"}) {
    SCOPED_TRACE(std::string("link at ACCOUNTS.DAT") + suffix);
    fs::remove_all(data_folder());
    RecordFile file(one_key_layout());
    if (std::string(suffix).empty()) {
      fs::create_directories(data_folder());
      fs::create_symlink(outside, data);
      EXPECT_EQ(file.create(kOneKeyPath), RECMGR_STATUS_INVALID_FILE_NAME);
    } else {
      ASSERT_EQ(file.create(kOneKeyPath), kOk);
      fs::remove(data.string() + suffix);
      fs::create_symlink(outside, data.string() + suffix);
      // Create does not replace the file beside such a link, nor the link itself.
      EXPECT_EQ(file.create(kOneKeyPath), RECMGR_STATUS_INVALID_FILE_NAME);
      EXPECT_TRUE(fs::is_symlink(data.string() + suffix));
    }
    EXPECT_EQ(file.open(kOneKeyPath), RECMGR_STATUS_INVALID_FILE_NAME);
    EXPECT_EQ(file.open(kOneKeyPath, RECMGR_MODE_READ_ONLY), RECMGR_STATUS_INVALID_FILE_NAME);
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept_text);
  }
  fs::remove(outside);
}

// Runs body in a child process with a mount namespace of its own; skips the test when the
// machine does not allow one.
void in_private_mounts(const std::function<int(Channel&)>& body) {
  Child child([&body](Channel& channel) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      channel.send("skip");
      return 0;
    }
    channel.send("run");
    return body(channel);
  });
  const auto first = child.channel().receive();
  ASSERT_TRUE(first);
  if (*first == "skip") {
    child.wait();
    GTEST_SKIP() << "no mount namespace of its own for this test";
  }
  while (const auto message = child.channel().receive()) ADD_FAILURE() << *message;
  EXPECT_EQ(child.wait(), 0);
}

TEST_F(StorageFaultTest, AFullTmpfsAnswers18AndKeepsEveryRecordWritten) {
  cambio::recmgr::set_storage_io(nullptr);
  const fs::path folder = data_folder();
  fs::create_directories(folder);
  in_private_mounts([&folder](Channel& channel) {
    for (const int mode : {RECMGR_MODE_NORMAL, RECMGR_MODE_ACCELERATED}) {
      // A fresh small disk for each mode.
      ::umount2(folder.c_str(), MNT_DETACH);
      if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=640k") != 0) {
        channel.send(std::string("mount: ") + std::strerror(errno));
        return 1;
      }
      RecordFile file(one_key_layout());
      const int created = file.create(kOneKeyPath);
      const int opened = file.open(kOneKeyPath, mode);
      if (created != kOk || opened != kOk) {
        channel.send("the file cannot be made: " + std::to_string(created) + " " +
                     std::to_string(opened));
        return 1;
      }
      int written = 0;
      int status = kOk;
      while (status == kOk && written < 100000) {
        status = file.insert(one_key_record("K" + std::to_string(written), "payload"));
        if (status == kOk) ++written;
      }
      if (status != RECMGR_STATUS_DISK_FULL) {
        channel.send("mode " + std::to_string(mode) + ": the full disk answered " +
                     std::to_string(status) + " after " + std::to_string(written));
      }
      if (written == 0 || stat_count(file) != written) {
        channel.send("mode " + std::to_string(mode) + ": " + std::to_string(written) +
                     " written, Stat counts " + std::to_string(stat_count(file)));
      }
      file.close();
      file.call(RECMGR_OP_RESET);
      // The disk is full now: another file cannot be made, says so and leaves nothing.
      RecordFile other(one_key_layout());
      const int other_created = other.create("C:\\DATA\\OTHER.DAT");
      if (other_created != RECMGR_STATUS_DISK_FULL) {
        channel.send("Create on the full disk answered " + std::to_string(other_created));
      }
      for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("ACCOUNTS.DAT")) channel.send("left behind: " + name);
      }
      // Moved, without its lock file, on the full disk: the file opens and reads, and a write
      // answers 18 while the disk has no room for the writer lock.
    }
    return 0;
  });
}

// A transaction cannot grow its file's map while it runs: before it first writes a file, the map
// is made to reach as far as the file's disk. A transaction many times larger than the map its
// file began with (a megabyte here; the root's store four) ends whole, or is undone whole.
TEST_F(StorageFaultTest, ATransactionLargerThanTheMapItsFileBeganWithEndsOrIsUndoneWhole) {
  io_.least_map = std::size_t{1} << 20;
  constexpr int kRecords = 200;  // 12 MB
  for (const char* layout : {"files", "one-store"}) {
    for (const int closing : {RECMGR_OP_END_TRANSACTION, RECMGR_OP_ABORT_TRANSACTION}) {
      const bool end = closing == RECMGR_OP_END_TRANSACTION;
      SCOPED_TRACE(std::string(layout) + (end ? ", End" : ", Abort"));
      root_with_layout(root_.path() / (end ? "END" : "ABORT"), layout);
      RecordFile file(large_layout());
      ASSERT_EQ(file.create("C:\\DATA\\LARGE.DAT"), kOk);
      ASSERT_EQ(file.open("C:\\DATA\\LARGE.DAT"), kOk);
      ASSERT_EQ(file.insert(large_record(0)), kOk);
      ASSERT_EQ(file.call(RECMGR_OP_BEGIN_TRANSACTION), kOk);
      for (int n = 1; n <= kRecords; ++n) ASSERT_EQ(file.insert(large_record(n)), kOk) << n;
      EXPECT_EQ(file.call(closing), kOk);
      ASSERT_EQ(file.close(), kOk);
      ASSERT_EQ(file.open("C:\\DATA\\LARGE.DAT"), kOk);
      const std::vector<Bytes> kept = walk(file, 0);
      ASSERT_EQ(kept.size(), end ? kRecords + 1u : 1u);
      EXPECT_EQ(kept.back(), large_record(end ? kRecords : 0));
      EXPECT_EQ(file.close(), kOk);
    }
  }
  rt_set_root(root_.path().c_str());
}

// A transaction that needs more than its disk can give answers 18 at the write that needs the
// room, before it has written twice the disk's size, and is undone whole: every write after it
// answers 36, End 36 (Abort 0), and the file stays healthy and as it was before it.
TEST_F(StorageFaultTest, ATransactionLargerThanItsDiskAnswers18AndIsUndoneWhole) {
  cambio::recmgr::set_storage_io(nullptr);
  const fs::path disk = root_.path() / "DISK";
  fs::create_directories(disk);
  in_private_mounts([&disk](Channel& channel) {
    constexpr int kDiskBytes = 8 << 20;
    constexpr int kMost = 2 * kDiskBytes / kLargeLength;
    for (const char* layout : {"files", "one-store"}) {
      for (const int closing : {RECMGR_OP_END_TRANSACTION, RECMGR_OP_ABORT_TRANSACTION}) {
        const bool end = closing == RECMGR_OP_END_TRANSACTION;
        const std::string name = std::string(layout) + (end ? ", End: " : ", Abort: ");
        ::umount2(disk.c_str(), MNT_DETACH);
        if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=8m") != 0) {
          channel.send(std::string("mount: ") + std::strerror(errno));
          return 1;
        }
        root_with_layout(disk, layout);
        RecordFile file(large_layout());
        RecordFile other(one_key_layout());
        if (file.create("C:\\DATA\\LARGE.DAT") != kOk || file.open("C:\\DATA\\LARGE.DAT") != kOk ||
            file.insert(large_record(0)) != kOk || other.create(kOneKeyPath) != kOk ||
            other.open(kOneKeyPath) != kOk) {
          channel.send(name + "the files cannot be made");
          return 1;
        }
        file.call(RECMGR_OP_BEGIN_TRANSACTION);
        int status = kOk;
        int written = 1;
        while (status == kOk && written < kMost) status = file.insert(large_record(written++));
        if (status != RECMGR_STATUS_DISK_FULL) {
          channel.send(name + "after " + std::to_string(written) +
                       " records: " + std::to_string(status));
        }
        if (file.insert(large_record(written)) != RECMGR_STATUS_TRANSACTION_ERROR ||
            other.insert(one_key_record("ACC", "in the transaction")) !=
                RECMGR_STATUS_TRANSACTION_ERROR) {
          channel.send(name + "a write after the 18 did not answer 36");
        }
        if (file.call(closing) != (end ? RECMGR_STATUS_TRANSACTION_ERROR : kOk)) {
          channel.send(name + "the transaction's end answered otherwise");
        }
        file.close();
        other.close();
        if (file.open("C:\\DATA\\LARGE.DAT") != kOk || stat_count(file) != 1 ||
            file.insert(large_record(1)) != kOk || stat_count(file) != 2) {
          channel.send(name + "the file is not as it was, or takes no write");
        }
        file.close();
        file.call(RECMGR_OP_RESET);
      }
    }
    return 0;
  });
}

TEST_F(StorageFaultTest, AFileOnAReadOnlyMediumOpensForReadingOnly) {
  cambio::recmgr::set_storage_io(nullptr);
  const fs::path folder = data_folder();
  const std::vector<Bytes> records{first_, second_};
  in_private_mounts([&folder, &records](Channel& channel) {
    // Another process makes the file: this one has never mapped it.
    Child maker([&records](Channel&) {
      RecordFile file(one_key_layout());
      if (file.create(kOneKeyPath) != kOk || file.open(kOneKeyPath) != kOk) return 1;
      for (const Bytes& record : records) file.insert(record);
      return file.close() == kOk ? 0 : 1;
    });
    if (maker.wait() != 0) {
      channel.send("the file cannot be made");
      return 1;
    }
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      channel.send(std::string("read-only mount: ") + std::strerror(errno));
      return 1;
    }
    RecordFile file(one_key_layout());
    for (const int mode : {RECMGR_MODE_NORMAL, RECMGR_MODE_ACCELERATED, RECMGR_MODE_EXCLUSIVE}) {
      const int status = file.open(kOneKeyPath, mode);
      if (status != RECMGR_STATUS_READ_ONLY) {
        channel.send("a writing open (" + std::to_string(mode) + ") answered " +
                     std::to_string(status));
      }
    }
    if (file.open(kOneKeyPath, RECMGR_MODE_READ_ONLY) != kOk) {
      channel.send("the read-only open failed");
      return 1;
    }
    if (walk(file, 0) != records) channel.send("the records read differ");
    if (file.get(RECMGR_OP_GET_EQUAL + RECMGR_LOCK_SINGLE_NOWAIT, 0,
                 one_key_layout().key_of(records[0], 0))
            .status != kOk) {
      channel.send("a locking Get on the read-only medium failed");
    }
    if (file.insert(one_key_record("NEW", "x")) != RECMGR_STATUS_READ_ONLY) {
      channel.send("an Insert was not refused with 46");
    }
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
}

}  // namespace
}  // namespace cambio::testing::recmgr
