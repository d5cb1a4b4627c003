// Insert, Update and Delete: the key value they hand back, unique and non-modifiable keys,
// where Get Next and Get Previous go on after a Delete or after another handle's write, Get
// Position and Get Direct, Step Next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/recmgr/layouts.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/recmgr/recmgr_fixture.hpp"

namespace cambio::testing::recmgr {
namespace {

// Each test creates a file, writes through one or two RecordFile handles and compares the answers
// with walks of the file's keys. Update, Delete and Get Position work on the current record, so a
// Get, an Insert or an earlier Update has to come first; many checks then read onward to see where
// the handle stands. After a refused write the contents are compared on the keys, not just the
// status, since a partly undone write could leave an entry on one of them. Lookups in the one-key
// file use keys padded with blanks to 15 bytes.
Bytes key15(const std::string& text) {
  Bytes key = text;
  key.resize(15, ' ');
  return key;
}

// The payload is built from the key, so a test can rebuild the expected record from its key alone.
// The last byte lies outside ASCII and must come back unchanged.
Bytes account(const std::string& key) { return one_key_record(key, "record " + key + "\xC3"); }

class WriteTest : public RecmgrTest {
 protected:
  // A failed assertion here returns from this helper only; the calling test goes on.
  void open_file(RecordFile& file, const char* path) {
    ASSERT_EQ(file.create(path), kOk);
    ASSERT_EQ(file.open(path), kOk);
  }
  // Every key of the file holds exactly `records`, in some order, each with its key value.
  void expect_contents(RecordFile& file, std::vector<Bytes> records) {
    // Both lists are sorted because keys order the records differently. Repeated entries stay in
    // the list, so a record found twice or not at all on one key fails the comparison.
    std::sort(records.begin(), records.end());
    for (int key = 0; key < static_cast<int>(file.layout().keys.size()); ++key) {
      std::vector<Bytes> walked = walk(file, key);
      std::sort(walked.begin(), walked.end());
      EXPECT_EQ(walked, records) << "key " << key;
    }
    EXPECT_EQ(stat_count(file), static_cast<long long>(records.size()));
  }
};

TEST_F(WriteTest, InsertHandsBackTheValueOfItsKeyAndBecomesCurrentOnIt) {
  const Layout layout = operations_layout();
  RecordFile file(layout);
  open_file(file, kOperationsPath);
  const Bytes low = sample_operation("AAA", 1);
  const Bytes high = sample_operation("ZZZ", 9);
  ASSERT_EQ(file.insert(low), kOk);
  ASSERT_EQ(file.insert(high), kOk);
  // Each turn names another key in the insert and adds one record, so the file grows from 2
  // records to 7.
  for (int key = 0; key < 5; ++key) {
    SCOPED_TRACE("key " + std::to_string(key));
    const Bytes middle = sample_operation("MMM" + std::to_string(key), 5);
    ASSERT_EQ(file.insert(middle, key), kOk);
    EXPECT_EQ(file.key(), layout.key_of(middle, key));
    // Get Next needs no Get before it: the insert has made the record current on the named key.
    // Get Previous must then lead back to it, which shows the two are direct neighbours.
    const Got next = file.get(RECMGR_OP_GET_NEXT, key);
    ASSERT_EQ(next.status, kOk);
    ASSERT_EQ(file.get(RECMGR_OP_GET_PREVIOUS, key).record, middle);
    // Walked after the relative reads, because walk is given the same handle and could move its
    // position.
    const std::vector<Bytes> order = walk(file, key);
    const auto at = std::find(order.begin(), order.end(), middle);
    // Protects the dereference below: the record must be found and must not be the last one.
    ASSERT_TRUE(at != order.end() && at + 1 != order.end());
    EXPECT_EQ(next.record, *(at + 1));
  }
}

TEST_F(WriteTest, AnInsertThatWouldDuplicateAUniqueKeyAnswers5AndChangesNothing) {
  // Key 0 unique, keys 1 to 4 with duplicates.
  RecordFile file(operations_layout_unique_key0());
  open_file(file, kOperationsPath);
  const Bytes first = sample_operation("FIRST", 1);
  Bytes clash = sample_operation("OTHER", 1);  // the same key 0, every other key different
  // Checks the premise of the test. If the two key 0 values differed, the refusals below would say
  // nothing about uniqueness.
  ASSERT_EQ(file.layout().key_of(first, 0), file.layout().key_of(clash, 0));
  ASSERT_EQ(file.insert(first), kOk);
  EXPECT_EQ(file.insert(clash), kDuplicateKey);
  // The insert names key 3, on which the records differ, and is still refused for key 0: every
  // unique key counts, not just the named one.
  EXPECT_EQ(file.insert(clash, 3), kDuplicateKey);
  expect_contents(file, {first});

  RecordFile accounts(one_key_layout());
  open_file(accounts, kOneKeyPath);
  ASSERT_EQ(accounts.insert(account("K1")), kOk);
  EXPECT_EQ(accounts.insert(one_key_record("K1", "another payload")), kDuplicateKey);
  expect_contents(accounts, {account("K1")});
}

TEST_F(WriteTest, AClashOnALaterUniqueKeyLeavesNoTraceOnTheEarlierKeys) {
  Layout layout;  // keys 0 and 2 with duplicates, key 1 unique; all modifiable
  layout.record_length = 12;
  layout.keys = {{{1, 4, 3}}, {{5, 4, 2}}, {{9, 4, 3}}};
  RecordFile file(layout);
  open_file(file, "C:\\DATA\\PAIRS.DAT");
  ASSERT_EQ(file.insert("AAAA1111xxxx"), kOk);
  ASSERT_EQ(file.insert("CCCC2222zzzz"), kOk);
  // Key 0 would accept BBBB; the clash is 1111 on key 1. An entry made on key 0 before the clash
  // was found would show up below.
  EXPECT_EQ(file.insert("BBBB1111yyyy"), kDuplicateKey);
  ASSERT_EQ(file.get(RECMGR_OP_GET_EQUAL, 0, "CCCC").status, kOk);
  // Changes all three keys and clashes on the middle one. The lookups of DDDD on key 0 and wwww on
  // key 2 then search on both sides of the key that refused.
  EXPECT_EQ(file.update("DDDD1111wwww"), kDuplicateKey);
  expect_contents(file, {"AAAA1111xxxx", "CCCC2222zzzz"});
  EXPECT_EQ(file.get(RECMGR_OP_GET_EQUAL, 0, "BBBB").status, kKeyNotFound);
  EXPECT_EQ(file.get(RECMGR_OP_GET_EQUAL, 0, "DDDD").status, kKeyNotFound);
  EXPECT_EQ(file.get(RECMGR_OP_GET_EQUAL, 2, "wwww").status, kKeyNotFound);
}

TEST_F(WriteTest, AnUpdateThatWouldDuplicateAUniqueKeyAnswers5AndChangesNothing) {
  RecordFile file(operations_layout_unique_key0());
  open_file(file, kOperationsPath);
  const Bytes first = sample_operation("FIRST", 1);
  const Bytes second = sample_operation("SECOND", 2);
  ASSERT_EQ(file.insert(first), kOk);
  ASSERT_EQ(file.insert(second), kOk);
  // Reached and updated through key 1, while the clash lies on key 0.
  ASSERT_EQ(file.get(RECMGR_OP_GET_EQUAL, 1, file.layout().key_of(second, 1)).record, second);
  Bytes changed = sample_operation("CHANGED", 1);  // first's key 0
  EXPECT_EQ(file.update(changed, 1), kDuplicateKey);
  expect_contents(file, {first, second});

  RecordFile accounts(one_key_layout());
  open_file(accounts, kOneKeyPath);
  ASSERT_EQ(accounts.insert(account("K1")), kOk);
  ASSERT_EQ(accounts.insert(account("K2")), kOk);
  ASSERT_EQ(accounts.get(RECMGR_OP_GET_EQUAL, 0, key15("K2")).status, kOk);
  EXPECT_EQ(accounts.update(account("K1")), kDuplicateKey);
  expect_contents(accounts, {account("K1"), account("K2")});
  // Updating a record with its own unique key unchanged is no duplicate.
  ASSERT_EQ(accounts.get(RECMGR_OP_GET_EQUAL, 0, key15("K2")).status, kOk);
  EXPECT_EQ(accounts.update(one_key_record("K2", "new payload")), kOk);
  expect_contents(accounts, {account("K1"), one_key_record("K2", "new payload")});
}

TEST_F(WriteTest, AnUpdateThatChangesAKeyThatIsNotModifiableAnswers10) {
  // Key 0: bytes 1-10, unique, not modifiable. Key 1: bytes 11-15 and 21-25, duplicates, not
  // modifiable. Key 2: bytes 31-40, modifiable.
  Layout layout;
  layout.record_length = 40;
  layout.keys = {{{1, 10, 0}}, {{11, 5, 17}, {21, 5, 1}}, {{31, 10, 2}}};
  RecordFile file(layout);
  open_file(file, "C:\\DATA\\FIXED.DAT");
  const Bytes base = "KEY0-ABCDEsegA-free-segB-freeKEY2-VWXYZ";
  // The text has 39 bytes and the added character brings it to the record length of 40. A shift in
  // it would put other bytes into the keys.
  ASSERT_EQ(base.size(), 39u);
  const Bytes record = base + "!";
  ASSERT_EQ(file.insert(record), kOk);

  // Offsets count from 0 and key positions from 1: offset 9 is byte 10, the last of key 0. The
  // list takes the first and last byte of each key segment and of each gap, so 14 is refused as
  // byte 15, the end of a segment, and 15 is accepted as byte 16.
  const struct {
    std::size_t offset;
    int status;
  } cases[] = {{0, 10}, {9, 10}, {10, 10}, {14, 10}, {20, 10}, {24, 10},
               {15, 0}, {19, 0}, {25, 0},  {29, 0},  {30, 0},  {39, 0}};
  Bytes current = record;
  for (const auto& c : cases) {
    SCOPED_TRACE("byte " + std::to_string(c.offset));
    // Makes the record current again for each case. Key 0 of current stays the same throughout,
    // since changes to it are refused.
    ASSERT_EQ(file.get(RECMGR_OP_GET_EQUAL, 0, layout.key_of(current, 0)).record, current);
    Bytes changed = current;
    // The exclusive or flips two bits, so the byte differs from its old value whatever that was;
    // an unchanged byte would not test the rule.
    changed[c.offset] = static_cast<char>(changed[c.offset] ^ 0x41);
    EXPECT_EQ(file.update(changed), c.status);
    // Accepted changes add up from case to case, and a refused one must leave the last accepted
    // record on all three keys.
    if (c.status == kOk) current = changed;
    EXPECT_EQ(walk(file, 0), std::vector<Bytes>{current});
    EXPECT_EQ(walk(file, 1), std::vector<Bytes>{current});
    EXPECT_EQ(walk(file, 2), std::vector<Bytes>{current});
  }
}

TEST_F(WriteTest, UpdateReplacesTheRecordAndStaysCurrentOnItsNewKeyValue) {
  const Layout layout = operations_layout();
  RecordFile file(layout);
  open_file(file, kOperationsPath);
  const Bytes r1 = sample_operation("D1", 1);
  const Bytes r2 = sample_operation("D2", 2);
  const Bytes r3 = sample_operation("D3", 3);
  for (const Bytes& record : {r1, r2, r3}) ASSERT_EQ(file.insert(record), kOk);
  ASSERT_EQ(file.get(RECMGR_OP_GET_EQUAL, 3, layout.key_of(r2, 3)).record, r2);
  // Keeps the document number and movement of r2. Its old key 0 value still finds the record
  // below, while on key 3 the new record stands behind r3.
  Operation moved;
  moved.document_number = "D2";
  moved.movement = 2;
  moved.customer_name = "ZZ MOVED PAST THE LAST";
  moved.transaction = 102;
  moved.foreign_cents = 77;
  const Bytes r2b = operation_record(moved);
  ASSERT_EQ(file.update(r2b, 3), kOk);
  EXPECT_EQ(file.key(), layout.key_of(r2b, 3));
  EXPECT_EQ(file.get(RECMGR_OP_GET_NEXT, 3).status, kEndOfFile) << "current at its new place";
  EXPECT_EQ(walk(file, 3), (std::vector<Bytes>{r1, r3, r2b}));
  EXPECT_EQ(file.get(RECMGR_OP_GET_EQUAL, 0, layout.key_of(r2, 0)).record, r2b);
  EXPECT_EQ(stat_count(file), 3);
}

// The key buffer of an Update is as long as the key its key number names, whichever key made
// the record current: the record manager writes that key's value into it, nothing longer.
TEST_F(WriteTest, UpdateWritesTheKeyOfItsKeyNumberIntoTheKeyBuffer) {
  Layout layout;
  layout.record_length = 24;
  // Key 0 has 4 bytes and key 1 has 16, so writing the value of key 1 where key 0 was named would
  // overrun a 4-byte buffer.
  layout.keys = {{{1, 4, 2}}, {{5, 16, 3}}};
  RecordFile file(layout);
  open_file(file, "C:\\DATA\\TWOKEYS.DAT");
  const Bytes first =
      "AAAA"
      "long key value 1"
      "tail";
  const Bytes second =
      "BBBB"
      "long key value 2"
      "tail";
  ASSERT_EQ(file.insert(first), kOk);
  ASSERT_EQ(file.insert(second), kOk);
  ASSERT_EQ(file.get(RECMGR_OP_GET_EQUAL, 1, layout.key_of(first, 1)).status, kOk);
  // Differs from the first record only in the last 4 of its 24 bytes. They belong to no key, so
  // the record keeps its place on both.
  const Bytes changed =
      "AAAA"
      "long key value 1"
      "TAIL";
  ASSERT_EQ(file.update(changed, 0), kOk);
  EXPECT_EQ(file.key(), "AAAA");
  const Got next = file.get(RECMGR_OP_GET_NEXT, 1);
  EXPECT_EQ(next.record, second) << "still current on the key that reached it";
}

TEST_F(WriteTest, GetNextAndPreviousGoOnFromWhereADeletedRecordStood) {
  RecordFile file(one_key_layout());
  open_file(file, kOneKeyPath);
  for (const char* key : {"B", "D", "F", "H"}) ASSERT_EQ(file.insert(account(key)), kOk);

  // With D gone there is no current record, so Update, Delete and Get Position are refused, but
  // the place between B and F is kept and Get Next gives F. The refused calls in between must not
  // lose that place.
  ASSERT_EQ(file.get(RECMGR_OP_GET_EQUAL, 0, key15("D")).status, kOk);
  ASSERT_EQ(file.remove(), kOk);
  EXPECT_EQ(file.update(account("D")), kInvalidPositioning);
  EXPECT_EQ(file.remove(), kInvalidPositioning);
  std::uint32_t position = 0;
  EXPECT_EQ(file.get_position(position), kInvalidPositioning);
  EXPECT_EQ(file.get(RECMGR_OP_GET_NEXT, 0).record, account("F"));

  // D is already gone, so from the place of F the record before is B, not D.
  ASSERT_EQ(file.get(RECMGR_OP_GET_EQUAL, 0, key15("F")).status, kOk);
  ASSERT_EQ(file.remove(), kOk);
  EXPECT_EQ(file.get(RECMGR_OP_GET_PREVIOUS, 0).record, account("B"));

  // H is the last record; after its delete nothing follows, and B is the only one left.
  ASSERT_EQ(file.get(RECMGR_OP_GET_LAST, 0).status, kOk);
  ASSERT_EQ(file.remove(), kOk);
  EXPECT_EQ(file.get(RECMGR_OP_GET_NEXT, 0).status, kEndOfFile);
  expect_contents(file, {account("B")});
}

TEST_F(WriteTest, DeletingADuplicateKeepsTheOthersInOrder) {
  const Layout layout = operations_layout();
  RecordFile file(layout);
  open_file(file, kOperationsPath);
  // The three share one value on key 1 and are inserted with the numbers 30, 10, 20, so insertion
  // order differs from the order of the numbers. Key 1 must return them as d1, d2, d3.
  const Bytes d1 = sample_operation("DUP", 30);
  const Bytes d2 = sample_operation("DUP", 10);
  const Bytes d3 = sample_operation("DUP", 20);
  for (const Bytes& record : {d1, d2, d3}) ASSERT_EQ(file.insert(record), kOk);
  const Bytes key = layout.key_of(d1, 1);
  ASSERT_EQ(file.get(RECMGR_OP_GET_EQUAL, 1, key).record, d1);
  ASSERT_EQ(file.get(RECMGR_OP_GET_NEXT, 1).record, d2);
  ASSERT_EQ(file.remove(1), kOk);
  // From the place of the deleted d2, Next gives d3 and Previous then gives d1: the remaining
  // duplicates are linked in both directions.
  EXPECT_EQ(file.get(RECMGR_OP_GET_NEXT, 1).record, d3);
  EXPECT_EQ(file.get(RECMGR_OP_GET_PREVIOUS, 1).record, d1);
  EXPECT_EQ(file.get(RECMGR_OP_GET_EQUAL, 1, key).record, d1);
  ASSERT_EQ(file.remove(1), kOk);
  // Get Equal gives the first of the duplicates, which is d3 once d1 is gone too.
  EXPECT_EQ(file.get(RECMGR_OP_GET_EQUAL, 1, key).record, d3);
  expect_contents(file, {d3});
}

TEST_F(WriteTest, GetNextSeesWhatAnotherHandleWroteInBetween) {
  RecordFile reader(one_key_layout());
  open_file(reader, kOneKeyPath);
  RecordFile writer(one_key_layout());
  ASSERT_EQ(writer.open(kOneKeyPath), kOk);
  for (const char* key : {"B", "D", "F"}) ASSERT_EQ(writer.insert(account(key)), kOk);

  ASSERT_EQ(reader.get(RECMGR_OP_GET_FIRST, 0).record, account("B"));
  // C sorts between B, where the reader stands, and D, which would otherwise be its next record.
  ASSERT_EQ(writer.insert(account("C")), kOk);
  EXPECT_EQ(reader.get(RECMGR_OP_GET_NEXT, 0).record, account("C")) << "an insert is seen";
  ASSERT_EQ(writer.get(RECMGR_OP_GET_EQUAL, 0, key15("D")).status, kOk);
  ASSERT_EQ(writer.remove(), kOk);
  EXPECT_EQ(reader.get(RECMGR_OP_GET_NEXT, 0).record, account("F")) << "a delete is skipped";
  ASSERT_EQ(writer.get(RECMGR_OP_GET_EQUAL, 0, key15("F")).status, kOk);
  ASSERT_EQ(writer.remove(), kOk);
  EXPECT_EQ(reader.get(RECMGR_OP_GET_NEXT, 0).status, kEndOfFile)
      << "the reader's own record deleted under it";
  // D and F are deleted, so C is now the last record and B the one before it.
  ASSERT_EQ(reader.get(RECMGR_OP_GET_LAST, 0).record, account("C"));
  ASSERT_EQ(writer.get(RECMGR_OP_GET_EQUAL, 0, key15("B")).status, kOk);
  // The key stays B, so the record keeps its place and only its payload tells the reader's answer
  // from the old one.
  ASSERT_EQ(writer.update(one_key_record("B", "changed by the writer")), kOk);
  EXPECT_EQ(reader.get(RECMGR_OP_GET_PREVIOUS, 0).record,
            one_key_record("B", "changed by the writer"))
      << "an update is seen";
}

TEST_F(WriteTest, GetDirectReturnsToThePositionThatGetPositionGave) {
  const Layout layout = operations_layout();
  RecordFile file(layout);
  open_file(file, kOperationsPath);
  const std::vector<Bytes> records = {sample_operation("P3", 3), sample_operation("P1", 1),
                                      sample_operation("P4", 4), sample_operation("P2", 2)};
  for (const Bytes& record : records) ASSERT_EQ(file.insert(record), kOk);

  std::vector<std::uint32_t> positions;
  // Fills positions in step with records, so positions[i] belongs to records[i] in the loops
  // below.
  for (const Bytes& record : records) {
    ASSERT_EQ(file.get(RECMGR_OP_GET_EQUAL, 0, layout.key_of(record, 0)).record, record);
    std::uint32_t position = 0;
    ASSERT_EQ(file.get_position(position), kOk);
    positions.push_back(position);
  }
  // Four records must give four different positions.
  EXPECT_EQ(std::set<std::uint32_t>(positions.begin(), positions.end()).size(), 4u);

  // The positions were taken while reading on key 0 but must serve with every key: the record is
  // the same, and the key number decides which key value comes back and in which order Get Next
  // goes on.
  for (int key = 0; key < 5; ++key) {
    const std::vector<Bytes> order = walk(file, key);
    for (std::size_t i = 0; i < records.size(); ++i) {
      SCOPED_TRACE("key " + std::to_string(key) + ", record " + std::to_string(i));
      const Got got = file.get_direct(positions[i], key);
      ASSERT_EQ(got.status, kOk);
      EXPECT_EQ(got.record, records[i]);
      EXPECT_EQ(got.key, layout.key_of(records[i], key));
      EXPECT_EQ(got.data_len, 149);
      std::uint32_t again = 0;
      ASSERT_EQ(file.get_position(again), kOk);
      EXPECT_EQ(again, positions[i]);
      // Current on that key: Get Next goes on in the key's order.
      const auto at = std::find(order.begin(), order.end(), records[i]) - order.begin();
      const Got next = file.get(RECMGR_OP_GET_NEXT, key);
      // The last record of the key's order has no successor, so end of file is expected there
      // instead of a record.
      if (static_cast<std::size_t>(at) + 1 < order.size()) {
        EXPECT_EQ(next.record, order[static_cast<std::size_t>(at) + 1]);
      } else {
        EXPECT_EQ(next.status, kEndOfFile);
      }
    }
  }

  ASSERT_EQ(file.get_direct(positions[2], 0).status, kOk);
  ASSERT_EQ(file.remove(), kOk);
  // The position of a deleted record gets the same answer as a very high number in a file of a few
  // records.
  for (std::uint32_t missing : {positions[2], 0xFFFFFF00u}) {
    SCOPED_TRACE("position " + std::to_string(missing));
    EXPECT_EQ(file.get_direct(missing, 0).status, RECMGR_STATUS_INVALID_RECORD_ADDRESS);
  }
}

TEST_F(WriteTest, StepNextWalksInInsertionOrderOnNoKey) {
  const Layout layout = operations_layout();
  RecordFile file(layout);
  open_file(file, kOperationsPath);
  // Inserted with the numbers 5, 1, 4, 2, 3, so a walk by ascending number could not pass for
  // insertion order.
  const std::vector<Bytes> records = {sample_operation("S5", 5), sample_operation("S1", 1),
                                      sample_operation("S4", 4), sample_operation("S2", 2),
                                      sample_operation("S3", 3)};
  for (const Bytes& record : records) ASSERT_EQ(file.insert(record), kOk);

  // Get Equal makes the first inserted record current and Step Next goes on from there. The limit
  // of 10 stops a walk that never reaches the end; its status is then still kOk and the end of
  // file check fails.
  auto step_from_first = [&] {
    std::vector<Bytes> seen;
    Got got = file.get(RECMGR_OP_GET_EQUAL, 0, layout.key_of(records[0], 0));
    while (got.status == kOk && seen.size() < 10) {
      seen.push_back(got.record);
      got = file.step_next();
      if (got.status == kOk) {
        EXPECT_EQ(got.data_len, 149);
      }
    }
    EXPECT_EQ(got.status, kEndOfFile);
    return seen;
  };
  EXPECT_EQ(step_from_first(), records);

  // Deletes S4 from the middle, so stepping must go from S1 straight to S2.
  ASSERT_EQ(file.get(RECMGR_OP_GET_EQUAL, 0, layout.key_of(records[2], 0)).status, kOk);
  ASSERT_EQ(file.remove(), kOk);
  EXPECT_EQ(step_from_first(),
            (std::vector<Bytes>{records[0], records[1], records[3], records[4]}));
}

TEST_F(WriteTest, AWrongDataLengthOnInsertOrUpdateAnswers22AndChangesNothing) {
  RecordFile file(operations_layout());
  open_file(file, kOperationsPath);
  const Bytes record = sample_operation("LEN", 1);
  ASSERT_EQ(file.insert(record), kOk);
  // Records here have 149 bytes: the lengths include one byte too few and one too many.
  for (int data_len : {0, 1, 148, 150}) {
    for (int op : {RECMGR_OP_INSERT, RECMGR_OP_UPDATE}) {
      SCOPED_TRACE("op " + std::to_string(op) + ", data length " + std::to_string(data_len));
      // Update needs a current record; without this Get its refusal could come from missing
      // positioning instead of the length.
      ASSERT_EQ(file.get(RECMGR_OP_GET_FIRST, 0).status, kOk);
      // 149 bytes and one more make 150, so the buffer is as long as the largest length claimed.
      Bytes data = sample_operation("NEW", 2) + "X";
      RawCall raw{
          .op = op, .data = data, .data_len = data_len, .key = Bytes(21, ' '), .key_num = 0};
      EXPECT_EQ(file.call(raw), kDataLength);
      EXPECT_EQ(walk(file, 0), std::vector<Bytes>{record});
    }
  }
}

TEST_F(WriteTest, AVariableLengthFileTakesRecordsLongerThanItsLength) {
  Layout layout;
  layout.record_length = 20;
  // With this flag the record length is a minimum: 20 bytes are accepted, 19 are refused, and
  // longer records are stored whole.
  layout.file_flags = 1;
  layout.keys = {{{1, 6, 0}}};
  RecordFile file(layout);
  open_file(file, "C:\\DATA\\VARIABLE.DAT");
  const Bytes shortest = "KEY001" + Bytes(14, 'a');
  // 6 + 94 + 1 gives 101 bytes, the length Get Equal must report below.
  const Bytes longer = "KEY002" + Bytes(94, 'b') + "\xFF";
  ASSERT_EQ(file.insert(shortest), kOk);
  ASSERT_EQ(file.insert(longer), kOk);
  EXPECT_EQ(file.insert("KEY003" + Bytes(13, 'c')), kDataLength) << "shorter than the length";

  // Takes the real buffer size apart from the length told to the record manager. The fill byte
  // shows which part of the buffer a call left untouched.
  auto get_equal = [&](const Bytes& key, std::size_t buffer, int data_len) {
    RawCall raw{.op = RECMGR_OP_GET_EQUAL,
                .data = Bytes(buffer, '\xA5'),
                .data_len = data_len,
                .key = key,
                .key_num = 0};
    file.call(raw);
    return raw;
  };
  RawCall got = get_equal("KEY002", 200, 200);
  ASSERT_EQ(got.status, kOk);
  EXPECT_EQ(got.data_len, 101);
  // The record takes 101 of the 200 bytes, and the other 99 must keep the fill byte.
  EXPECT_EQ(got.data, longer + Bytes(99, '\xA5'));
  got = get_equal("KEY001", 200, 200);
  ASSERT_EQ(got.status, kOk);
  EXPECT_EQ(got.data_len, 20);
  EXPECT_EQ(got.data, shortest + Bytes(180, '\xA5'));
  // A buffer longer than the record length but shorter than this record.
  got = get_equal("KEY002", 120, 100);
  EXPECT_EQ(got.status, kDataLength);
  EXPECT_EQ(got.data, Bytes(120, '\xA5'));

  // Makes the record current for the update, as the last Get failed.
  ASSERT_EQ(get_equal("KEY002", 200, 200).status, kOk);
  // Grows the record from 101 to 306 bytes under the same key, which has to stay because this key
  // is not modifiable.
  const Bytes longest = "KEY002" + Bytes(300, 'z');
  ASSERT_EQ(file.update(longest), kOk);
  got = get_equal("KEY002", 400, 400);
  ASSERT_EQ(got.status, kOk);
  EXPECT_EQ(got.data.substr(0, static_cast<std::size_t>(got.data_len)), longest);
  EXPECT_EQ(stat_count(file), 2);
}

}  // namespace
}  // namespace cambio::testing::recmgr
