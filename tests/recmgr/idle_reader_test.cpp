// Readers that sit idle do not make writers grow the file: a handle that read and then waits
// lets its read snapshot go, and goes on from its position when it reads again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/recmgr/child_process.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/recmgr/recmgr_fixture.hpp"

namespace cambio::testing::recmgr {
namespace {

constexpr const char* kPath = "C:\\DATA\\SMALL.DAT";
constexpr int kInserts = 3000;

Layout small_layout() {
  Layout layout;
  layout.record_length = 64;
  layout.keys = {{{1, 8, 0}}, {{9, 8, 1}}};
  return layout;
}

Bytes small_record(int n) {
  char key[9];
  std::snprintf(key, sizeof key, "%08d", n);
  Bytes record = Bytes(key, 8) + Bytes(key, 8);
  record.resize(64, static_cast<char>('a' + n % 26));
  return record;
}

// A child that inserts records first..first+count-1 on an accelerated open when told to.
int insert_when_told(Channel& channel, int first, int count) {
  if (!channel.receive()) return 2;
  RecordFile file(small_layout());
  if (file.open(kPath, RECMGR_MODE_ACCELERATED) != kOk) return 3;
  for (int n = first; n < first + count; ++n) {
    if (file.insert(small_record(n)) != kOk) return 4;
  }
  channel.send("done");
  return file.close() == kOk ? 0 : 5;
}

class IdleReaderTest : public RecmgrTest {
 protected:
  long long file_size() const {
    struct stat info {};
    if (::stat((data_folder() / "SMALL.DAT").c_str(), &info) != 0) return -1;
    return info.st_size;
  }
  void make_file(RecordFile& file) {
    ASSERT_EQ(file.create(kPath), kOk);
    ASSERT_EQ(file.open(kPath), kOk);
    ASSERT_EQ(file.insert(small_record(0)), kOk);
  }
};

// Alone, the writer's 3,000 inserts fit in well under a megabyte; an idle reader that kept its
// snapshot made the same inserts take about a hundred.
constexpr long long kSizeBound = 4 << 20;

// Long enough for the snapshot thread to have looked and be waiting again.
constexpr std::chrono::milliseconds kIdleRoundsToWait{7};

TEST_F(IdleReaderTest, AnIdleReaderDoesNotGrowTheFile) {
  Child writer([](Channel& channel) { return insert_when_told(channel, 1, kInserts); });
  RecordFile reader(small_layout());
  make_file(reader);
  ASSERT_EQ(reader.get(RECMGR_OP_GET_FIRST, 0).status, kOk);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the reader waits

  ASSERT_TRUE(writer.channel().send("go"));
  const auto report = writer.channel().receive(120000);
  ASSERT_TRUE(report);
  ASSERT_EQ(*report, "done");
  ASSERT_EQ(writer.wait(), 0);
  EXPECT_LT(file_size(), kSizeBound);

  // The reader goes on from where it stood, and sees what was written meanwhile.
  for (int n = 1; n <= kInserts; ++n) {
    const Got got = reader.get(RECMGR_OP_GET_NEXT, 0);
    ASSERT_EQ(got.status, kOk) << n;
    ASSERT_EQ(got.record, small_record(n));
  }
  EXPECT_EQ(reader.get(RECMGR_OP_GET_NEXT, 0).status, kEndOfFile);
}

// A process forked after it used the record manager, its snapshot thread waiting, uses the
// record manager in the child: the child's calls end, they do not wait for the parent's thread.
TEST_F(IdleReaderTest, AChildForkedWhileTheSnapshotThreadWaitsCanUseTheRecordManager) {
  RecordFile file(small_layout());
  make_file(file);
  for (int round = 0; round < 3; ++round) {
    // A snapshot held, then let go: the thread wakes to look, and waits again once it is gone.
    ASSERT_EQ(file.get(RECMGR_OP_GET_FIRST, 0).status, kOk);
    std::this_thread::sleep_for(kIdleRoundsToWait * (round + 1));
    Child child([](Channel&) {
      RecordFile again(small_layout());
      if (again.open(kPath, RECMGR_MODE_READ_ONLY) != kOk) return 3;
      // Its own thread starts, looks, and waits again between the reads.
      for (int n = 0; n < 4; ++n) {
        if (again.get(RECMGR_OP_GET_FIRST, 0).status != kOk) return 4;
        std::this_thread::sleep_for(kIdleRoundsToWait * 3);
      }
      return again.close() == kOk ? 0 : 5;
    });
    EXPECT_EQ(child.wait(10000), 0) << "round " << round;
  }
}

}  // namespace
}  // namespace cambio::testing::recmgr
