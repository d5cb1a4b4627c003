// A process inserting is killed with SIGKILL in mid-stream, again and again, on a normal open
// and on an accelerated one (written through its map): every insert that answered 0 before the
// kill is in the file, the file opens, and every key holds every record with the key values of
// its bytes.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/recmgr/child_process.hpp"
#include "tests/recmgr/layouts.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/recmgr/recmgr_fixture.hpp"

namespace cambio::testing::recmgr {
namespace {

// The n-th record the inserting process writes: its movement number is n, so key 0 tells the
// records apart; the other keys repeat a few values.
Bytes nth_record(int n) {
  static const char* const kNames[] = {"ANA", "BRUNO",
                                       "\xD1"
                                       "ANDU",
                                       "CARLA",
                                       "\x7F"
                                       "X"};
  Operation op;
  op.branch = n % 3 == 0 ? "0002" : "0001";
  op.movement = n;
  op.document_number = "DOC" + std::to_string(n % 7);
  op.customer_name = kNames[n % 5];
  op.transaction = n % 11;
  op.foreign_cents = 1000 + n;
  return operation_record(op);
}

// The movement number of an operations record (zoned, offset 17, 4 digits).
int movement_of(const Bytes& record) { return std::stoi(record.substr(17, 4)); }

// Inserts nth_record(first), nth_record(first + 1), ... and reports each number whose insert
// answered 0, until killed.
int insert_until_killed(Channel& channel, int first, int mode) {
  RecordFile file(operations_layout());
  if (file.open(kOperationsPath, mode) != kOk) return 3;
  for (int n = first; n < 10000; ++n) {
    int status = RECMGR_STATUS_RECORD_LOCKED;
    while (status == RECMGR_STATUS_RECORD_LOCKED) status = file.insert(nth_record(n));
    if (status != kOk) return 4;
    if (!channel.send(le32(static_cast<std::uint32_t>(n)))) return 5;
  }
  return 0;
}

using DurabilityTest = RecmgrTest;

class InsertDurabilityTest : public RecmgrTest, public ::testing::WithParamInterface<int> {};

INSTANTIATE_TEST_SUITE_P(OpenModes, InsertDurabilityTest,
                         ::testing::Values(RECMGR_MODE_NORMAL, RECMGR_MODE_ACCELERATED),
                         [](const ::testing::TestParamInfo<int>& mode) {
                           return mode.param == RECMGR_MODE_NORMAL ? "Normal" : "Accelerated";
                         });

TEST_P(InsertDurabilityTest, EveryInsertThatAnsweredZeroSurvivesAKill) {
  const int mode = GetParam();
  constexpr int kRounds = 4;
  constexpr int kReportsBeforeKill = 150;
  const Layout layout = operations_layout();
  // Every child is forked before this process calls the record manager; each round's child
  // waits for the number to start from.
  std::vector<std::unique_ptr<Child>> children;
  children.push_back(std::make_unique<Child>([](Channel&) {
    RecordFile maker(operations_layout());
    return maker.create(kOperationsPath);
  }));
  for (int round = 0; round < kRounds; ++round) {
    children.push_back(std::make_unique<Child>([mode](Channel& channel) {
      auto start = channel.receive(-1);
      if (!start) return 2;
      return insert_until_killed(channel, static_cast<int>(read_le32(*start, 0)), mode);
    }));
  }
  ASSERT_EQ(children[0]->wait(), 0) << "the file could not be made";

  int reported = 0;  // every number below this one answered 0
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Child& child = *children[static_cast<std::size_t>(round) + 1];
    ASSERT_TRUE(child.channel().send(le32(static_cast<std::uint32_t>(reported))));
    int in_round = 0;
    while (in_round < kReportsBeforeKill) {
      auto message = child.channel().receive();
      ASSERT_TRUE(message) << "the inserting process stopped: " << child.wait();
      ASSERT_EQ(static_cast<int>(read_le32(*message, 0)), reported);
      ++reported;
      ++in_round;
    }
    child.kill(SIGKILL);
    // What it reported before it died is still in the pipe.
    while (auto message = child.channel().receive(1000)) {
      ASSERT_EQ(static_cast<int>(read_le32(*message, 0)), reported);
      ++reported;
    }

    // This process looks at the file only after the round's child is gone; the next round's
    // child was forked before this process first called the record manager.
    RecordFile file(layout);
    ASSERT_EQ(file.open(kOperationsPath), kOk);
    const long long count = stat_count(file);
    // The insert in flight at the kill may have been committed without being reported.
    ASSERT_GE(count, reported);
    ASSERT_LE(count, reported + 1);
    for (int n = 0; n < reported; ++n) {
      const Got got = file.get(RECMGR_OP_GET_EQUAL, 0, layout.key_of(nth_record(n), 0));
      ASSERT_EQ(got.status, kOk) << "insert " << n << " answered 0 and is gone";
      ASSERT_EQ(got.record, nth_record(n));
    }
    // Every key holds every record, each once, with the key value of its bytes.
    std::vector<Bytes> expected;
    for (int n = 0; n < count; ++n) expected.push_back(nth_record(n));
    std::sort(expected.begin(), expected.end());
    for (int key = 0; key < 5; ++key) {
      std::vector<Bytes> walked = walk(file, key);
      ASSERT_EQ(static_cast<long long>(walked.size()), count) << "key " << key;
      for (std::size_t i = 1; i < walked.size(); ++i)
        ASSERT_LE(layout.key_of(walked[i - 1], key), layout.key_of(walked[i], key));
      std::sort(walked.begin(), walked.end());
      ASSERT_EQ(walked, expected) << "key " << key;
    }
    reported = static_cast<int>(count);
    ASSERT_EQ(file.close(), kOk);
  }

