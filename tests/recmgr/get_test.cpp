// The Get operations (5 to 13) on unique and duplicate keys: which record each one finds, the
// record, key value and data length it hands back, the order of duplicates, unsigned byte order
// on segmented keys, and a data buffer shorter than the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/recmgr/layouts.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/recmgr/recmgr_fixture.hpp"

namespace cambio::testing::recmgr {
namespace {

// Pads with spaces to 15 bytes, the form the tests expect back as the key value; longer text would
// be cut to 15. "D" becomes D and 14 spaces, so "D\x01" differs from it in its second byte and
// matches no record.
Bytes key15(const std::string& text) {
  Bytes key = text;
  key.resize(15, ' ');
  return key;
}

// The same key gives the same bytes each time, so a check can rebuild the record it expects from
// the key alone. The payload ends in 0x80 and 0xFF so that bytes above ASCII are compared on the
// way back too.
Bytes account(const std::string& key) {
  return one_key_record(key, "payload of " + key + "\x80\xFF");
}

// The one-key file holding B, D and F.
class UniqueKeyGetTest : public RecmgrTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(file_.create(kOneKeyPath), kOk);
    ASSERT_EQ(file_.open(kOneKeyPath), kOk);
    // Inserted out of key order: Get First answering B and Get Last answering F then come from the
    // key and not from the order of insertion.
    for (const char* key : {"D", "B", "F"}) ASSERT_EQ(file_.insert(account(key)), kOk);
  }
  RecordFile file_{one_key_layout()};
};

// One Get and what it must answer. When found is set, run_steps expects kOk and does not look at
// status, so status counts only in rows whose found is nullptr.
struct Step {
  int op;
  const char* search;  // the key buffer's value, nullptr when the operation does not read it
  const char* found;   // the key of the record found, nullptr when a status is expected
  int status;
};

// Runs the steps on one handle and key 0, so each step starts from the position the one before it
// left. A step that expects a status goes on to the next even when its check fails; a wrong status
// where a record is expected ends this call, though not the caller's loop.
void run_steps(RecordFile& file, const std::vector<Step>& steps) {
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE("step " + std::to_string(n++) + ", op " + std::to_string(step.op));
    const Got got = file.get(step.op, 0, step.search ? key15(step.search) : Bytes{});
    if (step.found == nullptr) {
      EXPECT_EQ(got.status, step.status);
      continue;
    }
    ASSERT_EQ(got.status, kOk);
    EXPECT_EQ(got.record, account(step.found));
    EXPECT_EQ(got.key, key15(step.found));
    EXPECT_EQ(got.data_len, 461);
  }
}

TEST_F(UniqueKeyGetTest, EachGetFindsItsRecord) {
  // The rows with 0x80 and 0xFF tell unsigned from signed comparison: as a signed char 0x80 is
  // -128 and would sort below B, so Get Less would find nothing instead of F, and Get Greater
  // would find B instead of the end of the file.
  const std::vector<Step> cases = {
      {RECMGR_OP_GET_EQUAL, "D", "D", 0},
      {RECMGR_OP_GET_EQUAL, "C", nullptr, kKeyNotFound},
      {RECMGR_OP_GET_EQUAL, "D\x01", nullptr, kKeyNotFound},
      {RECMGR_OP_GET_GREATER, "A", "B", 0},
      {RECMGR_OP_GET_GREATER, "C", "D", 0},
      {RECMGR_OP_GET_GREATER, "D", "F", 0},
      {RECMGR_OP_GET_GREATER, "F", nullptr, kEndOfFile},
      {RECMGR_OP_GET_GREATER_OR_EQUAL, "C", "D", 0},
      {RECMGR_OP_GET_GREATER_OR_EQUAL, "D", "D", 0},
      {RECMGR_OP_GET_GREATER_OR_EQUAL, "G", nullptr, kEndOfFile},
      {RECMGR_OP_GET_LESS, "D", "B", 0},
      {RECMGR_OP_GET_LESS, "Z", "F", 0},
      {RECMGR_OP_GET_LESS, "B", nullptr, kEndOfFile},
      {RECMGR_OP_GET_LESS_OR_EQUAL, "D", "D", 0},
      {RECMGR_OP_GET_LESS_OR_EQUAL, "C", "B", 0},
      {RECMGR_OP_GET_LESS_OR_EQUAL, "A", nullptr, kEndOfFile},
      {RECMGR_OP_GET_FIRST, nullptr, "B", 0},
      {RECMGR_OP_GET_LAST, nullptr, "F", 0},
      // Bytes below and above every letter, as unsigned bytes.
      {RECMGR_OP_GET_GREATER_OR_EQUAL, "\x01", "B", 0},
      {RECMGR_OP_GET_GREATER, "\x01", "B", 0},
      {RECMGR_OP_GET_LESS_OR_EQUAL, "\xFF", "F", 0},
      {RECMGR_OP_GET_LESS, "\xFF", "F", 0},
      {RECMGR_OP_GET_LESS, "\x80", "F", 0},
      {RECMGR_OP_GET_GREATER, "\x80", nullptr, kEndOfFile},
  };
  // One call for each row: these operations find their record from the search key or from an end
  // of the key, so no row relies on the position left by another. Each trace therefore reads "step
  // 0", and the operation number tells the rows apart.
  for (const Step& step : cases) run_steps(file_, {step});
}

