// Position blocks the record manager did not fill, or no longer holds open: every operation on
// an open file answers 3 and nothing breaks; an Open on a block that holds an open handle closes
// that handle first.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/recmgr/layouts.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/recmgr/recmgr_fixture.hpp"

namespace cambio::testing::recmgr {
namespace {

// The operations that need an open file, each with buffers a caller would give it.
const std::vector<int>& file_operations() {
  static const std::vector<int> ops = {
      RECMGR_OP_CLOSE,
      RECMGR_OP_INSERT,
      RECMGR_OP_UPDATE,
      RECMGR_OP_DELETE,
      RECMGR_OP_GET_EQUAL,
      RECMGR_OP_GET_NEXT,
      RECMGR_OP_GET_PREVIOUS,
      RECMGR_OP_GET_GREATER,
      RECMGR_OP_GET_GREATER_OR_EQUAL,
      RECMGR_OP_GET_LESS,
      RECMGR_OP_GET_LESS_OR_EQUAL,
      RECMGR_OP_GET_FIRST,
      RECMGR_OP_GET_LAST,
      RECMGR_OP_STAT,
      RECMGR_OP_EXTEND,
      RECMGR_OP_GET_POSITION,
      RECMGR_OP_GET_DIRECT,
      RECMGR_OP_STEP_NEXT,
      RECMGR_OP_UNLOCK,
      RECMGR_OP_GET_EQUAL + RECMGR_LOCK_SINGLE_WAIT,
      RECMGR_OP_GET_FIRST + RECMGR_LOCK_SINGLE_NOWAIT,
      RECMGR_OP_GET_LAST + RECMGR_LOCK_MULTIPLE_WAIT,
      RECMGR_OP_GET_DIRECT + RECMGR_LOCK_MULTIPLE_NOWAIT,
  };
  return ops;
}

class PositionBlockTest : public RecmgrTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(file_.create(kOperationsPath), kOk);
    ASSERT_EQ(file_.open(kOperationsPath), kOk);
    ASSERT_EQ(file_.insert(record_), kOk);
    ASSERT_EQ(file_.get(RECMGR_OP_GET_FIRST, 0).status, kOk);
  }

  // Every file operation through `block` answers 3, writes no block, and the open handle of the
  // fixture is untouched.
  void expect_refused(const RecordFile::Block& block, const std::string& what) {
    for (int op : file_operations()) {
      SCOPED_TRACE(what + ", op " + std::to_string(op));
      RecordFile stranger(layout_);
      stranger.block() = block;
      Bytes data = op == RECMGR_OP_INSERT ? sample_operation("STRANGER", 7) : record_;
      RawCall raw{
          .op = op, .data = data, .data_len = 149, .key = layout_.key_of(record_, 0), .key_num = 0};
      EXPECT_EQ(stranger.call(raw), kFileNotOpen);
      EXPECT_EQ(stranger.block(), block) << "the block was written";
    }
    EXPECT_EQ(walk(file_, 0), std::vector<Bytes>{record_});
    EXPECT_EQ(stat_count(file_), 1);
  }

  const Layout layout_ = operations_layout();
  RecordFile file_{layout_};
  const Bytes record_ = sample_operation("HELD", 1);
};

TEST_F(PositionBlockTest, ABlockTheRecordManagerDidNotFillAnswers3) {
  RecordFile::Block zeros{};
  expect_refused(zeros, "zeros");
  RecordFile::Block spaces;
  spaces.fill(' ');
  expect_refused(spaces, "spaces");
  RecordFile::Block ones;
  ones.fill(0xFF);
  expect_refused(ones, "0xFF");
  std::mt19937 random(20240315);
  for (int n = 0; n < 8; ++n) {
    RecordFile::Block garbage;
    for (auto& byte : garbage) byte = static_cast<unsigned char>(random() & 0xFF);
    expect_refused(garbage, "garbage " + std::to_string(n));
  }
}

