// Begin, End and Abort Transaction, and Reset: what an aborted or ended transaction leaves in
// one file and in two, and the statuses of a transaction operation out of turn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/recmgr/child_process.hpp"
#include "tests/recmgr/layouts.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/recmgr/recmgr_fixture.hpp"

namespace cambio::testing::recmgr {
namespace {

// Each test issues transaction calls and writes through RecordFile handles, then compares what the
// files hold with a list of expected records. The fixture opens two files and stores one record
// before a test begins its transaction, so an abort has something it must keep as well as
// something it must remove. Begin, writes and End or Abort often go through different handles,
// because the transaction belongs to the process and not to a handle or a file. The closing check
// opens the files anew, so it does not depend on the state of the handles that wrote.
constexpr int kBegin = RECMGR_OP_BEGIN_TRANSACTION;
constexpr int kEnd = RECMGR_OP_END_TRANSACTION;
constexpr int kAbort = RECMGR_OP_ABORT_TRANSACTION;

class TransactionTest : public RecmgrTest {
 protected:
  // A fatal failure here keeps the test body from running, so the tests may take both handles as
  // open.
  void SetUp() override {
    for (RecordFile* file : {&operations_, &accounts_}) {
      const char* path = file == &operations_ ? kOperationsPath : kOneKeyPath;
      ASSERT_EQ(file->create(path), kOk);
      ASSERT_EQ(file->open(path), kOk);
    }
    // Inserted outside a transaction, so no abort may remove it. The accounts file starts empty.
    ASSERT_EQ(operations_.insert(before_), kOk);
  }
  // Both files, reopened by fresh handles.
  void expect_files(const std::vector<Bytes>& operations, const std::vector<Bytes>& accounts) {
    RecordFile ops(operations_layout());
    ASSERT_EQ(ops.open(kOperationsPath), kOk);
    // Compared element by element, so callers must list the operations in key 0 order.
    EXPECT_EQ(walk(ops, 0), operations);
    // Key 3 may order the records differently, so only their number is compared; an entry lost or
    // left over on that key would still change it.
    EXPECT_EQ(walk(ops, 3).size(), operations.size());
    EXPECT_EQ(ops.close(), kOk);
    RecordFile acc(one_key_layout());
    ASSERT_EQ(acc.open(kOneKeyPath), kOk);
    EXPECT_EQ(walk(acc, 0), accounts);
    EXPECT_EQ(acc.close(), kOk);
  }

