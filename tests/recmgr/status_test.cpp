// The refusals of an open handle: unknown operations, Extend, invalid key numbers and open
// modes, writes on a read-only open, operations that need a current record when there is none,
// and Get Next or Previous on another key than the current one.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/recmgr/layouts.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/recmgr/recmgr_fixture.hpp"

namespace cambio::testing::recmgr {
namespace {

// The fixture opens a file of three records and keeps that handle open through the test. A test
// provokes refusals on it or on a second handle, and most then call expect_unchanged to see that a
// refused call wrote nothing.
class StatusTest : public RecmgrTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(file_.create(kOperationsPath), kOk);
    ASSERT_EQ(file_.open(kOperationsPath), kOk);
    // The records go in as R3, R1, R2, so insertion order differs from key order and a walk by key
    // 0 cannot pass by giving them as stored.
    for (const Bytes& record : records_) ASSERT_EQ(file_.insert(record), kOk);
  }
  void expect_unchanged() {
    EXPECT_EQ(stat_count(file_), 3);
    std::vector<Bytes> key0 = walk(file_, 0);
    // By key 0 the order is R1, R2, R3, which are indexes 1, 2 and 0 of records_. The walk also
    // moves the position of file_, so a test must not count on a current record afterwards.
    EXPECT_EQ(key0, (std::vector<Bytes>{records_[1], records_[2], records_[0]}));
  }

  // Members are initialised in the order they are declared, so layout_ must stay above file_,
  // which is built from it.
  const Layout layout_ = operations_layout();
  RecordFile file_{layout_};
  const std::vector<Bytes> records_ = {sample_operation("R3", 3), sample_operation("R1", 1),
                                       sample_operation("R2", 2)};
};

TEST_F(StatusTest, AnUnknownOperationAnswers1) {
  // Lock biases belong to the Get operations only.
  for (int op : {25,  26,  29,  30,  99,  100, 101, 102, 103,  104,   114, 115, 122,
                 127, 202, 225, 303, 414, 428, 500, 505, 1000, 32767, -1,  -100}) {
    SCOPED_TRACE("op " + std::to_string(op));
    // The key belongs to a stored record and key number 0 is valid, which leaves the operation
    // code as the reason for the refusal.
    Got got = file_.get(op, 0, layout_.key_of(records_[0], 0));
    EXPECT_EQ(got.status, kInvalidOperation);
  }
  expect_unchanged();
}

TEST_F(StatusTest, ExtendIsNotAllowed) {
  EXPECT_EQ(file_.call(RECMGR_OP_EXTEND), RECMGR_STATUS_NOT_ALLOWED);
  expect_unchanged();
}

TEST_F(StatusTest, AnInvalidKeyNumberAnswers6) {
  for (int key : {5, 6, 23, 24, 1000, -1, -2, 32767}) {
    SCOPED_TRACE("key " + std::to_string(key));
    EXPECT_EQ(file_.get(RECMGR_OP_GET_FIRST, key).status, kInvalidKeyNumber);
    EXPECT_EQ(file_.get(RECMGR_OP_GET_EQUAL, key, Bytes(255, '0')).status, kInvalidKeyNumber);
    EXPECT_EQ(file_.get(RECMGR_OP_GET_LAST + RECMGR_LOCK_SINGLE_WAIT, key).status,
              kInvalidKeyNumber);
    // The key number of an Insert is checked before anything is stored: the count must still be 3
    // after all these attempts.
    EXPECT_EQ(file_.insert(sample_operation("NEW", 9), key), kInvalidKeyNumber);
  }
  expect_unchanged();
  // Key 1 exists in the operations layout, where Get Next on it answers 7 and not 6. Here it is
  // refused, so the limit comes from the keys of the opened file.
  RecordFile one_key(one_key_layout());
  ASSERT_EQ(one_key.create(kOneKeyPath), kOk);
  ASSERT_EQ(one_key.open(kOneKeyPath), kOk);
  EXPECT_EQ(one_key.get(RECMGR_OP_GET_FIRST, 1).status, kInvalidKeyNumber);
}

TEST_F(StatusTest, AnInvalidOpenModeAnswers6) {
  for (int mode : {1, 2, -5, -6, 100}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    RecordFile other(layout_);
    EXPECT_EQ(other.open(kOperationsPath, mode), kInvalidKeyNumber);
    // A refused open must leave the handle closed, so Stat has no file to answer for.
    EXPECT_EQ(other.stat().status, kFileNotOpen);
  }
}