TEST_F(UniqueKeyGetTest, NextAndPreviousWalkTheKeyFromWhereAGetLeftOff) {
  // Each chain opens with a Get that sets its own position. Walking off either end answers end of
  // file once, and the same call repeated answers invalid positioning. The last chain shows that a
  // keyed Get that finds nothing also leaves no position, although the chain before it ended on B.
  const std::vector<std::vector<Step>> chains = {
      {{RECMGR_OP_GET_FIRST, nullptr, "B", 0},
       {RECMGR_OP_GET_NEXT, nullptr, "D", 0},
       {RECMGR_OP_GET_NEXT, nullptr, "F", 0},
       {RECMGR_OP_GET_NEXT, nullptr, nullptr, kEndOfFile},
       {RECMGR_OP_GET_NEXT, nullptr, nullptr, kInvalidPositioning}},
      {{RECMGR_OP_GET_LAST, nullptr, "F", 0},
       {RECMGR_OP_GET_PREVIOUS, nullptr, "D", 0},
       {RECMGR_OP_GET_PREVIOUS, nullptr, "B", 0},
       {RECMGR_OP_GET_PREVIOUS, nullptr, nullptr, kEndOfFile},
       {RECMGR_OP_GET_PREVIOUS, nullptr, nullptr, kInvalidPositioning}},
      {{RECMGR_OP_GET_EQUAL, "D", "D", 0},
       {RECMGR_OP_GET_PREVIOUS, nullptr, "B", 0},
       {RECMGR_OP_GET_NEXT, nullptr, "D", 0}},
      {{RECMGR_OP_GET_GREATER_OR_EQUAL, "C", "D", 0}, {RECMGR_OP_GET_NEXT, nullptr, "F", 0}},
      {{RECMGR_OP_GET_LESS_OR_EQUAL, "E", "D", 0}, {RECMGR_OP_GET_PREVIOUS, nullptr, "B", 0}},
      {{RECMGR_OP_GET_LESS, "B", nullptr, kEndOfFile},
       {RECMGR_OP_GET_NEXT, nullptr, nullptr, kInvalidPositioning}},
  };
  for (std::size_t c = 0; c < chains.size(); ++c) {
    SCOPED_TRACE("chain " + std::to_string(c));
    run_steps(file_, chains[c]);
  }
}

// Uses a second file with the same layout, since the fixture's own already holds three records.
// Get Equal tells a missing key from the end of the file; the other Gets here have only the end to
// report.
TEST_F(UniqueKeyGetTest, GetsOnAnEmptyFileAnswerEndOfFileOrNotFound) {
  RecordFile empty(one_key_layout());
  ASSERT_EQ(empty.create("C:\\DATA\\EMPTY.DAT"), kOk);
  ASSERT_EQ(empty.open("C:\\DATA\\EMPTY.DAT"), kOk);
  run_steps(empty, {{RECMGR_OP_GET_FIRST, nullptr, nullptr, kEndOfFile},
                    {RECMGR_OP_GET_LAST, nullptr, nullptr, kEndOfFile},
                    {RECMGR_OP_GET_EQUAL, "B", nullptr, kKeyNotFound},
                    {RECMGR_OP_GET_GREATER_OR_EQUAL, "", nullptr, kEndOfFile},
                    {RECMGR_OP_GET_LESS_OR_EQUAL, "\xFF", nullptr, kEndOfFile}});
}