  // The file takes writes after the last kill.
  RecordFile file(layout);
  ASSERT_EQ(file.open(kOperationsPath), kOk);
  ASSERT_EQ(file.insert(nth_record(reported)), kOk);
  EXPECT_EQ(stat_count(file), reported + 1);
  const Got last = file.get(RECMGR_OP_GET_EQUAL, 0, layout.key_of(nth_record(reported), 0));
  ASSERT_EQ(last.status, kOk);
  EXPECT_EQ(movement_of(last.record), reported);
}

// Writes batches of three records, each batch in a transaction, and reports each batch whose
// End Transaction answered 0, until killed.
int commit_batches_until_killed(Channel& channel, int first_batch) {
  RecordFile file(operations_layout());
  if (file.open(kOperationsPath, RECMGR_MODE_NORMAL) != kOk) return 3;
  for (int batch = first_batch; batch < 3000; ++batch) {
    int status = RECMGR_STATUS_RECORD_LOCKED;
    while (status == RECMGR_STATUS_RECORD_LOCKED) {
      if (file.call(RECMGR_OP_BEGIN_TRANSACTION) != kOk) return 4;
      status = kOk;
      for (int n = 3 * batch; n < 3 * batch + 3 && status == kOk; ++n)
        status = file.insert(nth_record(n));
      if (status != kOk) {
        file.call(RECMGR_OP_ABORT_TRANSACTION);
        continue;
      }
      status = file.call(RECMGR_OP_END_TRANSACTION);
    }
    if (status != kOk) return 5;
    if (!channel.send(le32(static_cast<std::uint32_t>(batch)))) return 6;
  }
  return 0;
}

TEST_F(DurabilityTest, EveryTransactionThatEndedSurvivesAKillWhole) {
  constexpr int kRounds = 3;
  constexpr int kReportsBeforeKill = 60;
  const Layout layout = operations_layout();
  std::vector<std::unique_ptr<Child>> children;
  children.push_back(std::make_unique<Child>([](Channel&) {
    RecordFile maker(operations_layout());
    return maker.create(kOperationsPath);
  }));
  for (int round = 0; round < kRounds; ++round) {
    children.push_back(std::make_unique<Child>([](Channel& channel) {
      auto start = channel.receive(-1);
      if (!start) return 2;
      return commit_batches_until_killed(channel, static_cast<int>(read_le32(*start, 0)));
    }));
  }
  ASSERT_EQ(children[0]->wait(), 0) << "the file could not be made";

  int batches = 0;  // every batch below this one ended with 0
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Child& child = *children[static_cast<std::size_t>(round) + 1];
    ASSERT_TRUE(child.channel().send(le32(static_cast<std::uint32_t>(batches))));
    for (int in_round = 0; in_round < kReportsBeforeKill; ++in_round) {
      auto message = child.channel().receive();
      ASSERT_TRUE(message) << "the writing process stopped: " << child.wait();
      ASSERT_EQ(static_cast<int>(read_le32(*message, 0)), batches);
      ++batches;
    }
    child.kill(SIGKILL);
    while (auto message = child.channel().receive(1000)) {
      ASSERT_EQ(static_cast<int>(read_le32(*message, 0)), batches);
      ++batches;
    }

    RecordFile file(layout);
    ASSERT_EQ(file.open(kOperationsPath), kOk);
    const long long count = stat_count(file);
    ASSERT_EQ(count % 3, 0) << "a transaction survived in part";
    ASSERT_GE(count, 3 * batches);
    ASSERT_LE(count, 3 * batches + 3);
    std::vector<Bytes> expected;
    for (int n = 0; n < count; ++n) expected.push_back(nth_record(n));
    std::sort(expected.begin(), expected.end());
    for (int key = 0; key < 5; ++key) {
      std::vector<Bytes> walked = walk(file, key);
      std::sort(walked.begin(), walked.end());
      ASSERT_EQ(walked, expected) << "key " << key;
    }
    batches = static_cast<int>(count / 3);
    ASSERT_EQ(file.close(), kOk);
  }
}

}  // namespace
}  // namespace cambio::testing::recmgr