  RecordFile operations_{operations_layout()};
  RecordFile accounts_{one_key_layout()};
  // Expected lists name before_ ahead of op_, which holds only while its key 0 value sorts first.
  const Bytes before_ = sample_operation("BEFORE", 1);
  const Bytes op_ = sample_operation("IN", 2);
  const Bytes account_ = one_key_record("ACC", "in the transaction");
};

// Covers an insert in each file and the delete of a record older than the transaction: the inserts
// must vanish and the deleted record must come back.
TEST_F(TransactionTest, AbortLeavesNothingInAnyFile) {
  ASSERT_EQ(operations_.call(kBegin), kOk);
  ASSERT_EQ(operations_.insert(op_), kOk);
  ASSERT_EQ(accounts_.insert(account_), kOk);
  // Makes the older record current, as remove acts on the current record.
  ASSERT_EQ(operations_.get(RECMGR_OP_GET_EQUAL, 0, operations_layout().key_of(before_, 0)).status,
            kOk);
  ASSERT_EQ(operations_.remove(), kOk);
  ASSERT_EQ(operations_.call(kAbort), kOk);
  // Asked through the handle that wrote the record, which stays open across the abort.
  EXPECT_EQ(operations_.get(RECMGR_OP_GET_EQUAL, 0, operations_layout().key_of(op_, 0)).status,
            kKeyNotFound);
  EXPECT_EQ(stat_count(accounts_), 0);
  expect_files({before_}, {});
}

// The transaction is begun and ended through accounts_, yet it also covers the insert through
// operations_. The account is inserted and then updated inside it, so only the updated form may
// remain.
TEST_F(TransactionTest, EndKeepsEveryWriteInEveryFile) {
  ASSERT_EQ(accounts_.call(kBegin), kOk);
  ASSERT_EQ(operations_.insert(op_), kOk);
  ASSERT_EQ(accounts_.insert(account_), kOk);
  ASSERT_EQ(accounts_.get(RECMGR_OP_GET_FIRST, 0).status, kOk);
  const Bytes changed = one_key_record("ACC", "changed in the transaction");
  ASSERT_EQ(accounts_.update(changed), kOk);
  ASSERT_EQ(accounts_.call(kEnd), kOk);
  EXPECT_EQ(stat_count(operations_), 2);
  expect_files({before_, op_}, {changed});
}

// Begun on one handle, written through two and aborted on the other: the count falls from 3 back
// to the one record of SetUp.
TEST_F(TransactionTest, TwoHandlesOfOneFileShareTheProcessTransaction) {
  RecordFile second(operations_layout());
  ASSERT_EQ(second.open(kOperationsPath), kOk);
  ASSERT_EQ(operations_.call(kBegin), kOk);
  ASSERT_EQ(operations_.insert(op_), kOk);
  ASSERT_EQ(second.insert(sample_operation("SECOND", 3)), kOk);
  ASSERT_EQ(second.call(kAbort), kOk);
  EXPECT_EQ(stat_count(second), 1);
  ASSERT_EQ(second.close(), kOk);
  expect_files({before_}, {});
}

// A refused write inside a transaction undoes itself only: the transaction goes on, and no
// key of the file keeps a trace of the refused record.
TEST_F(TransactionTest, ARefusedWriteLeavesTheTransactionGoingOn) {
  Layout layout;  // keys 0 and 2 with duplicates, key 1 unique; all modifiable
  layout.record_length = 12;
  // Each segment gives a position counted from 1, a length and flags, so the three keys cover
  // bytes 1-4, 5-8 and 9-12 of the record.
  layout.keys = {{{1, 4, 3}}, {{5, 4, 2}}, {{9, 4, 3}}};
  RecordFile file(layout);
  ASSERT_EQ(file.create("C:\\DATA\\PAIRS.DAT"), kOk);
  ASSERT_EQ(file.open("C:\\DATA\\PAIRS.DAT"), kOk);
  ASSERT_EQ(file.call(kBegin), kOk);
  ASSERT_EQ(file.insert("AAAA1111xxxx"), kOk);
  // BBBB is new on key 0, but 1111 is already taken on key 1, so the refusal concerns a key after
  // the first.
  EXPECT_EQ(file.insert("BBBB1111yyyy"), kDuplicateKey);
  ASSERT_EQ(file.insert("CCCC2222zzzz"), kOk);
  ASSERT_EQ(file.get(RECMGR_OP_GET_EQUAL, 0, "CCCC").status, kOk);
  // Would turn key 1 from 2222 into the 1111 of the other record.
  EXPECT_EQ(file.update("CCCC1111wwww"), kDuplicateKey);
  ASSERT_EQ(file.call(kEnd), kOk);
  // One expected list serves all three keys, because AAAA, 1111 and xxxx sort before CCCC, 2222
  // and zzzz.
  for (int key = 0; key < 3; ++key)
    EXPECT_EQ(walk(file, key), (std::vector<Bytes>{"AAAA1111xxxx", "CCCC2222zzzz"})) << key;
  EXPECT_EQ(stat_count(file), 2);
}

// Transactions follow each other in one process: a handle that read in the first one reads
// in the next one through that one, never through what the first left behind.
TEST_F(TransactionTest, AHandleReadsEachTransactionThroughItsOwnWrites) {
  std::vector<Bytes> expected{before_};
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(operations_.call(kBegin), kOk);
    // The rising number 10 + round keeps each new record last on key 0, so appending to expected
    // keeps it in walk order.
    expected.push_back(sample_operation("ROUND" + std::to_string(round), 10 + round));
    ASSERT_EQ(operations_.insert(expected.back()), kOk);
    // Read before End or Abort, so the walk must show the insert of the transaction still going
    // on.
    EXPECT_EQ(walk(operations_, 0), expected) << "round " << round;
    EXPECT_EQ(walk(operations_, 3).size(), expected.size()) << "round " << round;
    // Round 1 is aborted between two ended rounds: round 2 must see ROUND0 but not ROUND1, and the
    // file ends with three records.
    ASSERT_EQ(operations_.call(round == 1 ? kAbort : kEnd), kOk);
    if (round == 1) expected.pop_back();
  }
  expect_files(expected, {});
}

TEST_F(TransactionTest, TransactionOperationsOutOfTurn) {
  EXPECT_EQ(operations_.call(kEnd), RECMGR_STATUS_NO_TRANSACTION);
  EXPECT_EQ(operations_.call(kAbort), RECMGR_STATUS_NO_TRANSACTION);
  ASSERT_EQ(operations_.call(kBegin), kOk);
  EXPECT_EQ(operations_.call(kBegin), RECMGR_STATUS_TRANSACTION_ACTIVE);
  EXPECT_EQ(accounts_.call(kBegin), RECMGR_STATUS_TRANSACTION_ACTIVE) << "one per process";
  // Inserted after the two refused Begins; the End below keeps it, so those refusals neither ended
  // nor replaced the first transaction.
  ASSERT_EQ(operations_.insert(op_), kOk);
  EXPECT_EQ(operations_.call(kEnd), kOk) << "the first transaction is still active";
  EXPECT_EQ(operations_.call(kEnd), RECMGR_STATUS_NO_TRANSACTION);
  EXPECT_EQ(operations_.call(kAbort), RECMGR_STATUS_NO_TRANSACTION);
  expect_files({before_, op_}, {});
}

// The handle that begins and aborts has no file, yet the insert through operations_ falls under
// its transaction and is undone.
TEST_F(TransactionTest, TransactionOperationsNeedNoOpenFile) {
  RecordFile unopened;
  EXPECT_EQ(unopened.call(kBegin), kOk);
  ASSERT_EQ(operations_.insert(op_), kOk);
  EXPECT_EQ(unopened.call(kAbort), kOk);
  expect_files({before_}, {});
}

TEST_F(TransactionTest, ResetAbortsTheTransactionAndClosesEveryFile) {
  ASSERT_EQ(operations_.call(kBegin), kOk);
  ASSERT_EQ(operations_.insert(op_), kOk);
  RecordFile unopened;
  EXPECT_EQ(unopened.call(RECMGR_OP_RESET), kOk);
  // Reset was called on a third handle, and both handles of the fixture lose their files.
  EXPECT_EQ(operations_.get(RECMGR_OP_GET_FIRST, 0).status, kFileNotOpen);
  EXPECT_EQ(accounts_.get(RECMGR_OP_GET_FIRST, 0).status, kFileNotOpen);
  EXPECT_EQ(operations_.call(kEnd), RECMGR_STATUS_NO_TRANSACTION);
  expect_files({before_}, {});
  // The file can be opened exclusively: no handle is left on it.
  RecordFile exclusive(operations_layout());
  EXPECT_EQ(exclusive.open(kOperationsPath, RECMGR_MODE_EXCLUSIVE), kOk);
}

// A process forked while it reads and writes in a transaction: the handles the child inherits
// answer 3006 and open again on the child's own map, which sees what was committed; the
// parent's snapshot and transaction are the parent's and go on as if there were no child.
TEST_F(TransactionTest, AChildLeavesTheParentsSnapshotAndTransactionToTheParent) {
  ASSERT_EQ(operations_.get(RECMGR_OP_GET_FIRST, 0).status, kOk);
  ASSERT_EQ(accounts_.call(kBegin), kOk);
  ASSERT_EQ(accounts_.insert(account_), kOk);
  Child child([this](Channel&) {
    // Closing the inherited handles must not end the parent's snapshot or write.
    if (operations_.get(RECMGR_OP_GET_NEXT, 0).status != RECMGR_STATUS_REOPEN) return 3;
    if (accounts_.insert(one_key_record("CHILD", "x")) != RECMGR_STATUS_REOPEN) return 4;
    if (operations_.close() != kOk || accounts_.close() != kOk) return 5;
    if (accounts_.call(kEnd) != RECMGR_STATUS_NO_TRANSACTION) return 6;
    RecordFile ops(operations_layout());
    if (ops.open(kOperationsPath, RECMGR_MODE_READ_ONLY) != kOk) return 7;
    if (ops.get(RECMGR_OP_GET_FIRST, 0).record != before_) return 8;
    RecordFile acc(one_key_layout());
    if (acc.open(kOneKeyPath, RECMGR_MODE_READ_ONLY) != kOk) return 9;
    if (acc.get(RECMGR_OP_GET_FIRST, 0).status != kEndOfFile) return 10;
    return 0;
  });
  EXPECT_EQ(child.wait(), 0);
  EXPECT_EQ(operations_.get(RECMGR_OP_GET_NEXT, 0).status, kEndOfFile);
  ASSERT_EQ(operations_.insert(op_), kOk);
  ASSERT_EQ(accounts_.call(kEnd), kOk);
  expect_files({before_, op_}, {account_});
}

// A process killed at any moment of its transactions: afterwards every transaction it began
// is in both files it wrote or in neither. On a root of files of their own, End commits the files
// one after the other, so a kill between two commits keeps the first alone; on one store or a
// server the transaction is one commit.
TEST_F(TransactionTest, AKilledProcessLeavesEachTransactionInEveryFileOrInNone) {
  if (!in_store()) GTEST_SKIP() << "a root of files commits a transaction file by file";
  constexpr const char* kSecondPath = "C:\\DATA\\SECOND.DAT";
  RecordFile second(one_key_layout());
  ASSERT_EQ(second.create(kSecondPath), kOk);
  const auto keys_of = [](const char* path) {
    RecordFile file(one_key_layout());
    std::set<Bytes> keys;
    EXPECT_EQ(file.open(path), kOk);
    for (const Bytes& record : walk(file, 0)) keys.insert(record.substr(0, 15));
    EXPECT_EQ(file.close(), kOk);
    return keys;
  };
  std::mt19937 random(20261222);
  std::size_t committed = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Child writer([round, kSecondPath](Channel& channel) {
      RecordFile first(one_key_layout());
      RecordFile other(one_key_layout());
      if (first.open(kOneKeyPath) != kOk || other.open(kSecondPath) != kOk) return 3;
      channel.send("ready");
      for (int n = 0;; ++n) {
        const std::string name = "R" + std::to_string(round) + "N" + std::to_string(n);
        if (first.call(kBegin) != kOk) return 4;
        if (first.insert(one_key_record(name, "first")) != kOk) return 5;
        if (other.insert(one_key_record(name, "second")) != kOk) return 6;
        if (first.call(kEnd) != kOk) return 7;
      }
    });
    ASSERT_EQ(writer.channel().receive(), "ready");
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
    writer.kill(SIGKILL);
    const std::set<Bytes> in_first = keys_of(kOneKeyPath);
    EXPECT_EQ(in_first, keys_of(kSecondPath));
    EXPECT_GE(in_first.size(), committed) << "what was committed stays";
    committed = in_first.size();
  }
  EXPECT_GT(committed, 0u) << "the writers committed transactions between the kills";
}