// The document number decides the value on key 1, so records that share it are duplicates there;
// the movement number still makes them different records.
Bytes operation(const std::string& document, int movement) {
  return sample_operation(document, movement);
}

class DuplicateKeyGetTest : public RecmgrTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(file_.create(kOperationsPath), kOk);
    ASSERT_EQ(file_.open(kOperationsPath), kOk);
    // Inserted in an order that is neither key 0's order nor key 1's.
    for (const Bytes& record : {dup30_, zzz_, dup10_, aaa_, dup20_})
      ASSERT_EQ(file_.insert(record), kOk);
  }

  // Fixes key 1, the one with duplicates here. Tests that need another key call file_.get
  // themselves.
  Got get(int op, const Bytes& key = {}) { return file_.get(op, 1, key); }

  // Must stay declared before file_, which is built from it: members are initialised in the order
  // of their declaration.
  const Layout layout_ = operations_layout();
  RecordFile file_{layout_};
  const Bytes aaa_ = operation("AAA", 40);
  // The three duplicates go in as 30, 10, 20, so insertion order cannot be mistaken for movement
  // order, which would put 10 first.
  const Bytes dup30_ = operation("DUP", 30);
  const Bytes dup10_ = operation("DUP", 10);
  const Bytes dup20_ = operation("DUP", 20);
  const Bytes zzz_ = operation("ZZZ", 5);
};

TEST_F(DuplicateKeyGetTest, DuplicatesComeBackInInsertionOrder) {
  const std::vector<Bytes> expected = {aaa_, dup30_, dup10_, dup20_, zzz_};
  EXPECT_EQ(walk(file_, 1), expected);

  std::vector<Bytes> backwards;
  // Any status but 0 ends the walk, so an early error shows as a list that is too short. The
  // expected list is the exact reverse, duplicates included: 20, 10, 30 between ZZZ and AAA.
  for (Got got = get(RECMGR_OP_GET_LAST); got.status == kOk; got = get(RECMGR_OP_GET_PREVIOUS))
    backwards.push_back(got.record);
  EXPECT_EQ(backwards, std::vector<Bytes>(expected.rbegin(), expected.rend()));
}

TEST_F(DuplicateKeyGetTest, KeyedGetsPickTheFirstOrLastDuplicate) {
  // Any of the three duplicates gives this same value. A search that comes from below or asks for
  // equality lands on the first inserted, 30; one that comes from above lands on the last, 20. Get
  // Greater and Get Less on the value itself pass over all three, to ZZZ and AAA.
  const Bytes dup = layout_.key_of(dup10_, 1);
  const struct {
    int op;
    Bytes search;
    Bytes found;
  } cases[] = {
      {RECMGR_OP_GET_EQUAL, dup, dup30_},
      {RECMGR_OP_GET_GREATER_OR_EQUAL, dup, dup30_},
      {RECMGR_OP_GET_GREATER, layout_.key_of(aaa_, 1), dup30_},
      {RECMGR_OP_GET_GREATER, dup, zzz_},
      {RECMGR_OP_GET_LESS_OR_EQUAL, dup, dup20_},
      {RECMGR_OP_GET_LESS, layout_.key_of(zzz_, 1), dup20_},
      {RECMGR_OP_GET_LESS, dup, aaa_},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("op " + std::to_string(c.op));
    const Got got = get(c.op, c.search);
    ASSERT_EQ(got.status, kOk);
    EXPECT_EQ(got.record, c.found);
    EXPECT_EQ(got.key, layout_.key_of(c.found, 1));
    EXPECT_EQ(got.data_len, 149);
  }
  // From the first duplicate, Next goes through the others in insertion order.
  ASSERT_EQ(get(RECMGR_OP_GET_EQUAL, dup).record, dup30_);
  EXPECT_EQ(get(RECMGR_OP_GET_NEXT).record, dup10_);
  EXPECT_EQ(get(RECMGR_OP_GET_NEXT).record, dup20_);
  // From 20 back to 10: the position is held on one record among the duplicates, not just on their
  // shared key value.
  EXPECT_EQ(get(RECMGR_OP_GET_PREVIOUS).record, dup10_);
}

