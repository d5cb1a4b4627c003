// A file that grows past the room its storage starts with, written by another process while
// this one has it open: both go on reading and writing it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/recmgr/child_process.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/recmgr/recmgr_fixture.hpp"

namespace cambio::testing::recmgr {
namespace {

constexpr const char* kPath = "C:\\DATA\\LARGE.DAT";
// The largest length that fits 16 bits; 6,400 such records come to 419,424,000 bytes.
constexpr int kRecordLength = 65535;
// About 400 MiB of records in all.
constexpr int kRecords = 6400;

Layout large_layout() {
  Layout layout;
  layout.record_length = kRecordLength;
  layout.keys = {{{1, 8, 0}}};
  return layout;
}

// The key is n in eight digits with leading zeros, so the byte order of the keys is the order of
// the numbers, which the walk at the end of the test relies on. For n = 3200 the key is
// "00003200", the filler 'c' (3200 % 26 is 2) and the last byte 0x80.
Bytes large_record(int n) {
  char key[9];
  std::snprintf(key, sizeof key, "%08d", n);
  Bytes record(key, 8);
  record.resize(kRecordLength, static_cast<char>('a' + n % 26));
  record[kRecordLength - 1] = static_cast<char>(n & 0xFF);
  return record;
}

using GrowthTest = RecmgrTest;

TEST_F(GrowthTest, AFileGrownByAnotherProcessStaysUsable) {
  // The child blocks until it is told to go, so the file exists and holds a record before the
  // child opens it. Its exit codes 2 to 5 tell which step failed.
  Child writer([](Channel& channel) {
    if (!channel.receive()) return 2;
    RecordFile file(large_layout());
    if (file.open(kPath, RECMGR_MODE_ACCELERATED) != kOk) return 3;
    for (int n = 0; n < kRecords; ++n) {
      const int status = file.insert(large_record(n));
      if (status != kOk) {
        channel.send("insert " + std::to_string(n) + " answered " + std::to_string(status));
        return 4;
      }
    }
    channel.send("done");
    return file.close() == kOk ? 0 : 5;
  });
  RecordFile file(large_layout());
  ASSERT_EQ(file.create(kPath), kOk);
  ASSERT_EQ(file.open(kPath), kOk);
  // This record has the highest key so far, 6400, so the writer's 0 to 6399 all sort before it.
  ASSERT_EQ(file.insert(large_record(kRecords)), kOk);
  ASSERT_EQ(file.get(RECMGR_OP_GET_FIRST, 0).status, kOk) << "a read before the growth";

  ASSERT_TRUE(writer.channel().send("go"));
  const auto report = writer.channel().receive(240000);
  ASSERT_TRUE(report);
  ASSERT_EQ(*report, "done");
  ASSERT_EQ(writer.wait(), 0);

  // This handle was open all along.
  EXPECT_EQ(stat_count(file), kRecords + 1);
  for (int n : {0, 1, kRecords / 2, kRecords - 1, kRecords}) {
    char key[9];
    std::snprintf(key, sizeof key, "%08d", n);
    const Got got = file.get(RECMGR_OP_GET_EQUAL, 0, Bytes(key, 8));
    ASSERT_EQ(got.status, kOk) << n;
    EXPECT_EQ(got.record, large_record(n)) << n;
  }
  ASSERT_EQ(file.insert(large_record(kRecords + 1)), kOk) << "a write after the growth";
  // The loop ends on any status but kOk, so it is the count that shows the walk reached record
  // 6401.
  int walked = 0;
  for (Got got = file.get(RECMGR_OP_GET_FIRST, 0); got.status == kOk;
       got = file.get(RECMGR_OP_GET_NEXT, 0)) {
    ASSERT_EQ(got.record, large_record(walked));
    ++walked;
  }
  EXPECT_EQ(walked, kRecords + 2);
}

}  // namespace
}  // namespace cambio::testing::recmgr
