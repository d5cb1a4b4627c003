// Create (14) and Stat (15): the definitions the record manager takes, each malformed one
// refused with its status and nothing created, Create over an existing file, into a missing
// folder, and the definition that Stat gives back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/host_path.hpp"
#include "tests/recmgr/layouts.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/recmgr/recmgr_fixture.hpp"

namespace cambio::testing::recmgr {
namespace {

namespace fs = std::filesystem;

// Stat's answer against the layout: the whole definition, the count at offset 6 and zeros
// in the unread bytes of every segment. Offsets 12 to 15 are not fixed by docs/recmgr.md.
void expect_stat(RecordFile& file, const Layout& layout, std::uint32_t records) {
  // A failed ASSERT here returns from this helper alone, so the calling test carries on with its
  // next line.
  Got got = file.stat();
  ASSERT_EQ(got.status, kOk);
  const Bytes expected = layout.stat_image(records);
  // Both lengths are settled before the bytes are compared, since substr(16) throws
  // std::out_of_range on a string shorter than 16 bytes.
  ASSERT_EQ(got.data_len, static_cast<int>(expected.size()));
  ASSERT_EQ(got.record.size(), expected.size());
  EXPECT_EQ(got.record.substr(0, 12), expected.substr(0, 12)) << "file part";
  EXPECT_EQ(got.record.substr(16), expected.substr(16)) << "key segments";
  // The count lies within the 12 bytes compared above; reading it again as a number makes a
  // failure print the two counts.
  EXPECT_EQ(read_le32(got.record, 6), records);
}

// Key k is the single byte at position k + 1, positions counting from 1, so record_length must be
// at least keys: with 24 and 24 the last key is the record's last byte.
Layout one_segment_keys(int record_length, int keys) {
  Layout layout;
  layout.record_length = record_length;
  for (int k = 0; k < keys; ++k) layout.keys.push_back({{k + 1, 1, 0}});
  return layout;
}

Layout one_key_of_segments(int record_length, int segments, int length) {
  Layout layout;
  layout.record_length = record_length;
  Key key;
  // The segments lie end to end, and each but the last carries the flag that says another follows.
  // With 64 segments of length 1 they start at 1 to 64, and the first 63 are flagged.
  for (int s = 0; s < segments; ++s)
    key.push_back({s * length + 1, length, s + 1 < segments ? RECMGR_KEY_SEGMENTED : 0});
  layout.keys.push_back(key);
  return layout;
}

// The layout serves twice: it makes the file, and it is what Stat's answer is compared with.
struct GoodCase {
  const char* name;
  Layout layout;
};

// Several cases sit exactly on a limit whose other side is in bad_cases(): 24 keys against 25, 64
// segments against 65, a key of 255 bytes against 256.
std::vector<GoodCase> good_cases() {
  std::vector<GoodCase> cases;
  cases.push_back({"operations file: five keys, 13 segments, 224 bytes", operations_layout()});
  cases.push_back({"one-key file: 461 bytes, one unique key, 32 bytes", one_key_layout()});
  Layout smallest;
  smallest.record_length = 1;
  smallest.keys = {{{1, 1, 0}}};
  cases.push_back({"record of one byte, key of one byte", smallest});
  cases.push_back({"24 keys", one_segment_keys(24, 24)});
  cases.push_back({"64 segments in one key", one_key_of_segments(64, 64, 1)});
  Layout spread = one_segment_keys(64, 8);
  // Only the lengths grow, the positions stay 1 to 8: the first key covers bytes 1 to 8, the last
  // bytes 8 to 15, and byte 8 belongs to all eight.
  for (auto& key : spread.keys) key.front().length = 8;  // overlapping keys are allowed
  cases.push_back({"8 keys over the same bytes", spread});
  Layout longest;
  longest.record_length = 300;
  // 200 + 55 = 255: the limit is on the key's segments added up. Flag 16 on the first says that
  // the second belongs to the same key.
  longest.keys = {{{1, 200, 16}, {201, 55, 0}}};
  cases.push_back({"a key of 255 bytes in two segments", longest});
  Layout widest;
  widest.record_length = 65535;
  // The first key ends at 65526 + 10 - 1 = 65535, the last byte; one position further would be
  // status 27.
  widest.keys = {{{65526, 10, 2}}, {{1, 4, 1}}};
  cases.push_back({"record of 65535 bytes, a key ending on its last byte", widest});
  Layout variable;
  variable.record_length = 100;
  variable.file_flags = 1;
  variable.keys = {{{1, 10, 0}}};
  cases.push_back({"variable-length file", variable});
  Layout backwards;
  backwards.record_length = 50;
  backwards.fill = '\xFF';
  // The first segment covers bytes 41 to 50 and the second bytes 1 to 5. Flags 19 and 3 differ
  // only in 16, the mark of a following segment, so both agree on duplicates (1) and modifiable
  // (2), as the segments of one key must.
  backwards.keys = {{{41, 10, 19}, {1, 5, 3}}};
  cases.push_back({"segments out of record order, unset bytes 0xFF", backwards});
  return cases;
}

using CreateTest = RecmgrTest;

TEST_F(CreateTest, GoodDefinitionsMakeTheFileThatStatShows) {
  int n = 0;
  for (const GoodCase& c : good_cases()) {
    SCOPED_TRACE(c.name);
    // A name of its own for each case means that every Create meets a missing file and none
    // replaces the file of the case before.
    const std::string name = "GOOD" + std::to_string(n++) + ".DAT";
    const std::string path = std::string("C:\\DATA\\") + name;
    RecordFile file(c.layout);
    ASSERT_EQ(file.create(path), kOk);
    EXPECT_TRUE(has_record_file(data_folder() / name));
    ASSERT_EQ(file.open(path), kOk);
    expect_stat(file, c.layout, 0);
    EXPECT_EQ(file.close(), kOk);
  }
  // Nothing is left under a temporary name.
  for (const std::string& entry : entries(data_folder())) {
    // Besides the data files, only names ending in -lock or -locks may be there. The size test
    // refuses an entry called just ".DAT".
    const bool known = entry.size() > 4 && (entry.ends_with(".DAT") || entry.ends_with("-lock") ||
                                            entry.ends_with("-locks"));
    EXPECT_TRUE(known) << entry;
  }
}

TEST_F(CreateTest, TheDefinitionsOfTheModuleHaveTheirLengths) {
  // 16 bytes of file part and 16 for each segment: 16 + 13 * 16 = 224, and 16 + 16 = 32 for the
  // one-key file.
  EXPECT_EQ(operations_layout().definition().size(), 224u);
  EXPECT_EQ(operations_layout().segment_count(), 13);
  EXPECT_EQ(one_key_layout().definition().size(), 32u);
}

// The definition is held as raw bytes because some cases are cut short or run on past their last
// segment.
struct BadCase {
  std::string name;
  Bytes definition;
  int status;
};

// Each case is meant to break one rule and keep the others, so that the status can come from one
// cause only. Keep it so when adding a case, for instance by making the record long enough for
// every segment.
std::vector<BadCase> bad_cases() {
  const Bytes ops = operations_layout().definition();
  std::vector<BadCase> cases;
  // 22: the data length does not match the segments described.
  cases.push_back({"one byte short", ops.substr(0, ops.size() - 1), 22});
  cases.push_back({"one byte too many", ops + " ", 22});
  // The five keys are complete after 13 segments, so these 16 bytes belong to no key: 240 bytes
  // where 224 are described.
  cases.push_back({"a segment too many", ops + definition_segment(1, 1, 0), 22});
  cases.push_back({"the last segment missing", ops.substr(0, ops.size() - 16), 22});
  cases.push_back({"only the file part", ops.substr(0, 16), 22});
  cases.push_back({"shorter than the file part", ops.substr(0, 10), 22});
  // The header announces one key, but flag 16 on its only segment promises a second one and the
  // data ends there.
  cases.push_back(
      {"the last segment says another follows",
       definition_header(20, 512, 1, 32) + definition_segment(1, 4, RECMGR_KEY_SEGMENTED), 22});
  // 26: number of keys or segments.
  cases.push_back({"no keys", definition_header(20, 512, 0, 32), 26});
  {
    // The 25 keys end at byte 25 of a 30-byte record and the length matches them, which leaves the
    // number of keys as the only thing wrong.
    Bytes definition = definition_header(30, 512, 25, 32);
    for (int k = 0; k < 25; ++k) definition += definition_segment(k + 1, 1, 0);
    cases.push_back({"25 keys", definition, 26});
  }
  {
    Bytes definition = definition_header(70, 512, 1, 32);
    for (int s = 0; s < 65; ++s)
      definition += definition_segment(s + 1, 1, s < 64 ? RECMGR_KEY_SEGMENTED : 0);
    cases.push_back({"65 segments in one key", definition, 26});
  }
  {
    // 40 + 25 = 65: neither key has too many segments by itself, so this case shows that the limit
    // of 64 counts the whole file.
    Bytes definition = definition_header(70, 512, 2, 32);
    for (int s = 0; s < 40; ++s)
      definition += definition_segment(s + 1, 1, s < 39 ? RECMGR_KEY_SEGMENTED : 0);
    for (int s = 0; s < 25; ++s)
      definition += definition_segment(s + 1, 1, s < 24 ? RECMGR_KEY_SEGMENTED : 0);
    cases.push_back({"65 segments in two keys", definition, 26});
  }
  // 27: key position.
  cases.push_back({"a segment at position 0",
                   definition_header(20, 512, 1, 32) + definition_segment(0, 4, 0), 27});
  // Positions count from 1, so the last byte is 17 + 5 - 1 = 21 in a record of 20.
  cases.push_back({"a segment ending one byte after the record",
                   definition_header(20, 512, 1, 32) + definition_segment(17, 5, 0), 27});
  cases.push_back({"a segment starting after the record",
                   definition_header(20, 512, 1, 32) + definition_segment(21, 1, 0), 27});
  // The first segment fits and the second ends at 18 + 4 - 1 = 21: every segment has to be
  // checked, not just the first of a key.
  cases.push_back({"the second segment of a key past the record",
                   definition_header(20, 512, 1, 32) + definition_segment(1, 4, 16) +
                       definition_segment(18, 4, 0),
                   27});
  cases.push_back({"a later key past the record",
                   definition_header(20, 512, 2, 32) + definition_segment(1, 4, 0) +
                       definition_segment(20, 2, 0),
                   27});
  // 28: record length 0.
  cases.push_back(
      {"record length 0", definition_header(0, 512, 1, 32) + definition_segment(1, 4, 0), 28});
  // 29: key length.
  cases.push_back({"a segment of length 0",
                   definition_header(20, 512, 1, 32) + definition_segment(1, 0, 0), 29});
  // The record is 300 bytes long so that the segment fits inside it; otherwise the position would
  // be wrong as well.
  cases.push_back({"a key of 256 bytes",
                   definition_header(300, 512, 1, 32) + definition_segment(1, 256, 0), 29});
  // Each segment is short enough alone; 200 + 56 = 256 is one more than a key may have.
  cases.push_back({"a key of 256 bytes in two segments",
                   definition_header(300, 512, 1, 32) + definition_segment(1, 200, 16) +
                       definition_segment(201, 56, 0),
                   29});
  // 45: key flags.
  for (int flag : {4, 8, 32, 64, 128, 256, 0x8000}) {
    // The refused bit is joined to 2, which is accepted by itself, so a check that looks only for
    // known bits would miss it.
    cases.push_back({"key flag " + std::to_string(flag),
                     definition_header(20, 512, 1, 32) + definition_segment(1, 4, flag | 2), 45});
  }
  // 17 is 16 + 1: the first segment allows duplicates and the second, with 0, does not. The 16 is
  // no difference that matters, as the last segment never carries it.
  cases.push_back({"segments of one key differ in duplicates",
                   definition_header(20, 512, 1, 32) + definition_segment(1, 4, 17) +
                       definition_segment(5, 4, 0),
                   45});
  cases.push_back({"segments of one key differ in modifiable",
                   definition_header(20, 512, 1, 32) + definition_segment(1, 4, 18) +
                       definition_segment(5, 4, 0),
                   45});
  cases.push_back({"the operations file with one segment's duplicates flag dropped",
                   [&] {
                     // 18 keeps 16 and 2 and lacks 1. Since 16 stays, the number of segments and
                     // the data length remain right, and the mismatch inside the key is all that
                     // is left to refuse.
                     Layout layout = operations_layout();
                     layout.keys[3][1].flags = 18;
                     return layout.definition();
                   }(),
                   45});
  return cases;
}

TEST_F(CreateTest, MalformedDefinitionsAreRefusedAndNothingIsCreated) {
  for (const BadCase& c : bad_cases()) {
    SCOPED_TRACE(c.name);
    RecordFile file;
    EXPECT_EQ(file.create("C:\\DATA\\BAD.DAT", c.definition), c.status);
    // The message is evaluated only when the check fails, so begin() is dereferenced only for a
    // listing that has an entry.
    EXPECT_TRUE(everything().empty()) << "left below the root: " << *everything().begin();
    EXPECT_EQ(file.open("C:\\DATA\\BAD.DAT"), kFileNotFound);
  }
}

TEST_F(CreateTest, AMalformedDefinitionLeavesAnExistingFileAlone) {
  const Layout layout = one_key_layout();
  RecordFile file(layout);
  ASSERT_EQ(file.create(kOneKeyPath), kOk);
  ASSERT_EQ(file.open(kOneKeyPath), kOk);
  const Bytes record = one_key_record("KEEP", "kept");
  ASSERT_EQ(file.insert(record), kOk);
  ASSERT_EQ(file.close(), kOk);

  RecordFile creator;
  // With its default key number Create replaces an existing file, so the definition must be
  // checked before the old file is touched.
  EXPECT_EQ(
      creator.create(kOneKeyPath, definition_header(20, 512, 1, 32) + definition_segment(0, 4, 0)),
      27);
  ASSERT_EQ(file.open(kOneKeyPath), kOk);
  expect_stat(file, layout, 1);
  EXPECT_EQ(file.get(RECMGR_OP_GET_FIRST, 0).record, record);
}

TEST_F(CreateTest, CreateWithKeyNumberZeroReplacesAnExistingFile) {
  RecordFile file(one_key_layout());
  ASSERT_EQ(file.create(kOneKeyPath), kOk);
  ASSERT_EQ(file.open(kOneKeyPath), kOk);
  ASSERT_EQ(file.insert(one_key_record("OLD", "old")), kOk);
  ASSERT_EQ(file.close(), kOk);

  // Another layout than the old file's makes the replacement visible in Stat: five keys in place
  // of one, and no records.
  RecordFile replaced(operations_layout());
  ASSERT_EQ(replaced.create(kOneKeyPath), kOk);
  ASSERT_EQ(replaced.open(kOneKeyPath), kOk);
  expect_stat(replaced, operations_layout(), 0);
  EXPECT_EQ(replaced.get(RECMGR_OP_GET_FIRST, 0).status, kEndOfFile);
}

TEST_F(CreateTest, CreateWithKeyNumberMinusOneKeepsAnExistingFile) {
  RecordFile file(one_key_layout());
  ASSERT_EQ(file.create(kOneKeyPath, -1), kOk) << "a missing file is created";
  ASSERT_EQ(file.open(kOneKeyPath), kOk);
  const Bytes record = one_key_record("OLD", "old");
  ASSERT_EQ(file.insert(record), kOk);
  ASSERT_EQ(file.close(), kOk);

  // The second Create brings a different definition, so the Stat below would show it if the old
  // file had been replaced in spite of the status.
  RecordFile again(operations_layout());
  EXPECT_EQ(again.create(kOneKeyPath, -1), kFileExists);
  ASSERT_EQ(file.open(kOneKeyPath), kOk);
  expect_stat(file, one_key_layout(), 1);
  EXPECT_EQ(file.get(RECMGR_OP_GET_FIRST, 0).record, record);
}

TEST_F(CreateTest, CreateOverAFileThatAHandleHasOpenAnswers85) {
  RecordFile file(one_key_layout());
  ASSERT_EQ(file.create(kOneKeyPath), kOk);
  ASSERT_EQ(file.open(kOneKeyPath), kOk);
  const Bytes record = one_key_record("OPEN", "open");
  ASSERT_EQ(file.insert(record), kOk);

  RecordFile creator(one_key_layout());
  // The other handle is in this same process, so the lock must also hold between handles of one
  // process.
  EXPECT_EQ(creator.create(kOneKeyPath), kFileLocked);
  EXPECT_EQ(creator.create(kOneKeyPath, -1), kFileExists) << "open or not, the file is there";
  expect_stat(file, one_key_layout(), 1);
  ASSERT_EQ(file.close(), kOk);
  EXPECT_EQ(creator.create(kOneKeyPath), kOk) << "closed, it can be replaced";
}

TEST_F(CreateTest, CreateMakesAMissingFolderWithItsParents) {
  const char* path = "C:\\NEW\\DEEP\\FOLDER\\F.DAT";
  RecordFile file(one_key_layout());
  // The drive letter becomes a folder below the root; it must not exist yet, or the test would not
  // show that the whole chain is made.
  ASSERT_FALSE(fs::exists(root_.path() / "C"));
  ASSERT_EQ(file.create(path), kOk);
  EXPECT_TRUE(has_record_file(root_.path() / "C/NEW/DEEP/FOLDER/F.DAT"));
  ASSERT_EQ(file.open(path), kOk);
  expect_stat(file, one_key_layout(), 0);
}

TEST_F(CreateTest, HostPathsAreCaseInsensitive) {
  RecordFile file(one_key_layout());
  ASSERT_EQ(file.create("c:\\data\\accounts.dat"), kOk);
  // The lower-case path given to Create is stored on disk in upper case, which is where the
  // upper-case Open then finds it.
  EXPECT_TRUE(has_record_file(data_folder() / "ACCOUNTS.DAT"));
  EXPECT_EQ(file.open("C:\\DATA\\ACCOUNTS.DAT"), kOk);
}

TEST_F(CreateTest, APathOutsideTheRootIsRefused) {
  RecordFile file(one_key_layout());
  // A path that climbs higher than it descends, one without a drive, and an empty one.
  for (const char* path : {"C:\\DATA\\..\\..\\..\\ESCAPE.DAT", "\\ESCAPE.DAT", ""}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(file.create(path), RECMGR_STATUS_INVALID_FILE_NAME);
    EXPECT_EQ(file.open(path), RECMGR_STATUS_INVALID_FILE_NAME);
  }
  EXPECT_TRUE(everything().empty());
}

// A file in a folder the run-time lends the process lies outside the root: it is a file of its
// own in that folder, whatever the root keeps its files in, and nothing of it is below the root.
TEST_F(CreateTest, AFileInALentFolderIsAFileOfItsOwnThere) {
  // mkdtemp writes the final name over the X's in place, so it needs a writable string, and lent
  // may be set only afterwards.
  std::string folder = (fs::temp_directory_path() / "cambio-lent-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const fs::path lent = folder;
  ASSERT_TRUE(cambio::rt::lend_host_folder("READING-T1", folder));
  RecordFile file(one_key_layout());
  ASSERT_EQ(file.create("READING-T1\\JOBS.DAT"), kOk);
  ASSERT_EQ(file.open("READING-T1\\JOBS.DAT"), kOk);
  // The first 32 bytes are the key; blanks fill the record up to its fixed length.
  const Bytes record =
      Bytes(32, 'K') + Bytes(static_cast<std::size_t>(one_key_layout().record_length) - 32, ' ');
  EXPECT_EQ(file.insert(record), kOk);
  EXPECT_EQ(file.close(), kOk);
  ASSERT_EQ(file.open("READING-T1\\JOBS.DAT", RECMGR_MODE_READ_ONLY), kOk);
  EXPECT_EQ(walk(file, 0), std::vector<Bytes>{record});
  EXPECT_EQ(file.close(), kOk);
  // The handle is closed before the folder is taken back; from here on the same path is looked up
  // below the root, where no such file exists.
  cambio::rt::take_back_host_folder("READING-T1");

  EXPECT_TRUE(fs::is_regular_file(lent / "JOBS.DAT"));
  EXPECT_TRUE(everything().empty());
  EXPECT_EQ(file.open("READING-T1\\JOBS.DAT"), kFileNotFound) << "taken back: the root's again";
  // The folder lies outside the root, so the test removes it itself.
  fs::remove_all(lent);
}

TEST_F(CreateTest, OpenOfAMissingFileAnswers12) {
  RecordFile file(one_key_layout());
  EXPECT_EQ(file.open("C:\\DATA\\MISSING.DAT"), kFileNotFound);
  // A failed Open leaves the handle without a file, and Stat on it says so.
  EXPECT_EQ(file.stat().status, kFileNotOpen);
}

TEST_F(CreateTest, OpenOfAFileThatIsNoRecordFileAnswers30) {
  fs::create_directories(data_folder());
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // Open.
  std::ofstream(data_folder() / "TEXT.DAT") << std::string(8192, 'x');
  RecordFile file(one_key_layout());
  EXPECT_EQ(file.open("C:\\DATA\\TEXT.DAT"), RECMGR_STATUS_NOT_A_RECORD_FILE);
}

TEST_F(CreateTest, AMissingReaderTableIsRebuilt) {
  RecordFile file(one_key_layout());
  ASSERT_EQ(file.create(kOneKeyPath), kOk);
  ASSERT_EQ(file.open(kOneKeyPath), kOk);
  const Bytes record = one_key_record("KEPT", "kept");
  ASSERT_EQ(file.insert(record), kOk);
  ASSERT_EQ(file.close(), kOk);
  // Removed only while no handle has the file open. The record and the insert below then show that
  // the file can be read and written without the old table.
  fs::remove(data_folder() / "ACCOUNTS.DAT-lock");
  ASSERT_EQ(file.open(kOneKeyPath), kOk);
  EXPECT_EQ(file.get(RECMGR_OP_GET_FIRST, 0).record, record);
  EXPECT_EQ(file.insert(one_key_record("NEW", "new")), kOk);
  expect_stat(file, one_key_layout(), 2);
}

TEST_F(CreateTest, StatCountsTheRecords) {
  // Both layouts use the same path: the second Create replaces the first file, which is possible
  // because the loop closes it.
  for (const Layout& layout : {operations_layout(), one_key_layout()}) {
    RecordFile file(layout);
    ASSERT_EQ(file.create(kOperationsPath), kOk);
    ASSERT_EQ(file.open(kOperationsPath), kOk);
    for (int i = 0; i < 3; ++i) {
      Operation operation;
      operation.movement = i;
      const Bytes record = layout.record_length == 149
                               ? operation_record(operation)
                               : one_key_record("K" + std::to_string(i), "stat");
      ASSERT_EQ(file.insert(record), kOk);
    }
    expect_stat(file, layout, 3);
    // Get First sets the current record, which is the one that remove() deletes.
    ASSERT_EQ(file.get(RECMGR_OP_GET_FIRST, 0).status, kOk);
    ASSERT_EQ(file.remove(), kOk);
    expect_stat(file, layout, 2);
    ASSERT_EQ(file.close(), kOk);
  }
}

TEST_F(CreateTest, StatIntoATooShortBufferAnswers22) {
  RecordFile file(operations_layout());
  ASSERT_EQ(file.create(kOperationsPath), kOk);
  ASSERT_EQ(file.open(kOperationsPath), kOk);
  // The definition needs 224 bytes and data_len offers 223, while the real buffer has 240 bytes of
  // 0xA5, so even a partial write would show in the comparison below.
  RawCall raw{.op = RECMGR_OP_STAT,
              .data = Bytes(240, '\xA5'),
              .data_len = 223,
              .key = Bytes(255, ' '),
              .key_num = 0};
  EXPECT_EQ(file.call(raw), kDataLength);
  EXPECT_EQ(raw.data, Bytes(240, '\xA5')) << "nothing written";
}

}  // namespace
}  // namespace cambio::testing::recmgr