// A file another process made, opened for the first time inside a transaction that has
// written already: it is read and written through the transaction like the others.
TEST_F(TransactionTest, AFileFirstOpenedInsideTheTransactionJoinsIt) {
  constexpr const char* kLaterPath = "C:\\DATA\\LATER.DAT";
  Child maker([kLaterPath](Channel&) {
    RecordFile later(one_key_layout());
    return later.create(kLaterPath) == kOk ? 0 : 3;
  });
  ASSERT_EQ(maker.wait(), 0);
  ASSERT_EQ(accounts_.call(kBegin), kOk);
  ASSERT_EQ(accounts_.insert(account_), kOk);
  RecordFile later(one_key_layout());
  ASSERT_EQ(later.open(kLaterPath), kOk);
  const Bytes record = one_key_record("LATER", "in the transaction");
  ASSERT_EQ(later.insert(record), kOk);
  EXPECT_EQ(later.get(RECMGR_OP_GET_FIRST, 0).record, record);
  EXPECT_EQ(accounts_.get(RECMGR_OP_GET_FIRST, 0).record, account_);
  ASSERT_EQ(accounts_.call(kEnd), kOk);
  ASSERT_EQ(later.close(), kOk);
  RecordFile again(one_key_layout());
  ASSERT_EQ(again.open(kLaterPath), kOk);
  EXPECT_EQ(walk(again, 0), std::vector<Bytes>{record});
}