TEST_F(PositionBlockTest, ALiveBlockWithAnyByteChangedAnswers3) {
  // Whatever the block holds (mark, handle number, check value), a block the record manager did
  // not leave that way is refused; the first bytes are where such values are kept. Another
  // handle is open, so that a changed handle number could name it.
  RecordFile accounts(one_key_layout());
  ASSERT_EQ(accounts.create(kOneKeyPath), kOk);
  ASSERT_EQ(accounts.open(kOneKeyPath), kOk);
  ASSERT_EQ(accounts.insert(one_key_record("OTHER", "other")), kOk);
  for (std::size_t at : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u}) {
    RecordFile::Block changed = file_.block();
    changed[at] = static_cast<unsigned char>(changed[at] ^ 0x5A);
    RecordFile probe(layout_);
    probe.block() = changed;
    const Got got = probe.get(RECMGR_OP_GET_FIRST, 0);
    // A byte the record manager does not read may change without harm; a read one must not
    // reach another handle.
    if (got.status == kOk) {
      EXPECT_EQ(got.record, record_) << "byte " << at;
    } else {
      EXPECT_EQ(got.status, kFileNotOpen) << "byte " << at;
    }
  }
  EXPECT_EQ(file_.get(RECMGR_OP_GET_FIRST, 0).record, record_) << "the handle still works";
}

TEST_F(PositionBlockTest, ACopyOfAClosedBlockAnswers3) {
  RecordFile other(layout_);
  ASSERT_EQ(other.open(kOperationsPath), kOk);
  const RecordFile::Block copy = other.block();
  ASSERT_EQ(other.close(), kOk);
  expect_refused(copy, "copy of a closed block");
  EXPECT_EQ(other.close(), kFileNotOpen) << "a second Close";
  expect_refused(other.block(), "the closed block");

  // A handle opened since may reuse the slot; the old copy still names no open handle.
  RecordFile later(layout_);
  ASSERT_EQ(later.open(kOperationsPath), kOk);
  expect_refused(copy, "copy of a closed block after another Open");
  EXPECT_EQ(later.get(RECMGR_OP_GET_FIRST, 0).record, record_);
}

TEST_F(PositionBlockTest, OpenOnABlockThatHoldsAnOpenHandleClosesItFirst) {
  RecordFile accounts(one_key_layout());
  ASSERT_EQ(accounts.create(kOneKeyPath), kOk);

  RecordFile reused(layout_);
  ASSERT_EQ(reused.open(kOperationsPath), kOk);
  ASSERT_EQ(
      reused.get(RECMGR_OP_GET_EQUAL + RECMGR_LOCK_SINGLE_NOWAIT, 0, layout_.key_of(record_, 0))
          .status,
      kOk);
  const RecordFile::Block earlier = reused.block();
  // The same block, opened on the other file.
  RecordFile on_accounts(one_key_layout());
  on_accounts.block() = earlier;
  ASSERT_EQ(on_accounts.open(kOneKeyPath), kOk);
  ASSERT_EQ(on_accounts.insert(one_key_record("K", "in the other file")), kOk);
  Got stat = on_accounts.stat();
  ASSERT_EQ(stat.status, kOk);
  EXPECT_EQ(stat.record.substr(0, 2), le16(461)) << "the block now names the other file";

  expect_refused(earlier, "the earlier copy");
  // The earlier handle is gone, with its lock: the record can be locked, the file opened alone.
  EXPECT_EQ(
      file_.get(RECMGR_OP_GET_EQUAL + RECMGR_LOCK_SINGLE_NOWAIT, 0, layout_.key_of(record_, 0))
          .status,
      kOk);
  ASSERT_EQ(file_.close(), kOk);
  RecordFile exclusive(layout_);
  EXPECT_EQ(exclusive.open(kOperationsPath, RECMGR_MODE_EXCLUSIVE), kOk);
}

TEST_F(PositionBlockTest, OperationsThatNeedNoOpenFileWorkOnAnyBlock) {
  RecordFile::Block garbage;
  garbage.fill(0xA7);
  RecordFile stranger(layout_);
  stranger.block() = garbage;
  EXPECT_EQ(stranger.call(RECMGR_OP_BEGIN_TRANSACTION), kOk);
  EXPECT_EQ(stranger.call(RECMGR_OP_ABORT_TRANSACTION), kOk);
  RawCall get_directory{.op = RECMGR_OP_GET_DIRECTORY,
                        .data = Bytes(16, ' '),
                        .data_len = 0,
                        .key = Bytes(44, '\xEE'),
                        .key_num = 0};
  EXPECT_EQ(stranger.call(get_directory), kOk);
  stranger.block() = garbage;
  EXPECT_EQ(stranger.open(kOperationsPath), kOk) << "Open fills a garbage block";
  EXPECT_EQ(stranger.get(RECMGR_OP_GET_FIRST, 0).record, record_);
}

}  // namespace
}  // namespace cambio::testing::recmgr