TEST_F(DuplicateKeyGetTest, EveryKeyFindsEveryRecordWithItsKeyValue) {
  for (int key = 0; key < 5; ++key) {
    for (const Bytes& record : {aaa_, dup30_, zzz_}) {
      SCOPED_TRACE("key " + std::to_string(key));
      const Got got = file_.get(RECMGR_OP_GET_EQUAL, key, layout_.key_of(record, key));
      ASSERT_EQ(got.status, kOk);
      EXPECT_EQ(got.key, layout_.key_of(record, key));
      EXPECT_EQ(got.data_len, 149);
      // Key 1 has duplicates; on the others each of these records has a value of its own.
      if (key != 1) {
        EXPECT_EQ(got.record, record);
      }
    }
    // The walk also covers the two duplicates that were not looked up above, so no key may lack a
    // record or hold one twice.
    EXPECT_EQ(walk(file_, key).size(), 5u);
  }
}

TEST_F(DuplicateKeyGetTest, AWholeRecordCanBeThereTwice) {
  // The same bytes give the same value on every key, so an insert that answers 0 here means none
  // of the five keys refuses a repeated value.
  ASSERT_EQ(file_.insert(aaa_), kOk);
  std::vector<Bytes> key0 = walk(file_, 0);
  EXPECT_EQ(std::count(key0.begin(), key0.end(), aaa_), 2);
  EXPECT_EQ(stat_count(file_), 6);
}

TEST_F(RecmgrTest, SegmentedKeysCompareAsUnsignedBytes) {
  const Layout layout = operations_layout();
  // The name goes into the document number as well, so the same bytes are put in order by key 3
  // and by key 1. The date separates r1 from r6 on key 3 only.
  auto named = [](const std::string& branch, const std::string& name, std::int64_t date) {
    Operation op;
    op.branch = branch;
    op.customer_name = name;
    op.document_number = name;
    op.date = date;
    return operation_record(op);
  };
  const Bytes r1 = named("0001", "\x80ZZ", 20240301);
  const Bytes r2 = named("0001",
                         "\x7F"
                         "AA",
                         20240301);
  const Bytes r3 = named("0001", "\xFF", 20240301);
  const Bytes r4 = named("0001", "A", 20240301);
  // The lowest name under the highest branch: it must come last on both keys, because the branch
  // is compared first. Its first byte, 0xC1, would come before "0" if bytes were signed.
  const Bytes r5 = named(
      "\xC1"
      "001",
      "\x01", 20240301);
  const Bytes r6 = named("0001", "\x80ZZ", 20240201);
  RecordFile file(layout);
  ASSERT_EQ(file.create(kOperationsPath), kOk);
  ASSERT_EQ(file.open(kOperationsPath), kOk);
  for (const Bytes& record : {r1, r2, r3, r4, r5, r6}) ASSERT_EQ(file.insert(record), kOk);

  // Key 3 is branch, name, then date and the rest: bytes of 0x80 and above sort after 0x7F, and
  // a later segment decides only between equal earlier ones.
  const std::vector<Bytes> by_name = {r4, r2, r6, r1, r3, r5};
  EXPECT_EQ(walk(file, 3), by_name);
  // Key 1 is branch, document type and number: r1 and r6 are duplicates, in insertion order.
  const std::vector<Bytes> by_document = {r4, r2, r1, r6, r3, r5};
  EXPECT_EQ(walk(file, 1), by_document);

  EXPECT_EQ(file.get(RECMGR_OP_GET_LESS, 3, layout.key_of(r1, 3)).record, r6);
  EXPECT_EQ(file.get(RECMGR_OP_GET_GREATER, 3, layout.key_of(r2, 3)).record, r6);
  EXPECT_EQ(file.get(RECMGR_OP_GET_LESS, 3, layout.key_of(r6, 3)).record, r2);
  EXPECT_EQ(file.get(RECMGR_OP_GET_GREATER, 3, layout.key_of(r3, 3)).record, r5);
  // A value that no record has. Byte 4 is the first of the name, after the four of the branch; the
  // name now starts 7F FF, above r2's 7F 41 and below r6's 80, so the search must land on r6 going
  // up and on r2 going down.
  Bytes between = layout.key_of(r2, 3);
  between[4] = '\x7F';
  between[5] = '\xFF';
  EXPECT_EQ(file.get(RECMGR_OP_GET_GREATER_OR_EQUAL, 3, between).record, r6);
  EXPECT_EQ(file.get(RECMGR_OP_GET_LESS_OR_EQUAL, 3, between).record, r2);
}

