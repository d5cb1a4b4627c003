// Processes that open a file for the first time while writers in other processes commit to it.
//
// The file is healthy all along, so every first Open (which maps the file and checks all its
// pages), every read after it and a snapshot walk must answer as on a quiet file, never 2, and
// the file must go on reusing the pages its writes free. The openers are fresh processes,
// several at a time, in turn of each kind in the table below, each with two handles on the file;
// some close them before they end, the others end with them open, still holding a snapshot, as
// a program that exits without closing its files (or one that is killed) does. While the
// writers keep the file open its reader table is never made anew, so what the openers leave
// there adds up: the run takes at least kLeastOpeners openers, past the table's 510 slots.
//
// The run lasts CAMBIO_FIRST_OPEN_RACE_SECONDS seconds (default 2), and at least kLeastOpeners
// openers whatever that says. For a soak of several minutes:
//   CAMBIO_FIRST_OPEN_RACE_SECONDS=300 build/dev/bin/recmgr_test --gtest_filter='FirstOpenRace*'
// or scripts/race-first-opens 300. The test forks every child before its own process calls the
// record manager.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cambio/recmgr.h"
#include "tests/recmgr/child_process.hpp"
#include "tests/recmgr/layouts.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/recmgr/recmgr_fixture.hpp"

namespace cambio::testing::recmgr {
namespace {

constexpr int kInitialRecords = 100;
// Three openers of four end with their two handles open: 480 of them leave 720 reader slots
// taken, more than the file's reader table has (510).
constexpr int kLeastOpeners = 480;
constexpr int kOpenersAtOnce = 4;
// The disk room the file may take at the end: its records hold some 200 KB, and with the room
// reserved ahead of its writes it takes a few MB.
constexpr long long kMostDiskRoom = 32LL << 20;
constexpr int kDefaultSeconds = 2;

// The writers: a mode each, so that commits come both through the plain map (synced) and
// through a writable map (accelerated).
constexpr int kWriterModes[] = {RECMGR_MODE_NORMAL, RECMGR_MODE_NORMAL, RECMGR_MODE_ACCELERATED};

// How an opener opens the file and whether it closes it before it ends.
struct OpenerKind {
  const char* name;
  int mode;
  bool closes;
};
constexpr OpenerKind kOpeners[] = {
    {"normal, closed", RECMGR_MODE_NORMAL, true},
    {"read-only, left open", RECMGR_MODE_READ_ONLY, false},
    {"normal, left open", RECMGR_MODE_NORMAL, false},
    {"accelerated, left open", RECMGR_MODE_ACCELERATED, false},
};

Bytes key15(const std::string& text) {
  Bytes key = text;
  key.resize(15, ' ');
  return key;
}

std::string numbered(const std::string& prefix, int n) {
  std::string digits = std::to_string(n);
  return prefix + std::string(6 - std::min<std::size_t>(6, digits.size()), '0') + digits;
}

int race_seconds() {
  const char* text = std::getenv("CAMBIO_FIRST_OPEN_RACE_SECONDS");
  if (text == nullptr) return kDefaultSeconds;
  const int seconds = std::atoi(text);
  return seconds > 0 ? seconds : kDefaultSeconds;
}

std::string answered(const std::string& what, int status) {
  return what + " answered " + std::to_string(status);
}

// Each writer keeps this many records of its own: inserted once, then in turn updated,
// deleted and inserted again, so the file stays small while its pages keep changing.
constexpr int kRecordsOfAWriter = 64;

// One write with a retry while another writer holds the file past the writer bound (84).
template <class Write>
int retried(Write&& write) {
  int status = kRecordLocked;
  while (status == kRecordLocked) status = write();
  return status;
}

// Writes records of its own until the parent says stop; then reports how many writes it made,
// and the first answer that was neither 0 nor 84, as "writes=N" or "writes=N; <what answered>".
int write_until_stopped(Channel& channel, int writer, int mode) {
  if (!channel.receive()) return 2;  // the start
  RecordFile file(one_key_layout());
  std::string trouble;
  const int opened = file.open(kOneKeyPath, mode);
  if (opened != kOk) trouble = answered("Open", opened);
  const std::string prefix = "W" + std::to_string(writer) + "-";
  int writes = 0;
  for (int n = 0; trouble.empty() && !channel.receive(0); ++n) {
    const std::string key = numbered(prefix, n % kRecordsOfAWriter);
    const Bytes record = one_key_record(key, "written at " + std::to_string(n));
    const int round = n / kRecordsOfAWriter;
    if (round == 0 || round % 3 == 2) {
      const int status = retried([&] { return file.insert(record); });
      if (status != kOk) trouble = answered("Insert of " + key, status);
    } else {
      const Got got = file.get(RECMGR_OP_GET_EQUAL, 0, key15(key));
      if (got.status != kOk) {
        trouble = answered("Get Equal of " + key, got.status);
        break;
      }
      const int status = round % 3 == 0 ? retried([&] { return file.update(record); })
                                        : retried([&] { return file.remove(); });
      if (status != kOk)
        trouble = answered((round % 3 == 0 ? "Update of " : "Delete of ") + key, status);
    }
    ++writes;
  }
  channel.send("writes=" + std::to_string(writes) + (trouble.empty() ? "" : "; " + trouble));
  return 0;
}

// The records of one snapshot walk, and the record count of the Stat image it began with.
struct SnapshotCount {
  long long counted = -1;
  long long walked = 0;
};

// A fresh process's first look at the file, through two handles as a program with two opens
// of it has: Open, a walk by key 0 with Get Next through one, Stat and Get Last through the
// other, then a snapshot walk; then Close, or an end with both open. Sends what answered
// otherwise than on a healthy file (empty when nothing did).
int open_and_read(Channel& channel, const OpenerKind& kind) {
  RecordFile walker(one_key_layout());
  RecordFile other(one_key_layout());
  for (RecordFile* file : {&walker, &other}) {
    const int opened = file->open(kOneKeyPath, kind.mode);
    if (opened != kOk) return channel.send(answered("Open", opened)) ? 0 : 1;
  }
  std::string trouble;
  Got got = walker.get(RECMGR_OP_GET_FIRST, 0);
  long long walked = 0;
  while (got.status == kOk && walked <= 1'000'000) {
    ++walked;
    got = walker.get(RECMGR_OP_GET_NEXT, 0);
  }
  if (got.status != kEndOfFile) trouble += answered(" the walk by key 0", got.status);
  if (walked < kInitialRecords) trouble += " the walk by key 0 found " + std::to_string(walked);
  const long long counted = stat_count(other);
  if (counted < kInitialRecords) trouble += " Stat counted " + std::to_string(counted);
  got = other.get(RECMGR_OP_GET_LAST, 0);
  if (got.status != kOk) trouble += answered(" Get Last", got.status);

  SnapshotCount snapshot;
  const Bytes path = path44(kOneKeyPath);
  const int walk_status = recmgr_snapshot_walk(
      path.c_str(),
      [](const void* image, unsigned length, void* context) {
        const Bytes stat_image(static_cast<const char*>(image), length);
        static_cast<SnapshotCount*>(context)->counted = read_le32(stat_image, 6);
        return 0;
      },
      [](const void*, unsigned, void* context) {
        ++static_cast<SnapshotCount*>(context)->walked;
        return 0;
      },
      &snapshot);
  if (walk_status != kOk) {
    trouble += answered(" the snapshot walk", walk_status);
  } else if (snapshot.walked != snapshot.counted || snapshot.walked < kInitialRecords) {
    trouble += " the snapshot walk gave " + std::to_string(snapshot.walked) + " records of " +
               std::to_string(snapshot.counted);
  }
  if (kind.closes && (walker.close() != kOk || other.close() != kOk)) trouble += " Close failed";
  return channel.send(trouble) ? 0 : 1;
}

class FirstOpenRaceTest : public RecmgrTest {
 protected:
  // The file with its initial records, made by a child: this process makes no call before
  // its last fork.
  void make_file() {
    Child maker([](Channel& channel) {
      RecordFile file(one_key_layout());
      int status = file.create(kOneKeyPath);
      if (status == kOk) status = file.open(kOneKeyPath);
      for (int n = 0; status == kOk && n < kInitialRecords; ++n) {
        status = file.insert(one_key_record(numbered("I-", n), "initial"));
      }
      if (status == kOk) status = file.close();
      channel.send(std::to_string(status));
      return 0;
    });
    const auto made = maker.channel().receive();
    ASSERT_TRUE(made.has_value());
    ASSERT_EQ(*made, "0") << "the file could not be made";
    ASSERT_EQ(maker.wait(), 0);
  }
};

TEST_F(FirstOpenRaceTest, FirstOpensWhileOthersWriteFindTheFileHealthy) {
  ASSERT_NO_FATAL_FAILURE(make_file());

  std::vector<std::unique_ptr<Child>> writers;
  for (std::size_t w = 0; w < std::size(kWriterModes); ++w) {
    const int mode = kWriterModes[w];
    const int writer = static_cast<int>(w);
    writers.push_back(std::make_unique<Child>(
        [writer, mode](Channel& channel) { return write_until_stopped(channel, writer, mode); }));
  }
  for (auto& writer : writers) ASSERT_TRUE(writer->channel().send("go"));

  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(race_seconds());
  int openers = 0;
  std::map<std::string, int> troubles;  // "kind: what answered what" -> how often
  while (openers < kLeastOpeners || std::chrono::steady_clock::now() < until) {
    std::vector<std::pair<const OpenerKind*, std::unique_ptr<Child>>> batch;
    for (int i = 0; i < kOpenersAtOnce; ++i, ++openers) {
      const OpenerKind& kind = kOpeners[static_cast<std::size_t>(openers) % std::size(kOpeners)];
      batch.emplace_back(&kind, std::make_unique<Child>([&kind](Channel& channel) {
        return open_and_read(channel, kind);
      }));
    }
    for (auto& [kind, child] : batch) {
      const auto report = child->channel().receive();
      const int exit_code = child->wait();
      if (!report || exit_code != 0) {
        ++troubles[std::string(kind->name) + ": ended without a report, exit " +
                   std::to_string(exit_code)];
      } else if (!report->empty()) {
        ++troubles[std::string(kind->name) + ": " + *report];
      }
    }
  }

  for (std::size_t w = 0; w < writers.size(); ++w) {
    ASSERT_TRUE(writers[w]->channel().send("stop"));
    const auto report = writers[w]->channel().receive();
    EXPECT_EQ(writers[w]->wait(), 0) << "writer " << w;
    ASSERT_TRUE(report.has_value()) << "writer " << w << " sent no report";
    const auto semicolon = report->find(';');
    EXPECT_EQ(semicolon, std::string::npos) << "writer " << w << ": " << *report;
    const int writes = std::stoi(report->substr(report->find('=') + 1));
    EXPECT_GT(writes, 0) << "writer " << w << " wrote nothing: there was no race";
  }

  std::string listed;
  for (const auto& [trouble, times] : troubles) {
    listed += "\n  " + std::to_string(times) + " x " + trouble;
  }
  EXPECT_TRUE(troubles.empty()) << openers << " first opens while others wrote; not as on a "
                                << "healthy file:" << listed;

  // Afterwards the file is whole: every key entry has its record, and Stat counts them.
  RecordFile reader(one_key_layout());
  ASSERT_EQ(reader.open(kOneKeyPath, RECMGR_MODE_VERIFY), kOk);
  const long long counted = stat_count(reader);
  EXPECT_EQ(static_cast<long long>(walk(reader, 0).size()), counted);
  EXPECT_GE(counted, kInitialRecords);
  EXPECT_EQ(reader.close(), kOk);

  // And it kept reusing the pages its writes freed: a reader slot that a process which is gone
  // left holding its snapshot keeps every page freed after it, and the file grows by megabytes
  // a second.
  struct stat info {};
  ASSERT_EQ(::stat((data_folder() / "ACCOUNTS.DAT").c_str(), &info), 0);
  EXPECT_LT(static_cast<long long>(info.st_blocks) * 512, kMostDiskRoom)
      << "the file takes " << info.st_blocks / 2 << " KiB of disk";
}

// A process that holds every reader slot of the file: one handle after another, each reading,
// until a read answers otherwise (the table is full). It reports "HELD <handles> <answer>",
// keeps them until the parent says so, closes them and reports "CLOSED".
int hold_every_reader_slot(Channel& channel) {
  std::vector<std::unique_ptr<RecordFile>> handles;
  int answer = kOk;
  while (answer == kOk && handles.size() < 2000) {
    auto file = std::make_unique<RecordFile>(one_key_layout());
    answer = file->open(kOneKeyPath);
    if (answer == kOk) answer = file->get(RECMGR_OP_GET_FIRST, 0).status;
    handles.push_back(std::move(file));
  }
  channel.send("HELD " + std::to_string(handles.size() - 1) + " " + std::to_string(answer));
  if (!channel.receive()) return 2;
  for (auto& file : handles) file->close();
  channel.send("CLOSED");
  return 0;
}

// How the process that holds every reader slot lets them go.
enum class LetGo { kCloses, kIsKilled };

class FullReaderTableTest : public FirstOpenRaceTest,
                            public ::testing::WithParamInterface<LetGo> {};

// A file whose reader slots live processes hold all of is busy, not damaged: a read that finds
// no slot answers 85 (the caller retries), and once the slots are let go, by Close or by the
// end of their process, the file opens and reads again. Another process keeps the file open
// throughout, so its reader table is never made anew.
TEST_P(FullReaderTableTest, AnswersBusyUntilTheSlotsAreLetGo) {
  ASSERT_NO_FATAL_FAILURE(make_file());
  Child keeper([](Channel& channel) {
    RecordFile file(one_key_layout());
    const int opened = file.open(kOneKeyPath);
    channel.send(std::to_string(opened));
    channel.receive(-1);  // until the test ends
    return 0;
  });
  ASSERT_EQ(keeper.channel().receive(), "0");
  Child holder(hold_every_reader_slot);
  const auto held = holder.channel().receive();
  ASSERT_TRUE(held.has_value());
  EXPECT_TRUE(held->starts_with("HELD ") && held->ends_with(" " + std::to_string(kFileLocked)))
      << "the read that found the table full: " << *held;

  RecordFile file(one_key_layout());
  EXPECT_EQ(file.open(kOneKeyPath), kFileLocked) << "its first Open needs a reader slot";
  if (GetParam() == LetGo::kCloses) {
    ASSERT_TRUE(holder.channel().send("close"));
    EXPECT_EQ(holder.channel().receive(), "CLOSED");
    EXPECT_EQ(holder.wait(), 0);
  } else {
    holder.kill();
  }
  ASSERT_EQ(file.open(kOneKeyPath), kOk);
  EXPECT_EQ(file.get(RECMGR_OP_GET_FIRST, 0).status, kOk);
  EXPECT_EQ(stat_count(file), kInitialRecords);
  EXPECT_EQ(file.close(), kOk);
}

INSTANTIATE_TEST_SUITE_P(Holders, FullReaderTableTest,
                         ::testing::Values(LetGo::kCloses, LetGo::kIsKilled),
                         [](const ::testing::TestParamInfo<LetGo>& holder) {
                           return holder.param == LetGo::kCloses ? "HolderCloses"
                                                                 : "HolderIsKilled";
                         });

}  // namespace
}  // namespace cambio::testing::recmgr