// A file made inside a transaction: in a store (the root's one store, a server) it comes and
// goes with the transaction, and a handle opened on it answers 3006 once it is undone; a file of
// its own is made at once, outside the transaction, and stays, without the records undone.
TEST_F(TransactionTest, AFileMadeInsideATransactionIsUndoneWithItInAStore) {
  constexpr const char* kMadePath = "C:\\DATA\\MADE.DAT";
  ASSERT_EQ(accounts_.call(kBegin), kOk);
  ASSERT_EQ(accounts_.insert(account_), kOk);
  RecordFile made(one_key_layout());
  ASSERT_EQ(made.create(kMadePath), kOk);
  ASSERT_EQ(made.open(kMadePath), kOk);
  ASSERT_EQ(made.insert(one_key_record("MADE", "in the transaction")), kOk);
  ASSERT_EQ(accounts_.call(kAbort), kOk);
  RecordFile again(one_key_layout());
  if (in_store()) {
    // On a server the handle's table went with the rollback: its reads fail (2); in one store it
    // is to be opened again.
    EXPECT_EQ(made.get(RECMGR_OP_GET_FIRST, 0).status,
              on_server() ? RECMGR_STATUS_IO_ERROR : RECMGR_STATUS_REOPEN);
    EXPECT_EQ(again.open(kMadePath), kFileNotFound);
  } else {
    ASSERT_EQ(again.open(kMadePath), kOk);
    EXPECT_EQ(stat_count(again), 0);
  }
  expect_files({before_}, {});
}

}  // namespace
}  // namespace cambio::testing::recmgr
