// recmgr_snapshot_walk: one committed state of a file, whatever another process commits while
// the walk is under way, and the answers for files it cannot read.
//
// Each test forks its children before its own process calls the record manager.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cambio/recmgr.h"
#include "tests/recmgr/child_process.hpp"
#include "tests/recmgr/layouts.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/recmgr/recmgr_fixture.hpp"

namespace cambio::testing::recmgr {
namespace {

Bytes key15(const std::string& text) {
  Bytes key = text;
  key.resize(15, ' ');
  return key;
}

Bytes account(const std::string& key, const std::string& payload = "first") {
  return one_key_record(key, payload + " of " + key);
}

std::string numbered(int n) {
  std::string key = "A000";
  key.replace(4 - std::to_string(n).size(), std::to_string(n).size(), std::to_string(n));
  return key;
}

// What a walk handed over; on_record runs after each record is taken, and may stop the walk by
// answering nonzero.
struct Walked {
  Bytes spec;
  std::vector<Bytes> records;
  int status = -1;
  std::function<int(std::size_t records_so_far)> on_record = [](std::size_t) { return 0; };
};

Walked snapshot_walk(const std::string& host_path,
                     std::function<int(std::size_t)> on_record = nullptr) {
  Walked walked;
  if (on_record) walked.on_record = std::move(on_record);
  const Bytes field = path44(host_path);
  walked.status = recmgr_snapshot_walk(
      field.c_str(),
      [](const void* image, unsigned length, void* context) {
        static_cast<Walked*>(context)->spec.assign(static_cast<const char*>(image), length);
        return 0;
      },
      [](const void* record, unsigned length, void* context) {
        auto& into = *static_cast<Walked*>(context);
        into.records.emplace_back(static_cast<const char*>(record), length);
        return into.on_record(into.records.size());
      },
      &walked);
  return walked;
}

class SnapshotWalkTest : public RecmgrTest {};

// While the walk is under way another process inserts, deletes and updates records, each a
// commit of its own. The walk still gives the file as it was when it began: a walk that took a
// fresh view at every commit would miss the deleted record, give the updated one changed and
// end with the new ones, and its count would not be Stat's.
TEST_F(SnapshotWalkTest, GivesOneStateWhileAnotherProcessWrites) {
  RemoteFile writer(one_key_layout());
  ASSERT_EQ(writer.create(kOneKeyPath), kOk);
  ASSERT_EQ(writer.open(kOneKeyPath), kOk);
  std::vector<Bytes> before;
  for (int n = 0; n < 40; ++n) {
    before.push_back(account(numbered(n)));
    ASSERT_EQ(writer.insert(before.back()), kOk);
  }

  RecordFile reader(one_key_layout());
  ASSERT_EQ(reader.open(kOneKeyPath, RECMGR_MODE_READ_ONLY), kOk);
  const Got stat_before = reader.stat();
  ASSERT_EQ(stat_before.status, kOk);

  bool written = false;
  const Walked walked = snapshot_walk(kOneKeyPath, [&](std::size_t so_far) {
    if (so_far != 5) return 0;
    EXPECT_EQ(writer.insert(account("B001")), kOk);
    EXPECT_EQ(writer.get(RECMGR_OP_GET_EQUAL, 0, key15(numbered(20))).status, kOk);
    EXPECT_EQ(writer.remove(), kOk);
    EXPECT_EQ(writer.get(RECMGR_OP_GET_EQUAL, 0, key15(numbered(30))).status, kOk);
    EXPECT_EQ(writer.update(account(numbered(30), "second")), kOk);
    written = true;
    return 0;
  });
  ASSERT_TRUE(written);
  EXPECT_EQ(walked.status, kOk);
  EXPECT_EQ(walked.records, before);
  EXPECT_EQ(walked.spec, stat_before.record) << "as Stat gave it, with the count of that state";

  // The next walk gives the state after the writes, in insertion order.
  std::vector<Bytes> after = before;
  after.erase(after.begin() + 20);
  after[29] = account(numbered(30), "second");
  after.push_back(account("B001"));
  const Walked again = snapshot_walk(kOneKeyPath);
  EXPECT_EQ(again.status, kOk);
  EXPECT_EQ(again.records, after);
  EXPECT_EQ(again.spec, reader.stat().record);
}

// Records of a variable-length file come back as long as each one is.
TEST_F(SnapshotWalkTest, GivesEachRecordOfAVariableLengthFileWithItsOwnLength) {
  Layout layout;
  layout.record_length = 20;
  layout.file_flags = 1;
  layout.keys = {{{1, 6, 0}}};
  RecordFile file(layout);
  ASSERT_EQ(file.create("C:\\DATA\\VARIABLE.DAT"), kOk);
  ASSERT_EQ(file.open("C:\\DATA\\VARIABLE.DAT"), kOk);
  const std::vector<Bytes> records = {"KEY002" + Bytes(294, 'b') + "\xFF",
                                      "KEY001" + Bytes(14, 'a'), "KEY003" + Bytes(60, '\0')};
  for (const Bytes& record : records) ASSERT_EQ(file.insert(record), kOk);
  const Walked walked = snapshot_walk("C:\\DATA\\VARIABLE.DAT");
  EXPECT_EQ(walked.status, kOk);
  EXPECT_EQ(walked.records, records) << "in insertion order, not in the order of the key";
}

// A file the walk cannot read answers the status an Open would, and a callback that answers
// nonzero stops the walk with that answer.
TEST_F(SnapshotWalkTest, AnswersWhyItCannotWalkAFileAndStopsWhenTheCallerSays) {
  RemoteFile holder(one_key_layout());
  ASSERT_EQ(holder.create(kOneKeyPath), kOk);
  ASSERT_EQ(holder.open(kOneKeyPath), kOk);
  for (int n = 0; n < 10; ++n) ASSERT_EQ(holder.insert(account(numbered(n))), kOk);
  ASSERT_EQ(holder.create("C:\\DATA\\EMPTY.DAT"), kOk);
  {
    std::ofstream text(data_folder() / "NOTES.TXT");
    text << std::string(20000, 'x');
  }

  struct Case {
    const char* what;
    std::string path;
    int status;
    std::size_t records;
    std::function<void()> before = [] {};
    std::function<void()> after = [] {};
    std::function<int(std::size_t)> on_record = nullptr;
  };
  RecordFile self(one_key_layout());
  const Case cases[] = {
      {"a file that is not there", "C:\\DATA\\MISSING.DAT", kFileNotFound, 0},
      {"a path that climbs out of the root", "C:\\..\\ACCOUNTS.DAT",
       RECMGR_STATUS_INVALID_FILE_NAME, 0},
      {"a file that is no record file", "C:\\DATA\\NOTES.TXT",
       on_server() ? kFileNotFound : RECMGR_STATUS_NOT_A_RECORD_FILE, 0},
      {"an empty file", "C:\\DATA\\EMPTY.DAT", kOk, 0},
      {"a callback that stops the walk", kOneKeyPath, -7, 3, [] {}, [] {},
       [](std::size_t so_far) { return so_far == 3 ? -7 : 0; }},
      {"a file another process holds exclusive", kOneKeyPath, kFileLocked, 0,
       [&] {
         ASSERT_EQ(holder.close(), kOk);
         ASSERT_EQ(holder.open(kOneKeyPath, RECMGR_MODE_EXCLUSIVE), kOk);
       },
       [&] {
         ASSERT_EQ(holder.close(), kOk);
         ASSERT_EQ(holder.open(kOneKeyPath), kOk);
       }},
      {"this process's own transaction", kOneKeyPath, RECMGR_STATUS_TRANSACTION_ACTIVE, 0,
       [&] { ASSERT_EQ(self.call(RECMGR_OP_BEGIN_TRANSACTION), kOk); },
       [&] { ASSERT_EQ(self.call(RECMGR_OP_ABORT_TRANSACTION), kOk); }},
      {"a file read again once nothing holds it", kOneKeyPath, kOk, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    const Walked walked = snapshot_walk(c.path, c.on_record);
    EXPECT_EQ(walked.status, c.status);
    EXPECT_EQ(walked.records.size(), c.records);
    if (c.status == kOk) {
      EXPECT_EQ(read_le32(walked.spec, 6), c.records);
    }
    c.after();
  }

  const Bytes field = path44(kOneKeyPath);
  auto ignore = [](const void*, unsigned, void*) { return 0; };
  EXPECT_EQ(recmgr_snapshot_walk(field.c_str(), nullptr, ignore, nullptr),
            RECMGR_STATUS_INVALID_OPERATION);
  EXPECT_EQ(recmgr_snapshot_walk(nullptr, ignore, ignore, nullptr),
            RECMGR_STATUS_INVALID_OPERATION);
}

}  // namespace
}  // namespace cambio::testing::recmgr
