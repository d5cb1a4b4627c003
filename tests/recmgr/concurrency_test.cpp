// Handles and processes sharing a file: record locks (84) and their release, records changed
// since a handle read them (80), concurrent inserts and updates from several processes, a
// Create that keeps an existing file while others open it, exclusive opens (88, 85), and locks
// that vanish with a killed process.
//
// Each test forks its children before its own process calls the record manager.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/recmgr/child_process.hpp"
#include "tests/recmgr/layouts.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/recmgr/recmgr_fixture.hpp"

namespace cambio::testing::recmgr {
namespace {

constexpr int kLock = RECMGR_LOCK_SINGLE_WAIT;
constexpr int kLockNoWait = RECMGR_LOCK_SINGLE_NOWAIT;
constexpr int kMultiple = RECMGR_LOCK_MULTIPLE_WAIT;
constexpr int kMultipleNoWait = RECMGR_LOCK_MULTIPLE_NOWAIT;

Bytes key15(const std::string& text) {
  Bytes key = text;
  key.resize(15, ' ');
  return key;
}

Bytes account(const std::string& key, const std::string& payload = "first") {
  return one_key_record(key, payload + " of " + key);
}

// The one-key file with X and Y, made through `maker`.
void make_file(RecordFile& maker) {
  ASSERT_EQ(maker.create(kOneKeyPath), kOk);
  ASSERT_EQ(maker.open(kOneKeyPath), kOk);
  ASSERT_EQ(maker.insert(account("X")), kOk);
  ASSERT_EQ(maker.insert(account("Y")), kOk);
  ASSERT_EQ(maker.close(), kOk);
}

int lock(RecordFile& file, const char* key, int bias = kLockNoWait) {
  return file.get(RECMGR_OP_GET_EQUAL + bias, 0, key15(key)).status;
}

// What the file holds, read by a fresh handle of this process.
std::vector<Bytes> contents() {
  RecordFile reader(one_key_layout());
  if (reader.open(kOneKeyPath, RECMGR_MODE_READ_ONLY) != kOk) return {};
  std::vector<Bytes> records = walk(reader, 0);
  reader.close();
  return records;
}

// The record-lock rules between a holder and another handle, in one process or two.
void check_record_locks(RecordFile& holder, RecordFile& other) {
  ASSERT_EQ(holder.open(kOneKeyPath), kOk);
  ASSERT_EQ(other.open(kOneKeyPath), kOk);

  // A locked record: every locking Get of the other handle, its Update and Delete answer 84.
  ASSERT_EQ(lock(holder, "X", kLock), kOk);
  for (int bias : {kLock, kLockNoWait, kMultiple, kMultipleNoWait}) {
    SCOPED_TRACE("bias " + std::to_string(bias));
    EXPECT_EQ(lock(other, "X", bias), RECMGR_STATUS_RECORD_LOCKED);
    EXPECT_EQ(other.get(RECMGR_OP_GET_FIRST + bias, 0).status, RECMGR_STATUS_RECORD_LOCKED);
    EXPECT_EQ(other.get(RECMGR_OP_GET_GREATER_OR_EQUAL + bias, 0, key15("A")).status,
              RECMGR_STATUS_RECORD_LOCKED);
  }
  const Got plain = other.get(RECMGR_OP_GET_EQUAL, 0, key15("X"));
  ASSERT_EQ(plain.status, kOk) << "plain Gets ignore locks";
  EXPECT_EQ(plain.record, account("X"));
  EXPECT_EQ(other.update(account("X", "other's")), RECMGR_STATUS_RECORD_LOCKED);
  ASSERT_EQ(other.get(RECMGR_OP_GET_EQUAL, 0, key15("X")).status, kOk);
  EXPECT_EQ(other.remove(), RECMGR_STATUS_RECORD_LOCKED);
  EXPECT_EQ(lock(other, "Y"), kOk) << "another record is free";
  EXPECT_EQ(other.unlock(), kOk);
  EXPECT_EQ(contents(), (std::vector<Bytes>{account("X"), account("Y")}));
  EXPECT_EQ(lock(holder, "X"), kOk) << "the holder locks its own record again";

  // Unlock frees it; the other handle's Update of a record it locked releases its lock.
  EXPECT_EQ(holder.unlock(), kOk);
  ASSERT_EQ(lock(other, "X"), kOk);
  ASSERT_EQ(other.update(account("X", "second")), kOk);
  EXPECT_EQ(lock(holder, "X", kLock), kOk) << "an Update releases the lock";

  // A single lock replaces the single lock the handle held.
  ASSERT_EQ(lock(holder, "Y", kLock), kOk);
  EXPECT_EQ(lock(other, "X"), kOk) << "X was released by the lock on Y";
  EXPECT_EQ(lock(other, "Y"), RECMGR_STATUS_RECORD_LOCKED);
  EXPECT_EQ(other.unlock(), kOk);
  EXPECT_EQ(holder.unlock(), kOk);

  // Multiple locks add up until Unlock.
  ASSERT_EQ(lock(holder, "X", kMultiple), kOk);
  ASSERT_EQ(lock(holder, "Y", kMultipleNoWait), kOk);
  EXPECT_EQ(lock(other, "X"), RECMGR_STATUS_RECORD_LOCKED);
  EXPECT_EQ(lock(other, "Y"), RECMGR_STATUS_RECORD_LOCKED);
  EXPECT_EQ(holder.unlock(), kOk);
  EXPECT_EQ(lock(other, "X", kMultiple), kOk);
  EXPECT_EQ(lock(other, "Y", kMultiple), kOk);
  EXPECT_EQ(lock(holder, "X"), RECMGR_STATUS_RECORD_LOCKED);
  EXPECT_EQ(other.unlock(), kOk);

  // A locking Get Next moves the single lock along; an Update releases only its record's lock
  // among multiple locks.
  ASSERT_EQ(holder.get(RECMGR_OP_GET_FIRST + kLock, 0).status, kOk);
  ASSERT_EQ(holder.get(RECMGR_OP_GET_NEXT + kLock, 0).record, account("Y"));
  EXPECT_EQ(lock(other, "X"), kOk);
  EXPECT_EQ(lock(other, "Y"), RECMGR_STATUS_RECORD_LOCKED);
  EXPECT_EQ(other.unlock(), kOk);
  EXPECT_EQ(holder.unlock(), kOk);
  ASSERT_EQ(lock(holder, "X", kMultiple), kOk);
  ASSERT_EQ(lock(holder, "Y", kMultiple), kOk);
  ASSERT_EQ(holder.update(account("Y", "updated under a lock")), kOk);
  EXPECT_EQ(lock(other, "X"), RECMGR_STATUS_RECORD_LOCKED);
  EXPECT_EQ(lock(other, "Y"), kOk);
  EXPECT_EQ(other.unlock(), kOk);
  EXPECT_EQ(holder.unlock(), kOk);

  // Get Direct locks like the keyed Gets.
  ASSERT_EQ(holder.get(RECMGR_OP_GET_EQUAL, 0, key15("Y")).status, kOk);
  std::uint32_t position = 0;
  ASSERT_EQ(holder.get_position(position), kOk);
  ASSERT_EQ(holder.get(RECMGR_OP_GET_FIRST, 0).status, kOk);
  RawCall direct{.op = RECMGR_OP_GET_DIRECT + kLockNoWait,
                 .data = le32(position) + Bytes(457, ' '),
                 .data_len = 461,
                 .key = Bytes(15, ' '),
                 .key_num = 0};
  ASSERT_EQ(holder.call(direct), kOk);
  EXPECT_EQ(direct.data, account("Y", "updated under a lock"));
  EXPECT_EQ(lock(other, "Y"), RECMGR_STATUS_RECORD_LOCKED);
  RawCall other_direct{.op = RECMGR_OP_GET_DIRECT + kLockNoWait,
                       .data = le32(position) + Bytes(457, ' '),
                       .data_len = 461,
                       .key = Bytes(15, ' '),
                       .key_num = 0};
  EXPECT_EQ(other.call(other_direct), RECMGR_STATUS_RECORD_LOCKED);
  EXPECT_EQ(holder.unlock(), kOk);

  // A Delete releases the lock with the record; Close releases every lock.
  ASSERT_EQ(lock(other, "Y"), kOk);
  ASSERT_EQ(other.remove(), kOk);
  ASSERT_EQ(lock(holder, "X", kLock), kOk);
  ASSERT_EQ(holder.close(), kOk);
  EXPECT_EQ(lock(other, "X"), kOk) << "a Close releases the lock";
  ASSERT_EQ(other.close(), kOk);
  EXPECT_EQ(contents(), std::vector<Bytes>{account("X", "second")});
}

using ConcurrencyTest = RecmgrTest;

TEST_F(ConcurrencyTest, RecordLocksBetweenTwoHandlesOfOneProcess) {
  RecordFile maker(one_key_layout());
  make_file(maker);
  RecordFile holder(one_key_layout());
  RecordFile other(one_key_layout());
  check_record_locks(holder, other);
}

TEST_F(ConcurrencyTest, RecordLocksBetweenTwoProcesses) {
  RemoteFile remote(one_key_layout());
  make_file(remote);
  RecordFile local(one_key_layout());
  {
    SCOPED_TRACE("the other process holds");
    check_record_locks(remote, local);
  }
  RecordFile maker(one_key_layout());
  make_file(maker);
  {
    SCOPED_TRACE("this process holds");
    check_record_locks(local, remote);
  }
}

// `reader` reads a record that `writer` then changes or deletes.
void check_changed_since_read(RecordFile& reader, RecordFile& writer) {
  ASSERT_EQ(reader.open(kOneKeyPath), kOk);
  ASSERT_EQ(writer.open(kOneKeyPath), kOk);

  ASSERT_EQ(reader.get(RECMGR_OP_GET_EQUAL, 0, key15("X")).record, account("X"));
  ASSERT_EQ(writer.get(RECMGR_OP_GET_EQUAL, 0, key15("X")).status, kOk);
  ASSERT_EQ(writer.update(account("X", "writer's")), kOk);
  EXPECT_EQ(reader.update(account("X", "reader's")), RECMGR_STATUS_RECORD_CHANGED);
  EXPECT_EQ(reader.remove(), RECMGR_STATUS_RECORD_CHANGED);
  EXPECT_EQ(contents(), (std::vector<Bytes>{account("X", "writer's"), account("Y")}));
  // Read again, the Update goes through; the handle's own writes do not stand in its way.
  ASSERT_EQ(reader.get(RECMGR_OP_GET_EQUAL, 0, key15("X")).record, account("X", "writer's"));
  EXPECT_EQ(reader.update(account("X", "reader's")), kOk);
  EXPECT_EQ(reader.update(account("X", "reader's again")), kOk);
  // The writer's read is now stale.
  EXPECT_EQ(writer.update(account("X", "stale")), RECMGR_STATUS_RECORD_CHANGED);

  // A record deleted since it was read.
  ASSERT_EQ(reader.get(RECMGR_OP_GET_EQUAL, 0, key15("Y")).status, kOk);
  ASSERT_EQ(writer.get(RECMGR_OP_GET_EQUAL, 0, key15("Y")).status, kOk);
  ASSERT_EQ(writer.remove(), kOk);
  EXPECT_EQ(reader.update(account("Y", "reader's")), RECMGR_STATUS_RECORD_CHANGED);
  EXPECT_EQ(reader.remove(), RECMGR_STATUS_RECORD_CHANGED);
  EXPECT_EQ(contents(), std::vector<Bytes>{account("X", "reader's again")});
  EXPECT_EQ(reader.close(), kOk);
  EXPECT_EQ(writer.close(), kOk);
}

TEST_F(ConcurrencyTest, AnUpdateOfARecordChangedSinceItWasReadAnswers80) {
  RemoteFile remote(one_key_layout());
  make_file(remote);
  RecordFile local(one_key_layout());
  {
    SCOPED_TRACE("changed by another process");
    check_changed_since_read(local, remote);
  }
  RecordFile maker(one_key_layout());
  make_file(maker);
  {
    SCOPED_TRACE("changed by this process's other handle");
    RecordFile writer(one_key_layout());
    check_changed_since_read(local, writer);
  }
}

// A Get that locks a record hands over the record as it is once the lock is held: another
// process changing the record right up to that moment never makes the locked record's Update
// answer 80.
TEST_F(ConcurrencyTest, ALockedGetReadsTheRecordAsItIsOnceLocked) {
  constexpr int kLockedUpdates = 5000;
  const auto rival_body = [](Channel& channel) {
    if (!channel.receive()) return 2;
    RecordFile file(one_key_layout());
    if (file.open(kOneKeyPath, RECMGR_MODE_ACCELERATED) != kOk) return 3;
    for (int n = 0; n < 4 * kLockedUpdates; ++n) {
      if (file.get(RECMGR_OP_GET_EQUAL, 0, key15("X")).status != kOk) return 4;
      const int status = file.update(account("X", "rival " + std::to_string(n)));
      if (status != kOk && status != RECMGR_STATUS_RECORD_LOCKED &&
          status != RECMGR_STATUS_RECORD_CHANGED) {
        return 5;
      }
    }
    return file.close() == kOk ? 0 : 6;
  };
  Child rival(rival_body);
  Child second_rival(rival_body);
  RecordFile file(one_key_layout());
  make_file(file);
  ASSERT_EQ(file.open(kOneKeyPath, RECMGR_MODE_ACCELERATED), kOk);
  ASSERT_TRUE(rival.channel().send("go"));
  ASSERT_TRUE(second_rival.channel().send("go"));
  std::map<int, int> statuses;
  for (int n = 0; n < kLockedUpdates; ++n) {
    if (lock(file, "X", kLock) != kOk) {
      ++statuses[-1];  // locked by the rival's write: try again
      continue;
    }
    ++statuses[file.update(account("X", "locked " + std::to_string(n)))];
  }
  EXPECT_EQ(rival.wait(), 0);
  EXPECT_EQ(second_rival.wait(), 0);
  EXPECT_EQ(statuses.count(RECMGR_STATUS_RECORD_CHANGED), 0u)
      << statuses[RECMGR_STATUS_RECORD_CHANGED] << " locked reads were out of date";
  EXPECT_GT(statuses[kOk], 0);
}

TEST_F(ConcurrencyTest, ProcessesInsertingAtOnceLoseNothing) {
  constexpr int kChildren = 4;
  constexpr int kEach = 120;
  constexpr int kShared = 12;
  std::vector<std::unique_ptr<Child>> children;
  for (int c = 0; c < kChildren; ++c) {
    children.push_back(std::make_unique<Child>([c](Channel& channel) {
      if (!channel.receive()) return 2;  // wait for the start
      RecordFile file(one_key_layout());
      if (file.open(kOneKeyPath) != kOk) return 3;
      for (int n = 0; n < kEach; ++n) {
        // Every few inserts, one that all the processes attempt with the same key.
        std::vector<std::string> keys = {"C" + std::to_string(c) + "-" + std::to_string(n)};
        if (n % (kEach / kShared) == 0) keys.push_back("SHARED-" + std::to_string(n));
        for (const std::string& key : keys) {
          int status = RECMGR_STATUS_RECORD_LOCKED;
          for (int attempt = 0; attempt < 10000 && status == RECMGR_STATUS_RECORD_LOCKED; ++attempt)
            status = file.insert(one_key_record(key, "by " + std::to_string(c)));
          if (!channel.send(key + "=" + std::to_string(status))) return 4;
        }
      }
      return file.close() == kOk ? 0 : 5;
    }));
  }
  RecordFile maker(one_key_layout());
  ASSERT_EQ(maker.create(kOneKeyPath), kOk);
  for (auto& child : children) ASSERT_TRUE(child->channel().send("go"));

  std::map<std::string, std::string> inserted;  // key -> the payload of the process that won
  std::map<std::string, int> shared_wins;
  for (int c = 0; c < kChildren; ++c) {
    while (auto message = children[static_cast<std::size_t>(c)]->channel().receive()) {
      const auto equals = message->find('=');
      const std::string key = message->substr(0, equals);
      const int status = std::stoi(message->substr(equals + 1));
      if (key.starts_with("SHARED")) {
        ASSERT_TRUE(status == kOk || status == kDuplicateKey) << key << " " << status;
        if (status == kOk) {
          ++shared_wins[key];
          inserted[key] = "by " + std::to_string(c);
        }
      } else {
        ASSERT_EQ(status, kOk) << key;
        inserted[key] = "by " + std::to_string(c);
      }
    }
    EXPECT_EQ(children[static_cast<std::size_t>(c)]->wait(), 0) << "child " << c;
  }
  EXPECT_EQ(shared_wins.size(), static_cast<std::size_t>(kShared));
  for (const auto& [key, wins] : shared_wins) EXPECT_EQ(wins, 1) << key;

  ASSERT_EQ(maker.open(kOneKeyPath), kOk);
  EXPECT_EQ(stat_count(maker), static_cast<long long>(inserted.size()));
  EXPECT_EQ(inserted.size(), static_cast<std::size_t>(kChildren * kEach + kShared));
  for (const auto& [key, payload] : inserted) {
    const Got got = maker.get(RECMGR_OP_GET_EQUAL, 0, key15(key));
    ASSERT_EQ(got.status, kOk) << key;
    EXPECT_EQ(got.record, one_key_record(key, payload));
  }
  EXPECT_EQ(walk(maker, 0).size(), inserted.size());
}

// How often each status was answered, as a child process tells it: "status=count ...".
using Tally = std::map<int, int>;

std::string told(const Tally& tally) {
  std::string text;
  for (const auto& [status, count] : tally)
    text += std::to_string(status) + "=" + std::to_string(count) + " ";
  return text;
}

Tally heard(const std::string& text) {
  Tally tally;
  std::istringstream in(text);
  std::string item;
  while (in >> item) {
    const auto equals = item.find('=');
    tally[std::stoi(item.substr(0, equals))] = std::stoi(item.substr(equals + 1));
  }
  return tally;
}

// The statuses of a tally other than those allowed.
Tally other_than(Tally tally, std::initializer_list<int> allowed) {
  for (int status : allowed) tally.erase(status);
  return tally;
}

// A Create with key number -1 of a file that is there answers 59 and leaves it alone: it takes
// nothing an Open of that file would find held, so the file's readers in other processes go on
// opening and closing it meanwhile, every time with 0.
TEST_F(ConcurrencyTest, ACreateThatKeepsTheFileNeverDisturbsItsOpens) {
  constexpr auto kRunFor = std::chrono::milliseconds(1500);
  // Each child runs its step over and over for a while after the start, then tells its tally.
  const auto looping = [kRunFor](auto step) {
    return [kRunFor, step](Channel& channel) {
      if (!channel.receive()) return 2;
      RecordFile file(one_key_layout());
      Tally statuses;
      const auto until = std::chrono::steady_clock::now() + kRunFor;
      while (std::chrono::steady_clock::now() < until) step(file, statuses);
      return channel.send(told(statuses)) ? 0 : 3;
    };
  };
  Child creator(
      looping([](RecordFile& file, Tally& statuses) { ++statuses[file.create(kOneKeyPath, -1)]; }));
  Child opener(looping([](RecordFile& file, Tally& statuses) {
    const int opened = file.open(kOneKeyPath);
    ++statuses[opened];
    if (opened == kOk) ++statuses[file.close()];
  }));
  RecordFile maker(one_key_layout());
  make_file(maker);
  ASSERT_TRUE(creator.channel().send("go"));
  ASSERT_TRUE(opener.channel().send("go"));
  const auto created = creator.channel().receive();
  const auto opened = opener.channel().receive();
  ASSERT_TRUE(created && opened);
  EXPECT_EQ(creator.wait(), 0);
  EXPECT_EQ(opener.wait(), 0);
  const Tally creates = heard(*created);
  const Tally opens = heard(*opened);
  EXPECT_GT(creates.count(kFileExists), 0u);
  EXPECT_TRUE(other_than(creates, {kFileExists}).empty()) << "Create -1 answered " << *created;
  EXPECT_GT(opens.count(kOk), 0u);
  EXPECT_TRUE(other_than(opens, {kOk}).empty()) << "Open and Close answered " << *opened;
  EXPECT_EQ(contents(), (std::vector<Bytes>{account("X"), account("Y")}));
}

// Processes that count in one record at once, as runs of the print queue take job numbers from
// its control record: each reads the counter, adds one and updates it, again and again. Another
// process's write in flight, or the record its transaction wrote until it ends, is waited for
// up to the writer's bound (docs/recmgr.md, "Locks and concurrency"): an Update answers 84 only
// after that bound, when the machine is too busy for the other writer to end within it, and
// its caller tries again. Every increment is kept, and the counter ends as the sum of them.
struct CounterCase {
  const char* name;
  int get_bias;         // 0, or a lock bias
  bool in_transaction;  // each increment in a transaction of the process
};

void PrintTo(const CounterCase& c, std::ostream* out) { *out << c.name; }

constexpr int kCounterWriters = 6;
constexpr int kIncrements = 60;
// An 84 that came sooner than half the writer's bound of 100 ms was not waited for: it is told
// apart in the tallies.
constexpr auto kWaited = std::chrono::milliseconds(50);
constexpr int kLockedAtOnce = -RECMGR_STATUS_RECORD_LOCKED;

Bytes counter_record(int value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08d|", value);
  return one_key_record("COUNTER", digits);
}

int counter_value(const Bytes& record) { return std::stoi(record.substr(15, 8)); }

// One writer's increments. A locking Get that meets the lock another writer holds answers 84 at
// once, as documented, and is tried again; so is an Update that answered 84 after the bound. An
// Update of a record changed since it was read answers 80, and the record is read again.
// Anything else ends the writer. Its tallies of the Gets and the Updates (End Transaction's
// failures among them) go back over the channel.
int count_up(Channel& channel, const CounterCase& c) {
  if (!channel.receive()) return 2;
  RecordFile file(one_key_layout());
  if (file.open(kOneKeyPath) != kOk) return 3;
  Tally gets;
  Tally updates;
  for (int n = 0; n < kIncrements; ++n) {
    bool kept = false;
    for (int attempt = 0; attempt < 100000 && !kept; ++attempt) {
      if (c.in_transaction && file.call(RECMGR_OP_BEGIN_TRANSACTION) != kOk) return 4;
      const Got got = file.get(RECMGR_OP_GET_EQUAL + c.get_bias, 0, key15("COUNTER"));
      ++gets[got.status];
      int status = got.status;
      bool again = c.get_bias != 0 && status == kRecordLocked;
      if (status == kOk) {
        const auto began = std::chrono::steady_clock::now();
        status = file.update(counter_record(counter_value(got.record) + 1));
        if (status == kRecordLocked && std::chrono::steady_clock::now() - began < kWaited)
          status = kLockedAtOnce;
        ++updates[status];
        again = status == kRecordChanged || status == kRecordLocked;
      }
      if (c.in_transaction) {
        const bool commit = status == kOk;
        const int ended =
            file.call(commit ? RECMGR_OP_END_TRANSACTION : RECMGR_OP_ABORT_TRANSACTION);
        if (commit && ended != kOk) ++updates[ended];
        if (ended != kOk) status = ended;
      }
      kept = status == kOk;
      if (!kept && !again) break;
    }
    if (!kept) break;
  }
  if (file.close() != kOk) return 5;
  return channel.send(told(gets)) && channel.send(told(updates)) ? 0 : 6;
}

class CounterTest : public RecmgrTest, public ::testing::WithParamInterface<CounterCase> {};

INSTANTIATE_TEST_SUITE_P(
    Writers, CounterTest,
    ::testing::Values(CounterCase{"LockingGetThenUpdate", kLock, false},
                      CounterCase{"PlainGetThenUpdate", 0, false},
                      CounterCase{"PlainGetThenUpdateInATransaction", 0, true}),
    [](const ::testing::TestParamInfo<CounterCase>& c) { return std::string(c.param.name); });

TEST_P(CounterTest, ProcessesCountingInOneRecordLoseNoIncrement) {
  const CounterCase& c = GetParam();
  std::vector<std::unique_ptr<Child>> writers;
  for (int w = 0; w < kCounterWriters; ++w)
    writers.push_back(
        std::make_unique<Child>([c](Channel& channel) { return count_up(channel, c); }));
  RecordFile maker(one_key_layout());
  ASSERT_EQ(maker.create(kOneKeyPath), kOk);
  ASSERT_EQ(maker.open(kOneKeyPath), kOk);
  ASSERT_EQ(maker.insert(counter_record(0)), kOk);
  ASSERT_EQ(maker.close(), kOk);
  for (auto& writer : writers) ASSERT_TRUE(writer->channel().send("go"));

  Tally gets;
  Tally updates;
  for (auto& writer : writers) {
    const auto got = writer->channel().receive();
    const auto updated = writer->channel().receive();
    ASSERT_TRUE(got && updated);
    for (const auto& [status, count] : heard(*got)) gets[status] += count;
    for (const auto& [status, count] : heard(*updated)) updates[status] += count;
    EXPECT_EQ(writer->wait(), 0);
  }
  const std::string tallies = "Gets: " + told(gets) + "; Updates: " + told(updates) + "(" +
                              std::to_string(kLockedAtOnce) + ": 84 at once)";
  if (c.get_bias != 0) {
    EXPECT_TRUE(other_than(gets, {kOk, kRecordLocked}).empty()) << tallies;
    // The lock holder's Update meets no change, and no lock.
    EXPECT_TRUE(other_than(updates, {kOk, kRecordLocked}).empty()) << tallies;
  } else {
    EXPECT_TRUE(other_than(gets, {kOk}).empty()) << tallies;
    EXPECT_TRUE(other_than(updates, {kOk, kRecordChanged, kRecordLocked}).empty()) << tallies;
  }
  ASSERT_EQ(maker.open(kOneKeyPath), kOk);
  const Got counter = maker.get(RECMGR_OP_GET_EQUAL, 0, key15("COUNTER"));
  ASSERT_EQ(counter.status, kOk);
  EXPECT_EQ(counter_value(counter.record), kCounterWriters * kIncrements) << tallies;
  ASSERT_EQ(maker.close(), kOk);
}

// The file made with X and Y, open on both handles; the writer's transaction has updated X
// with the payload and stays open.
void update_x_in_an_open_transaction(RemoteFile& writer, RecordFile& local,
                                     const std::string& payload) {
  make_file(writer);
  ASSERT_EQ(writer.open(kOneKeyPath), kOk);
  ASSERT_EQ(local.open(kOneKeyPath), kOk);
  ASSERT_EQ(writer.call(RECMGR_OP_BEGIN_TRANSACTION), kOk);
  ASSERT_EQ(writer.get(RECMGR_OP_GET_EQUAL, 0, key15("X")).status, kOk);
  ASSERT_EQ(writer.update(account("X", payload)), kOk);
}

// A record another process's transaction wrote is kept from others until that transaction
// ends: a locking Get and an Update of it wait for the end up to the writer's bound before they
// answer 84 (a plain Get reads what was committed), and once it has ended both go through.
TEST_F(ConcurrencyTest, ARecordAnOpenTransactionWroteIsWaitedForUpToTheBound) {
  RemoteFile writer(one_key_layout());
  RecordFile local(one_key_layout());
  ASSERT_NO_FATAL_FAILURE(update_x_in_an_open_transaction(writer, local, "in the transaction"));

  const auto waited = [](auto call) {
    const auto began = std::chrono::steady_clock::now();
    const int status = call();
    EXPECT_GE(std::chrono::steady_clock::now() - began, kWaited) << "answered " << status;
    return status;
  };
  EXPECT_EQ(waited([&] { return lock(local, "X", kLock); }), kRecordLocked);
  const Got committed = local.get(RECMGR_OP_GET_EQUAL, 0, key15("X"));
  ASSERT_EQ(committed.status, kOk);
  EXPECT_EQ(committed.record, account("X"));
  EXPECT_EQ(waited([&] { return local.update(account("X", "local")); }), kRecordLocked);
  // On LMDB files the transaction holds the file's writer, which a locking Get waits for too; on a
  // server it holds only the record it wrote.
  EXPECT_EQ(lock(local, "Y", kLock), on_server() ? kOk : kRecordLocked);
  EXPECT_EQ(local.unlock(), kOk);

  ASSERT_EQ(writer.call(RECMGR_OP_END_TRANSACTION), kOk);
  const Got locked = local.get(RECMGR_OP_GET_EQUAL + kLock, 0, key15("X"));
  ASSERT_EQ(locked.status, kOk);
  EXPECT_EQ(locked.record, account("X", "in the transaction"));
  EXPECT_EQ(local.update(account("X", "local")), kOk);
  ASSERT_EQ(local.close(), kOk);
  ASSERT_EQ(writer.close(), kOk);
  EXPECT_EQ(contents(), (std::vector<Bytes>{account("X", "local"), account("Y")}));
}

// On a server a transaction holds only the records it wrote: a write of another transaction
// that meets one of them is refused after the wait (84), and that transaction goes on with its
// writes before and after the refused one. (On LMDB a transaction holds the file's or the
// store's writer, so no write of another meets a record of it.)
TEST_F(ConcurrencyTest, AWriteRefusedForAnotherTransactionsRecordLeavesTheTransactionGoingOn) {
  if (!on_server()) GTEST_SKIP() << "a transaction on LMDB keeps every other writer out";
  RemoteFile writer(one_key_layout());
  RecordFile local(one_key_layout());
  ASSERT_NO_FATAL_FAILURE(update_x_in_an_open_transaction(writer, local, "the writer's"));

  ASSERT_EQ(local.call(RECMGR_OP_BEGIN_TRANSACTION), kOk);
  ASSERT_EQ(local.get(RECMGR_OP_GET_EQUAL, 0, key15("Y")).status, kOk);
  ASSERT_EQ(local.update(account("Y", "before")), kOk);
  ASSERT_EQ(local.get(RECMGR_OP_GET_EQUAL, 0, key15("X")).status, kOk);
  EXPECT_EQ(local.update(account("X", "refused")), kRecordLocked);
  EXPECT_EQ(local.insert(account("Z", "after")), kOk);
  ASSERT_EQ(local.call(RECMGR_OP_END_TRANSACTION), kOk);

  ASSERT_EQ(writer.call(RECMGR_OP_END_TRANSACTION), kOk);
  ASSERT_EQ(local.close(), kOk);
  ASSERT_EQ(writer.close(), kOk);
  EXPECT_EQ(contents(), (std::vector<Bytes>{account("X", "the writer's"), account("Y", "before"),
                                            account("Z", "after")}));
}

// On a server a file closed inside a transaction keeps its shared open until the transaction
// ends (End or Abort): another process cannot open it exclusive meanwhile, and the file opened
// again in the transaction is the same file, read through the transaction's own writes.
TEST_F(ConcurrencyTest, AFileClosedInsideATransactionIsHeldUntilTheTransactionEnds) {
  if (!on_server()) GTEST_SKIP() << "on LMDB an Open takes no lock a writer keeps";
  RemoteFile other(one_key_layout());
  make_file(other);
  RecordFile local(one_key_layout());
  for (const int end : {RECMGR_OP_END_TRANSACTION, RECMGR_OP_ABORT_TRANSACTION}) {
    SCOPED_TRACE(end == RECMGR_OP_END_TRANSACTION ? "End" : "Abort");
    ASSERT_EQ(local.call(RECMGR_OP_BEGIN_TRANSACTION), kOk);
    ASSERT_EQ(local.open(kOneKeyPath), kOk);
    ASSERT_EQ(local.insert(account(end == RECMGR_OP_END_TRANSACTION ? "E" : "A")), kOk);
    ASSERT_EQ(local.close(), kOk);
    const int refused = other.open(kOneKeyPath, RECMGR_MODE_EXCLUSIVE);
    EXPECT_TRUE(refused == RECMGR_STATUS_FILE_LOCKED || refused == RECMGR_STATUS_INCOMPATIBLE_MODE)
        << refused;
    ASSERT_EQ(local.open(kOneKeyPath), kOk);
    EXPECT_EQ(stat_count(local), end == RECMGR_OP_END_TRANSACTION ? 3 : 4)
        << "the transaction's own insert";
    ASSERT_EQ(local.close(), kOk);
    ASSERT_EQ(local.call(end), kOk);
    ASSERT_EQ(other.open(kOneKeyPath, RECMGR_MODE_EXCLUSIVE), kOk);
    ASSERT_EQ(other.close(), kOk);
  }
  EXPECT_EQ(contents(), (std::vector<Bytes>{account("E"), account("X"), account("Y")}));
}

// The exclusive-open rules between two handles, in one process or two.
void check_exclusive_open(RecordFile& first, RecordFile& second) {
  ASSERT_EQ(first.open(kOneKeyPath), kOk);
  EXPECT_EQ(second.open(kOneKeyPath, RECMGR_MODE_EXCLUSIVE), RECMGR_STATUS_INCOMPATIBLE_MODE);
  EXPECT_EQ(second.create(kOneKeyPath), RECMGR_STATUS_FILE_LOCKED) << "open: not replaced";
  ASSERT_EQ(first.close(), kOk);
  ASSERT_EQ(second.open(kOneKeyPath, RECMGR_MODE_EXCLUSIVE), kOk);
  for (int mode :
       {RECMGR_MODE_NORMAL, RECMGR_MODE_ACCELERATED, RECMGR_MODE_READ_ONLY, RECMGR_MODE_VERIFY}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    EXPECT_EQ(first.open(kOneKeyPath, mode), RECMGR_STATUS_FILE_LOCKED);
  }
  // An exclusive Open against an exclusive holder meets both rules: either refusal will do.
  const int both = first.open(kOneKeyPath, RECMGR_MODE_EXCLUSIVE);
  EXPECT_TRUE(both == RECMGR_STATUS_FILE_LOCKED || both == RECMGR_STATUS_INCOMPATIBLE_MODE) << both;
  EXPECT_EQ(first.create(kOneKeyPath), RECMGR_STATUS_FILE_LOCKED);
  EXPECT_EQ(second.insert(account("Z")), kOk) << "the exclusive handle works";
  ASSERT_EQ(second.close(), kOk);
  ASSERT_EQ(first.open(kOneKeyPath), kOk);
  EXPECT_EQ(stat_count(first), 3);
  ASSERT_EQ(first.close(), kOk);
}

TEST_F(ConcurrencyTest, ExclusiveOpensConflictWithEveryOtherOpen) {
  RemoteFile remote(one_key_layout());
  make_file(remote);
  RecordFile local(one_key_layout());
  {
    SCOPED_TRACE("between processes");
    check_exclusive_open(remote, local);
  }
  RecordFile maker(one_key_layout());
  make_file(maker);
  {
    SCOPED_TRACE("this process exclusive");
    check_exclusive_open(local, remote);
  }
  make_file(maker);
  {
    SCOPED_TRACE("two handles of one process");
    RecordFile again(one_key_layout());
    check_exclusive_open(local, again);
  }
}

TEST_F(ConcurrencyTest, LocksVanishWithAKilledProcess) {
  RemoteFile locker(one_key_layout());
  RemoteFile exclusive(one_key_layout());
  RemoteFile writer(one_key_layout());
  make_file(locker);
  RecordFile local(one_key_layout());

  ASSERT_EQ(locker.open(kOneKeyPath), kOk);
  ASSERT_EQ(lock(locker, "X", kLock), kOk);
  ASSERT_EQ(lock(locker, "Y", kMultiple), kOk);
  ASSERT_EQ(local.open(kOneKeyPath), kOk);
  ASSERT_EQ(lock(local, "X"), RECMGR_STATUS_RECORD_LOCKED);
  locker.child().kill(SIGKILL);
  // The kernel lets a dead process's locks go at once; a server once it has seen the connection
  // end, which may take it a moment.
  const auto once_gone = [this](const std::function<int()>& call) {
    int status = call();
    for (int tries = 0;
         on_server() && tries < 500 &&
         (status == RECMGR_STATUS_RECORD_LOCKED || status == RECMGR_STATUS_FILE_LOCKED);
         ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      status = call();
    }
    return status;
  };
  EXPECT_EQ(once_gone([&] { return lock(local, "X"); }), kOk)
      << "the record lock went with the process";
  EXPECT_EQ(once_gone([&] { return lock(local, "Y", kMultiple); }), kOk);
  ASSERT_EQ(local.close(), kOk);

  ASSERT_EQ(exclusive.open(kOneKeyPath, RECMGR_MODE_EXCLUSIVE), kOk);
  ASSERT_EQ(local.open(kOneKeyPath), RECMGR_STATUS_FILE_LOCKED);
  exclusive.child().kill(SIGKILL);
  ASSERT_EQ(once_gone([&] { return local.open(kOneKeyPath); }), kOk)
      << "the exclusive open went with the process";

  // A process in a transaction holds the file's writer: another writer answers 84 at once and
  // changes nothing, until the holder is gone and its transaction with it. On a server the
  // transaction holds only the records it wrote, and other writers go on.
  ASSERT_EQ(writer.open(kOneKeyPath), kOk);
  ASSERT_EQ(writer.call(RECMGR_OP_BEGIN_TRANSACTION), kOk);
  ASSERT_EQ(writer.insert(account("IN-TRANSACTION")), kOk);
  EXPECT_EQ(local.insert(account("BLOCKED")), on_server() ? kOk : RECMGR_STATUS_RECORD_LOCKED);
  EXPECT_EQ(local.get(RECMGR_OP_GET_EQUAL, 0, key15("X")).record, account("X")) << "readers go on";
  writer.child().kill(SIGKILL);
  EXPECT_EQ(once_gone([&] { return local.insert(account("AFTER")); }), kOk);
  std::vector<Bytes> expected{account("AFTER"), account("X"), account("Y")};
  if (on_server()) expected.insert(expected.begin() + 1, account("BLOCKED"));
  EXPECT_EQ(contents(), expected) << "the killed process's transaction is undone";
}

// NAME-locks as a machine crash or a copy can leave it: its writer lock marked as held by a
// process that is gone without the system knowing. The first process to open the file while
// nobody else has it open sets the lock up again instead of waiting for it.
TEST_F(ConcurrencyTest, AWriterLockLeftHeldInTheLockFileIsNotWaitedFor) {
  const std::filesystem::path locks = data_folder() / "ACCOUNTS.DAT-locks";
  RemoteFile writer(one_key_layout());
  make_file(writer);
  ASSERT_EQ(writer.open(kOneKeyPath), kOk);
  ASSERT_EQ(writer.call(RECMGR_OP_BEGIN_TRANSACTION), kOk);
  ASSERT_EQ(writer.insert(account("NEVER-ENDED")), kOk);
  std::string held_image;
  {
    std::ifstream in(locks, std::ios::binary);
    held_image.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_FALSE(held_image.empty());
  writer.child().kill(SIGKILL);
  {
    std::ofstream out(locks, std::ios::binary | std::ios::trunc);
    out.write(held_image.data(), static_cast<std::streamsize>(held_image.size()));
  }

  RecordFile local(one_key_layout());
  ASSERT_EQ(local.open(kOneKeyPath), kOk);
  EXPECT_EQ(local.insert(account("AFTER")), kOk);
  EXPECT_EQ(contents(), (std::vector<Bytes>{account("AFTER"), account("X"), account("Y")}));
}

}  // namespace
}  // namespace cambio::testing::recmgr