// A data buffer shorter than the record: 22, and neither buffer is written.
TEST_F(DuplicateKeyGetTest, AShortBufferAnswers22AndNothingIsWritten) {
  // Read while the first record of key 0 is current. Get Direct takes its record's position from
  // the first four bytes of the data buffer, so it is needed before the loop.
  std::uint32_t position = 0;
  ASSERT_EQ(file_.get(RECMGR_OP_GET_FIRST, 0).status, kOk);
  ASSERT_EQ(file_.get_position(position), kOk);
  const struct {
    const char* name;
    int op;
    bool needs_current;
  } cases[] = {
      {"Get Equal", RECMGR_OP_GET_EQUAL, false},
      {"Get Greater or Equal", RECMGR_OP_GET_GREATER_OR_EQUAL, false},
      {"Get Less or Equal", RECMGR_OP_GET_LESS_OR_EQUAL, false},
      {"Get First", RECMGR_OP_GET_FIRST, false},
      {"Get Last", RECMGR_OP_GET_LAST, false},
      {"Get Next", RECMGR_OP_GET_NEXT, true},
      {"Get Previous", RECMGR_OP_GET_PREVIOUS, true},
      {"Step Next", RECMGR_OP_STEP_NEXT, true},
      {"Get Direct", RECMGR_OP_GET_DIRECT, false},
      {"Get Equal with a lock", RECMGR_OP_GET_EQUAL + RECMGR_LOCK_SINGLE_NOWAIT, false},
  };
  for (const auto& c : cases) {
    // 148 is the edge, one byte less than the 149 of the record.
    for (int data_len : {0, 1, 148}) {
      SCOPED_TRACE(std::string(c.name) + ", data length " + std::to_string(data_len));
      if (c.needs_current) {
        // Set again before each length, so nothing depends on where the previous short call left
        // the position. dup10_ has a neighbour on both sides on key 0, so Next and Previous have a
        // record to meet and cannot answer end of file instead of 22.
        ASSERT_EQ(file_.get(RECMGR_OP_GET_EQUAL, 0, layout_.key_of(dup10_, 0)).status, kOk);
      }
      // The buffer really has 165 bytes whatever length the call is told, so a record written in
      // spite of the short length lands inside it and shows as a changed 0xA5.
      Bytes guard(149 + 16, '\xA5');
      // Done before the buffer is handed to the call, so the comparison afterwards expects the
      // position to be still in place.
      if (c.op == RECMGR_OP_GET_DIRECT) guard.replace(0, 4, le32(position));
      const Bytes key = layout_.key_of(dup10_, 0);
      RawCall raw{.op = c.op, .data = guard, .data_len = data_len, .key = key, .key_num = 0};
      EXPECT_EQ(file_.call(raw), kDataLength);
      EXPECT_EQ(raw.data, guard) << "data buffer written";
      EXPECT_EQ(raw.key, key) << "key buffer written";
    }
  }
  // A buffer longer than the record is fine: the data length comes back as the record length.
  Bytes larger(400, '\xA5');
  RawCall raw{.op = RECMGR_OP_GET_EQUAL,
              .data = larger,
              .data_len = 400,
              .key = layout_.key_of(dup10_, 0),
              .key_num = 0};
  ASSERT_EQ(file_.call(raw), kOk);
  EXPECT_EQ(raw.data_len, 149);
  EXPECT_EQ(raw.data.substr(0, 149), dup10_);
  // The 251 bytes after the record must keep their filler, even though the call was told it could
  // use all 400.
  EXPECT_EQ(raw.data.substr(149), Bytes(400 - 149, '\xA5')) << "written past the record";
}

}  // namespace
}  // namespace cambio::testing::recmgr