TEST_F(StatusTest, EveryOpenModeButExclusiveCanShareTheFile) {
  for (int mode :
       {RECMGR_MODE_NORMAL, RECMGR_MODE_ACCELERATED, RECMGR_MODE_READ_ONLY, RECMGR_MODE_VERIFY}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    RecordFile other(layout_);
    ASSERT_EQ(other.open(kOperationsPath, mode), kOk);
    EXPECT_EQ(other.get(RECMGR_OP_GET_EQUAL, 0, layout_.key_of(records_[1], 0)).record,
              records_[1]);
    if (mode != RECMGR_MODE_READ_ONLY) {
      // Subtracting the mode gives each mode a record number of its own.
      const Bytes record = sample_operation("MODE", 50 - mode);
      ASSERT_EQ(other.insert(record), kOk);
      EXPECT_EQ(file_.get(RECMGR_OP_GET_EQUAL, 0, layout_.key_of(record, 0)).record, record);
      // The Insert left its record current on this handle, and the read through file_ did not move
      // that position. Delete therefore needs no Get first, and the next mode starts from three
      // records again.
      EXPECT_EQ(other.remove(), kOk);
    }
    EXPECT_EQ(other.close(), kOk);
  }
}

TEST_F(StatusTest, AReadOnlyOpenRefusesWritesWith46) {
  RecordFile reader(layout_);
  ASSERT_EQ(reader.open(kOperationsPath, RECMGR_MODE_READ_ONLY), kOk);
  EXPECT_EQ(reader.insert(sample_operation("NEW", 9)), kReadOnly);
  // Update and Delete need a current record. Without this Get they could be refused with 8 for
  // lack of one, and the test would not show the read-only refusal.
  ASSERT_EQ(reader.get(RECMGR_OP_GET_FIRST, 0).record, records_[1]);
  EXPECT_EQ(reader.update(sample_operation("R1", 1).replace(60, 3, "XYZ")), kReadOnly);
  EXPECT_EQ(reader.remove(), kReadOnly);
  // The refused writes keep the position: Get Next goes on from R1 to R2.
  EXPECT_EQ(reader.get(RECMGR_OP_GET_NEXT, 0).record, records_[2]) << "reads go on";
  EXPECT_EQ(stat_count(reader), 3);
  expect_unchanged();
}

// Each way of being left with no current record, followed by each operation that needs one.
// Every failing Get comes after a Get that made a record current, which it drops.
TEST_F(StatusTest, WithNoCurrentRecordPositionedOperationsAnswer8) {
  const Bytes first_key0 = layout_.key_of(records_[1], 0);
  const Bytes last_key0 = layout_.key_of(records_[0], 0);
  const Bytes middle_key0 = layout_.key_of(records_[2], 0);
  // Each leave makes the call that loses the position and returns its status, which the loop
  // compares with status before it tries an operation.
  const struct {
    const char* name;
    std::function<int(RecordFile&)> leave;
    int status;
  } situations[] = {
      {"a fresh open", [](RecordFile&) { return 0; }, 0},
      {"Get Equal not found",
       [](RecordFile& f) { return f.get(RECMGR_OP_GET_EQUAL, 0, Bytes(21, '9')).status; }, 4},
      {"Get Greater past the last",
       [&](RecordFile& f) { return f.get(RECMGR_OP_GET_GREATER, 0, last_key0).status; }, 9},
      {"Get Next past the last",
       [](RecordFile& f) {
         f.get(RECMGR_OP_GET_LAST, 0);
         return f.get(RECMGR_OP_GET_NEXT, 0).status;
       },
       9},
      {"Get Previous before the first",
       [](RecordFile& f) {
         f.get(RECMGR_OP_GET_FIRST, 0);
         return f.get(RECMGR_OP_GET_PREVIOUS, 0).status;
       },
       9},
      {"Get First into a short buffer",
       [](RecordFile& f) {
         // The buffer holds 149 bytes but the call is told of 100. Get First finds a record that
         // does not fit, answers 22 and leaves no current record either.
         RawCall raw{.op = RECMGR_OP_GET_FIRST,
                     .data = Bytes(149, ' '),
                     .data_len = 100,
                     .key = Bytes(21, ' '),
                     .key_num = 0};
         return f.call(raw);
       },
       22},
      {"Get Direct to no record", [](RecordFile& f) { return f.get_direct(0xFFFFFFF0u, 0).status; },
       RECMGR_STATUS_INVALID_RECORD_ADDRESS},
      {"Get Next on another key",
       [](RecordFile& f) {
         // Get First makes a record current on key 0, so the Get Next on key 1 is refused for the
         // change of key, and that refusal drops the position.
         f.get(RECMGR_OP_GET_FIRST, 0);
         return f.get(RECMGR_OP_GET_NEXT, 1).status;
       },
       7},
      {"Get Equal on an invalid key",
       [&](RecordFile& f) {
         f.get(RECMGR_OP_GET_EQUAL, 0, first_key0);
         return f.get(RECMGR_OP_GET_EQUAL, 7, first_key0).status;
       },
       6},
  };
  const struct {
    const char* name;
    std::function<int(RecordFile&)> run;
  } operations[] = {
      {"Update", [&](RecordFile& f) { return f.update(sample_operation("CHANGED", 9)); }},
      {"Delete", [](RecordFile& f) { return f.remove(); }},
      {"Get Next", [](RecordFile& f) { return f.get(RECMGR_OP_GET_NEXT, 0).status; }},
      {"Get Previous", [](RecordFile& f) { return f.get(RECMGR_OP_GET_PREVIOUS, 0).status; }},
      {"Get Position",
       [](RecordFile& f) {
         std::uint32_t position = 0;
         return f.get_position(position);
       }},
      {"Step Next", [](RecordFile& f) { return f.step_next().status; }},
  };
  // Nine situations times six operations make CASE0 to CASE53. CASE13 is situation 2, Get Greater
  // past the last, with operation 1, Delete, since 2 * 6 + 1 = 13.
  int n = 0;
  for (const auto& situation : situations) {
    for (const auto& operation : operations) {
      SCOPED_TRACE(std::string(operation.name) + " after " + situation.name);
      // A file of its own for each case, so that a wrong write shows in that case alone.
      const std::string path = "C:\\DATA\\CASE" + std::to_string(n++) + ".DAT";
      RecordFile file(layout_);
      ASSERT_EQ(file.create(path), kOk);
      ASSERT_EQ(file.open(path, RECMGR_MODE_ACCELERATED), kOk);
      for (const Bytes& record : records_) ASSERT_EQ(file.insert(record), kOk);
      // An Insert leaves its record current, so the file is closed and opened again to begin with
      // no position.
      ASSERT_EQ(file.close(), kOk);
      ASSERT_EQ(file.open(path), kOk);
      // R2 has a neighbour on both sides. If a failing call wrongly kept this position, Get Next
      // and Get Previous would find a record instead of answering 8. A fresh open skips this step
      // because it must have no position at all.
      if (situation.status != kOk) {
        ASSERT_EQ(file.get(RECMGR_OP_GET_EQUAL, 0, middle_key0).status, kOk);
      }
      ASSERT_EQ(situation.leave(file), situation.status);
      EXPECT_EQ(operation.run(file), kInvalidPositioning);
      EXPECT_EQ(walk(file, 0), (std::vector<Bytes>{records_[1], records_[2], records_[0]}));
      EXPECT_EQ(file.close(), kOk);
    }
  }
}

TEST_F(StatusTest, GetNextOrPreviousOnAnotherKeyAnswers7) {
  ASSERT_EQ(file_.get(RECMGR_OP_GET_FIRST, 0).status, kOk);
  EXPECT_EQ(file_.get(RECMGR_OP_GET_NEXT, 1).status, kDifferentKeyNumber);
  ASSERT_EQ(file_.get(RECMGR_OP_GET_FIRST, 2).status, kOk);
  EXPECT_EQ(file_.get(RECMGR_OP_GET_PREVIOUS, 4).status, kDifferentKeyNumber);
  // The refusal before this one dropped the current record, so Get First must set it again;
  // otherwise the next call would answer 8 instead of 7.
  ASSERT_EQ(file_.get(RECMGR_OP_GET_FIRST, 2).status, kOk);
  EXPECT_EQ(file_.get(RECMGR_OP_GET_NEXT + RECMGR_LOCK_SINGLE_NOWAIT, 0).status,
            kDifferentKeyNumber);
  // Key number 3 makes the new record current on key 3, so a Get Next on key 0 is a change of key.
  ASSERT_EQ(file_.insert(sample_operation("R0", 0), 3), kOk);
  EXPECT_EQ(file_.get(RECMGR_OP_GET_NEXT, 0).status, kDifferentKeyNumber)
      << "an Insert is current on the key of its key number";
}

}  // namespace
}  // namespace cambio::testing::recmgr
