// The access modules against the real record manager in a temporary root, with the host's
// routines scripted: what they ask the host and the record manager, what reaches the file, and
// what comes back in the caller's fields.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "module/access/access_modules.hpp"
#include "module/frame/usage_trace.hpp"
#include "records/common_area.hpp"
#include "records/exchange_amounts.hpp"
#include "runtime/host_path.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/field_images.hpp"
#include "tests/support/host_double.hpp"
#include "tests/support/host_file_presence.hpp"
#include "tests/support/temp_root.hpp"

namespace {

using cambio::testing::binary16;
using cambio::testing::u16;

namespace ca = cambio::records::common_area;
namespace ea = cambio::records::exchange_amounts;
namespace trace = cambio::fx::usage_trace;
using cambio::testing::Arguments;

using Entry = int (*)(void*, void*, void*, void*, void*, void*);

// A text longer than the width is cut, a shorter one filled: "C:\DATA\ZUVOA01.DAT" has 19
// characters, so width 21 adds two blanks.
std::string padded(std::string text, std::size_t width, char fill = ' ') {
  text.resize(width, fill);
  return text;
}

// What Stat shows for a file with these keys: (position, length, flags) per segment.
std::string stat_image(std::uint16_t record_length, std::uint16_t page_size, int keys,
                       std::uint32_t records, const std::vector<std::array<int, 3>>& segments) {
  // The header takes 16 bytes: six 16-bit values and four zero bytes. The record count is split
  // with its low word first, so one record gives the words 1 and 0.
  std::string out = u16(record_length) + u16(page_size) + u16(static_cast<std::uint16_t>(keys)) +
                    u16(static_cast<std::uint16_t>(records & 0xFFFF)) +
                    u16(static_cast<std::uint16_t>(records >> 16)) + u16(32) + std::string(4, '\0');
  for (const auto& s : segments) {
    // Each segment also takes 16 bytes, three 16-bit values and ten zeros, so segment i starts at
    // 16 + 16 * i. DirectHandle::stat() relies on the same arithmetic.
    out += u16(static_cast<std::uint16_t>(s[0])) + u16(static_cast<std::uint16_t>(s[1])) +
           u16(static_cast<std::uint16_t>(s[2])) + std::string(10, '\0');
  }
  return out;
}

// A handle of the test's own on a record file, straight to the record manager.
class DirectHandle {
 public:
  // An Open passes the path in the key buffer, blank-padded to 44 bytes, and the open mode in
  // place of the key number. No data buffer is needed.
  int open(const std::string& host_path, std::int16_t mode = RECMGR_MODE_NORMAL) {
    path_ = padded(host_path, 44);
    return call(RECMGR_OP_OPEN, nullptr, 0, path_.data(), mode);
  }
  // The length and key number are copies, so whatever the record manager writes back to them is
  // lost to the caller. A null data or key pointer is replaced by a one-byte buffer, which suits
  // just those operations that leave that buffer alone. These calls go round the host double and
  // do not show among its events.
  int call(int operation, char* data, std::int16_t length, char* key, std::int16_t key_number) {
    std::int16_t op = static_cast<std::int16_t>(operation), status = -1;
    std::int16_t arg = 0;
    char none[1] = {0};
    return RECMGR(&op, &status, block_.data(), data ? data : none, &length, key ? key : none,
                  &key_number, &arg, &arg);
  }
  // The file's specification as Stat shows it, cut after its last key segment.
  std::string stat() {
    std::string image(1024, '\0');
    char key[64] = {};
    call(RECMGR_OP_STAT, image.data(), static_cast<std::int16_t>(image.size()), key, 0);
    // Byte 4 holds the low byte of the key count. Keys can have several segments, so the number of
    // segments has to be found by walking them.
    int keys = static_cast<unsigned char>(image[4]);
    std::size_t segments = 0;
    while (keys > 0 && segments < 64) {
      // A segment without the segmented flag ends its key, and only then does the count go down.
      // For the operations file, five keys take 13 segments: those with flags 19 continue into the
      // next segment, the five with flags 3 end a key.
      if ((static_cast<unsigned char>(image[16 + 16 * segments + 4]) & RECMGR_KEY_SEGMENTED) == 0) {
        --keys;
      }
      ++segments;
    }
    // Cutting the image makes it comparable with stat_image() as a whole string: 13 segments leave
    // 16 + 208 = 224 bytes.
    image.resize(16 + 16 * segments);
    return image;
  }
  // The Close is issued even when the Open failed or was never made, and its status is dropped. A
  // handle local to a test closes before the fixture's temporary root is destroyed.
  ~DirectHandle() { call(RECMGR_OP_CLOSE, nullptr, 0, nullptr, 0); }

 private:
  // The same block goes into each call of this handle and carries the open file and its position
  // from one operation to the next. Two handles therefore have independent positions.
  std::array<char, RECMGR_POSITION_BLOCK_SIZE> block_{};
  std::string path_;
};

// An operations record with its key fields set and spaces elsewhere.
std::string operation_record(const std::string& branch, const std::string& date,
                             const std::string& currency, const std::string& type,
                             const std::string& movement, const std::string& transaction,
                             const std::string& customer = "CLIENTE") {
  // The copies below take fixed widths whatever the argument holds, so the first six arguments
  // must have at least 4, 8, 3, 2, 4 and 6 characters. Branch, date, currency, type and movement
  // make up the 21 bytes of key 0, for example "000120261222840010001".
  std::string record(ea::kLength, ' ');
  std::memcpy(record.data() + ea::operation_branch.offset, branch.data(), 4);
  std::memcpy(record.data() + ea::operation_date.offset, date.data(), 8);
  std::memcpy(record.data() + ea::currency_code.offset, currency.data(), 3);
  std::memcpy(record.data() + ea::operation_type.offset, type.data(), 2);
  std::memcpy(record.data() + ea::movement_number.offset, movement.data(), 4);
  std::memcpy(record.data() + ea::transaction_number.offset, transaction.data(), 6);
  // The name is copied at its own length, without a limit, so it must fit its 30-byte field or it
  // would run into the fields behind it.
  std::memcpy(record.data() + ea::customer_name.offset, customer.data(), customer.size());
  return record;
}

// What the caller's fields hold after a call. The widths are those of the values passed in: 5
// characters for the operation, 7 for the status, 4 for the key number and 3 for the open mode.
struct Fields {
  std::string operation, status, key_number, open_mode;
};

// Puts the host double between the access modules and the routines they call. Most routines are
// mere recorders; the record manager and RT_TOUPPER are passed on to the real ones, so the tests
// check real files as well as the sequence of calls. The table that KEPLA02 answers from is kept
// in entries_, which a test can change through locate() before the first call of a module.
class AccessModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock stays fixed until TearDown clears it.
    rt_set_clock("2026122210000000");
    // The list after a name says how many bytes of each argument a recorded call keeps, in
    // argument order; 0 keeps none of it.
    host_.fake("Keplr974", {0, trace::kLength});
    host_.fake("Tobra04", {0, 5, trace::kLength, trace::kExtensionLength, 7, 4, 3});
    host_.fake("KEPLR31", {0, 8, 2, 2});
    host_.fake("RT_TOUPPER", {8, 2}, [](const Arguments& a) { return RT_TOUPPER(a[0], a[1]); });
    host_.fake("Keplr995", {0, 8, 44, 44});
    host_.fake("KEPLR01", {0, 8, 44, 2, 2, 2});
    host_.fake("QUITA", {0, 4096, 4});
    host_.fake("EXIST", {44, 2}, [](const Arguments& a) {
      a.set(1, cambio::testing::exist_answer(a.bytes(0)));
      return 0;
    });
    host_.fake("KEPLA02", {0, 5, 174, 7, 4, 3}, [this](const Arguments& a) {
      // The routine name is looked up with its trailing blank, eight bytes in all, so the keys of
      // entries_ must be written like "ZUVOA04 ".
      const auto found = entries_.find(std::string(a.bytes(2).substr(0, 8)));
      if (found == entries_.end()) {
        // An unknown routine gets status 4 and its entry area is left as it came.
        a.set(3, "0000004");
      } else {
        // The entry is read at call time, so a locate() made after SetUp counts from the next
        // lookup on.
        a.set(2, found->second);
        a.set(3, "0000000");
      }
      return 0;
    });
    // The record manager itself, watched on the way: operation, status, data length, the first
    // 21 bytes of the key buffer and the key number of every call.
    host_.fake("RECMGR", {2, 2, 0, 0, 2, 21, 2, 0, 0}, [](const Arguments& a) {
      // The real routine is called directly here, not through the double, so forwarding does not
      // record the call twice or loop.
      return RECMGR(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    });
    // A cancel of the creator becomes an event of its own, which the first test looks for among
    // the calls.
    host_.watch_cancel("ZUVOR01");
    locate("ZUVOA01 ", "C:\\DATA\\ZUVOA01.DAT", "0461", "1024");
    locate("ZUVOA02 ", "C:\\DATA\\ZUVOA02.DAT", "0149", "4096");
    locate("ZUVOA04 ", "C:\\DATA\\ZUVOA04.DAT", "0267", "1024");
    locate("ZUVOA07 ", "C:\\DATA\\ZUVOA07.DAT", "0267", "2048");
  }
  void TearDown() override { rt_clear_clock(); }

  // Builds a table entry of 8 + 44 + 44 + 70 + 4 + 4 = 174 bytes, the width KEPLA02's fake
  // declares for that argument. Length and page are four-digit texts. A second call for the same
  // routine replaces its entry.
  void locate(const std::string& routine, const std::string& location, const std::string& length,
              const std::string& page) {
    entries_[routine] =
        routine + padded(location, 44) + padded("", 44) + std::string(70, ' ') + length + page;
  }

  // Calls a module that takes six arguments. The record is passed by reference and changed in
  // place, so it must be as long as the module's record: 461 bytes for ZUVOA01, 267 for the others
  // used here. The default status 9999999 lets a test see that a call left the status alone.
  Fields access(Entry entry, const std::string& operation, std::string& record,
                const std::string& key_number = "0000", const std::string& open_mode = "000",
                const std::string& status = "9999999") {
    Fields f{operation, status, key_number, open_mode};
    entry(common_.data(), f.operation.data(), record.data(), f.status.data(), f.key_number.data(),
          f.open_mode.data());
    return f;
  }

  // The operations module takes two key buffers more than the others. They are copies, cut or
  // blank-filled to their full widths, so what the module writes into them is not given back to
  // the test.
  Fields operations(const std::string& operation, std::string& record,
                    const std::string& key_number = "0000", std::string key_2 = "",
                    std::string key_4 = "", const std::string& open_mode = "000") {
    Fields f{operation, "9999999", key_number, open_mode};
    key_2 = padded(key_2, ea::kKey2Length);
    key_4 = padded(key_4, ea::kKey4Length);
    ZUVOA02(common_.data(), f.operation.data(), record.data(), key_2.data(), key_4.data(),
            f.status.data(), f.key_number.data(), f.open_mode.data());
    return f;
  }

  // The record-manager operations issued since the events were last cleared.
  std::vector<int> record_manager_operations() const {
    // The creator's operations are in this list too, because it reaches the record manager through
    // the same double. Operations of a DirectHandle are not.
    std::vector<int> ops;
    for (const auto& call : host_.calls("RECMGR")) ops.push_back(binary16(call.arguments[0]));
    return ops;
  }

  // Host paths lie below the root with the drive letter as a directory: C:\DATA\X is found at
  // C/DATA/X.
  std::string file(const std::string& relative) const { return (root_.path() / relative).string(); }

  // Declared before the host double and so destroyed after it.
  cambio::testing::TempRoot root_;
  cambio::testing::CommonAreaBuffer common_;
  cambio::testing::HostDouble host_;
  std::map<std::string, std::string> entries_;
};

// The key is the first seven bytes, such as "0001840", and the fill takes the other 260. A blank
// fill makes a read buffer that holds the key alone, so that other contents after a read must come
// from the file.
std::string configuration_record(const std::string& key, char fill) {
  return padded(key, 267, fill);
}

TEST_F(AccessModuleTest, FirstCallLooksUpCreatesAndOpensLaterCallsGoStraightToTheFile) {
  // The first 15 bytes are the key of this file.
  std::string record = padded("000000000000001", 461, 'A');
  const Fields inserted = access(ZUVOA01, "00002", record);
  EXPECT_EQ(inserted.status, "0000000");
  EXPECT_EQ(host_.call_count("KEPLA02"), 1u);
  EXPECT_EQ(host_.call_count("EXIST"), 1u);
  // The creator issues the Create; the module then opens the new file and inserts. An Open before
  // the Create would find no file.
  EXPECT_EQ(record_manager_operations(),
            (std::vector<int>{RECMGR_OP_CREATE, RECMGR_OP_OPEN, RECMGR_OP_INSERT}));
  const auto create = host_.calls("RECMGR")[0];
  // For a Create the key buffer carries the path. The double keeps 21 bytes of it, hence the 19
  // characters and two blanks.
  EXPECT_EQ(create.arguments[5], padded("C:\\DATA\\ZUVOA01.DAT", 21));
  // The usage trace comes last, after the file operation.
  EXPECT_EQ(host_.events().back().name, "Tobra04");
  bool cancelled = false;
  for (const auto& event : host_.events())
    cancelled = cancelled || (event.cancel && event.name == "ZUVOR01");
  EXPECT_TRUE(cancelled) << "the creator is cancelled after it made the file";

  // Clearing the events resets the counts but not the module, which keeps its file open; that is
  // what the rest of the test depends on.
  host_.clear_events();
  // Only the key is filled in, so equality with the inserted record shows that all 461 bytes were
  // read from the file.
  std::string wanted = padded("000000000000001", 461, ' ');
  EXPECT_EQ(access(ZUVOA01, "00005", wanted).status, "0000000");
  EXPECT_EQ(wanted, record);
  EXPECT_EQ(host_.call_count("KEPLA02"), 0u);
  EXPECT_EQ(host_.call_count("EXIST"), 0u);
  EXPECT_EQ(record_manager_operations(), std::vector<int>{RECMGR_OP_GET_EQUAL});
}

TEST_F(AccessModuleTest, MissingFilesAreCreatedWithTheirLayout) {
  std::string operation = operation_record("0001", "20261222", "840", "01", "0001", "000123");
  EXPECT_EQ(operations("00002", operation).status, "0000000");
  std::string configuration = configuration_record("0001840", 'C');
  EXPECT_EQ(access(ZUVOA07, "00002", configuration).status, "0000000");
  std::string context = padded("KEY000000000001", 461, 'X');
  locate("ZUVOA01 ", "C:\\DATA\\ZUVOA01.DAT", "0100", "1024");  // ZUVOA01 keeps its own length
  EXPECT_EQ(access(ZUVOA01, "00002", context).status, "0000000");

  // The modules still have these files open. The test's handles can join them because they use the
  // normal mode.
  DirectHandle operations_file, configuration_file, context_file;
  ASSERT_EQ(operations_file.open("C:\\DATA\\ZUVOA02.DAT"), 0);
  // One record is expected, the one just inserted. The flags split the 13 segments into keys of
  // 21, 16, 33, 51 and 21 bytes: key 2, for example, is 4 + 12 + 17.
  EXPECT_EQ(operations_file.stat(), stat_image(149, 4096, 5, 1,
                                               {{1, 21, 3},
                                                {1, 4, 19},
                                                {47, 12, 3},
                                                {1, 4, 19},
                                                {47, 12, 19},
                                                {5, 17, 3},
                                                {1, 4, 19},
                                                {59, 30, 19},
                                                {5, 17, 3},
                                                {1, 4, 19},
                                                {13, 3, 19},
                                                {5, 8, 19},
                                                {123, 6, 3}}));
  ASSERT_EQ(configuration_file.open("C:\\DATA\\ZUVOA07.DAT"), 0);
  EXPECT_EQ(configuration_file.stat(), stat_image(267, 2048, 1, 1, {{1, 7, 2}}));
  ASSERT_EQ(context_file.open("C:\\DATA\\ZUVOA01.DAT"), 0);
  // The length is 461 although the table entry now says 100, so the table does not decide it for
  // this routine.
  EXPECT_EQ(context_file.stat(), stat_image(461, 1024, 1, 1, {{1, 15, 2}}));
}

// The calls run in this order on one file and build on each other: the Insert provides the record,
// the Get Equal makes it current, the Update needs that position, and the Get Next runs off the
// end. Whatever went in, the operation returns as 00002, the key number as 0000 and the open mode
// as 000, so a caller must set all three again before its next call.
TEST_F(AccessModuleTest, EveryCallGivesBackItsFieldsAsTheExitLeavesThem) {
  std::string record = configuration_record("0001840", 'C');
  const struct {
    const char* operation;
    const char* key_number;
    const char* open_mode;
    const char* status;
  } kCalls[] = {
      {"00002", "0000", "000", "0000000"},  // Insert
      {"00005", "0000", "00r", "0000000"},  // Get Equal, read-only call
      {"00003", "0000", "000", "0000000"},  // Update
      {"00006", "0000", "000", "0000009"},  // Get Next past the only record
      {"00001", "0000", "000", "9999999"},  // Close: status untouched
  };
  for (const auto& c : kCalls) {
    SCOPED_TRACE(c.operation);
    const Fields f = access(ZUVOA04, c.operation, record, c.key_number, c.open_mode);
    EXPECT_EQ(f.status, c.status);
    EXPECT_EQ(f.operation, "00002");
    EXPECT_EQ(f.key_number, "0000");
    EXPECT_EQ(f.open_mode, "000");
  }
  // Five calls give five traces, the Close included, and the creation during the first call adds a
  // sixth.
  EXPECT_EQ(host_.call_count("Tobra04"), std::size(kCalls) + 1) << "and one of the creator";
  EXPECT_EQ(host_.call_count("KEPLR31"), 0u);
}

TEST_F(AccessModuleTest, QuietStatusesComeBackWithoutAReportOthersAreReported) {
  std::string record = configuration_record("0001840", 'C');
  ASSERT_EQ(access(ZUVOA04, "00002", record).status, "0000000");
  // No record has this key, so the Get Equal ends with status 4.
  std::string missing = configuration_record("0001978", ' ');
  EXPECT_EQ(access(ZUVOA04, "00005", missing).status, "0000004");
  // The same key a second time gives status 5, because this file's one key takes no duplicates.
  std::string again = record;
  EXPECT_EQ(access(ZUVOA04, "00002", again).status, "0000005");
  EXPECT_EQ(host_.call_count("KEPLR31"), 0u);
  EXPECT_EQ(host_.call_count("KEPLA02"), 1u) << "the file stayed open after the quiet statuses";

  // The file has a single key, number 0. Asking for key 7 gives status 6, which is not among the
  // quiet ones and so reaches KEPLR31.
  EXPECT_EQ(access(ZUVOA04, "00005", record, "0007").status, "0000006");
  const auto reports = host_.calls("KEPLR31");
  ASSERT_EQ(reports.size(), 1u);
  // The report names the routine, the operation and the status, in that order after the first
  // argument.
  EXPECT_EQ(reports[0].arguments[1], "ZUVOA04 ");
  EXPECT_EQ(binary16(reports[0].arguments[2]), RECMGR_OP_GET_EQUAL);
  EXPECT_EQ(binary16(reports[0].arguments[3]), RECMGR_STATUS_INVALID_KEY_NUMBER);
}

TEST_F(AccessModuleTest, CloseOfAnUnopenedFileIssuesNothingAndAfterACloseTheFileIsLookedUpAgain) {
  std::string record = configuration_record("0001840", 'C');
  // The status passed in comes back unchanged, which shows that the Close of an unopened file ends
  // without setting it and without even a table lookup.
  EXPECT_EQ(access(ZUVOA04, "00001", record, "0000", "000", "1234567").status, "1234567");
  EXPECT_TRUE(record_manager_operations().empty());
  EXPECT_EQ(host_.call_count("KEPLA02"), 0u);

  ASSERT_EQ(access(ZUVOA04, "00002", record).status, "0000000");
  EXPECT_EQ(access(ZUVOA04, "00001", record, "0000", "000", "1234567").status, "1234567");
  host_.clear_events();
  EXPECT_EQ(access(ZUVOA04, "00005", record).status, "0000000");
  EXPECT_EQ(host_.call_count("KEPLA02"), 1u);
  // The file exists by now, so the second start needs an Open but no Create.
  EXPECT_EQ(record_manager_operations(), (std::vector<int>{RECMGR_OP_OPEN, RECMGR_OP_GET_EQUAL}));
}

TEST_F(AccessModuleTest, ReadOnlyCallsEndWithAnUnlock) {
  std::string record = configuration_record("0001840", 'C');
  // This call without read-only mode comes first because it creates the file; a read-only call
  // would not.
  ASSERT_EQ(access(ZUVOA04, "00002", record).status, "0000000");
  // 00105 is Get Equal with 100 added. The Close is tried last since it ends the open file, and in
  // read-only mode it too must leave an Unlock as the last operation.
  for (const char* operation : {"00105", "00001"}) {
    SCOPED_TRACE(operation);
    host_.clear_events();
    access(ZUVOA04, operation, record, "0000", "00r");
    const auto ops = record_manager_operations();
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.back(), RECMGR_OP_UNLOCK);
  }
}

// Without permission to create, the module does not ask EXIST at all and gives status 3 back. That
// status is quiet, so there is no report either.
TEST_F(AccessModuleTest, ReadOnlyCallOnAMissingFileCreatesNothingAndGetsStatus3) {
  std::string record = configuration_record("0001840", ' ');
  EXPECT_EQ(access(ZUVOA04, "00005", record, "0000", "00r").status, "0000003");
  EXPECT_EQ(host_.call_count("EXIST"), 0u);
  EXPECT_EQ(host_.call_count("KEPLR31"), 0u);
  EXPECT_FALSE(std::filesystem::exists(file("C/DATA/ZUVOA04.DAT")));
}

TEST_F(AccessModuleTest, RoutineWithoutATableEntryEndsItsFirstCallWithTheTableStatus) {
  entries_.erase("ZUVOA04 ");
  std::string record = configuration_record("0001840", 'C');
  // Status 4 also means a key that was not found. Here it is the lookup's own status, which the
  // empty list of record-manager operations below confirms.
  EXPECT_EQ(access(ZUVOA04, "00002", record).status, "0000004");
  EXPECT_EQ(host_.call_count("KEPLR01"), 1u);
  EXPECT_TRUE(record_manager_operations().empty()) << "no Open, no operation";
}

TEST_F(AccessModuleTest, LocationOutsideTheRootIsNeverOpenedNorCreated) {
  // Two steps up from the drive would leave the temporary root, so the path cannot be mapped to a
  // file inside it.
  locate("ZUVOA04 ", "C:\\..\\..\\ESCAPE.DAT", "0267", "1024");
  std::string record = configuration_record("0001840", 'C');
  EXPECT_EQ(access(ZUVOA04, "00002", record).status, "0000012")
      << "not there and not made: never the table read's 0000000";
  EXPECT_EQ(host_.call_count("EXIST"), 1u);
  const auto ops = record_manager_operations();
  EXPECT_EQ(ops, std::vector<int>{RECMGR_OP_CREATE}) << "the creator is refused; no Open";
  EXPECT_EQ(host_.call_count("KEPLR31"), 1u) << "the refused creation is reported";
  EXPECT_FALSE(std::filesystem::exists(root_.path().parent_path() / "ESCAPE.DAT"));
}

// A call that ends on a failed Open hands its status back: the caller must not take the call
// for done.
TEST_F(AccessModuleTest, AFailedOpenEndsTheCallWithItsStatus) {
  std::string record = configuration_record("0001840", 'C');
  ASSERT_EQ(access(ZUVOA04, "00002", record).status, "0000000");
  // The file has to exist and be closed, so that the next call starts with an Open and goes
  // straight into the scripted refusal.
  access(ZUVOA04, "00001", record);
  for (const int refused : {RECMGR_STATUS_FILE_LOCKED, RECMGR_STATUS_INCOMPATIBLE_MODE,
                            RECMGR_STATUS_NOT_A_RECORD_FILE, RECMGR_STATUS_IO_ERROR}) {
    SCOPED_TRACE(refused);
    host_.clear_events();
    // The scripted answer sets the status argument of the next record-manager call only; later
    // calls reach the real one again.
    host_.script("RECMGR",
                 {cambio::testing::set_argument(1, u16(static_cast<std::uint16_t>(refused)))});
    char expected[8];
    // Seven digits with leading zeros and the end byte fill the eight characters: status 3 would
    // read 0000003.
    std::snprintf(expected, sizeof expected, "%07d", refused);
    EXPECT_EQ(access(ZUVOA04, "00005", record).status, expected);
    EXPECT_EQ(record_manager_operations(), std::vector<int>{RECMGR_OP_OPEN}) << "nothing after";
    EXPECT_EQ(host_.call_count("KEPLR31"), 1u) << "the Open is reported";
    access(ZUVOA04, "00001", record);  // closed: the next call opens again
  }
}

TEST_F(AccessModuleTest, TableLengthBeyondTheRecordGetsAStatusNotAnOverrun) {
  // The table claims 300 bytes where the caller's record has 267. Passing 300 as the data length
  // would reach 33 bytes beyond the caller's string, so the module limits it and the record
  // manager answers with status 22.
  locate("ZUVOA04 ", "C:\\DATA\\ZUVOA04.DAT", "0300", "1024");
  std::string record = configuration_record("0001840", 'C');
  EXPECT_EQ(access(ZUVOA04, "00002", record).status, "0000022");
  const auto insert = host_.calls("RECMGR").back();
  EXPECT_EQ(binary16(insert.arguments[4]), 267) << "the data length stops at the record";
}

TEST_F(AccessModuleTest, UpdateRefusedForAChangedRecordReadsItAgainAndRepeats) {
  std::string record = configuration_record("0001840", 'C');
  ASSERT_EQ(access(ZUVOA04, "00002", record).status, "0000000");
  // This read gives the module its position and its view of the record. Without it the later
  // Update would have nothing to be out of date against.
  ASSERT_EQ(access(ZUVOA04, "00005", record).status, "0000000");

  // Another workstation changes the record after this one read it.
  DirectHandle other;
  ASSERT_EQ(other.open("C:\\DATA\\ZUVOA04.DAT"), 0);
  std::string theirs = record;
  // One buffer serves as data and key because the key lies at the start of the record.
  ASSERT_EQ(other.call(RECMGR_OP_GET_EQUAL, theirs.data(), 267, theirs.data(), 0), 0);
  theirs[100] = 'T';
  ASSERT_EQ(other.call(RECMGR_OP_UPDATE, theirs.data(), 267, theirs.data(), 0), 0);

  host_.clear_events();
  std::string mine = record;
  // The two changes touch different bytes, 100 and 200, so the stored record shows whose version
  // won.
  mine[200] = 'M';
  EXPECT_EQ(access(ZUVOA04, "00003", mine).status, "0000000");
  // The first Update is refused, the Get Equal makes the changed record current again, and the
  // second Update succeeds with the caller's data.
  EXPECT_EQ(record_manager_operations(),
            (std::vector<int>{RECMGR_OP_UPDATE, RECMGR_OP_GET_EQUAL, RECMGR_OP_UPDATE}));
  EXPECT_EQ(host_.call_count("KEPLR31"), 0u);
  std::string stored = configuration_record("0001840", ' ');
  ASSERT_EQ(other.call(RECMGR_OP_GET_EQUAL, stored.data(), 267, stored.data(), 0), 0);
  // Byte 100 holds 'C' again, not 'T': the record is replaced as a whole and the two changes are
  // not combined.
  EXPECT_EQ(stored, mine) << "the caller's record is what the file holds";
}

TEST_F(AccessModuleTest, RecordLockedByAnotherProcessIsRetriedUntilItIsFree) {
  std::string record = configuration_record("0001840", 'C');
  ASSERT_EQ(access(ZUVOA04, "00002", record).status, "0000000");

  // The first pipe tells this process that the record is locked, the second tells the child to let
  // go. Without the first, the read might run before there is a lock to meet.
  int locked[2], release[2];
  ASSERT_EQ(::pipe(locked), 0);
  ASSERT_EQ(::pipe(release), 0);
  // The lock must belong to a separate process, and the child opens the file through a handle of
  // its own, not through the module state it inherited.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DirectHandle holder;
    std::string held = record;
    int status = holder.open("C:\\DATA\\ZUVOA04.DAT");
    if (status == 0) {
      status = holder.call(RECMGR_OP_GET_EQUAL + RECMGR_LOCK_SINGLE_NOWAIT, held.data(), 267,
                           held.data(), 0);
    }
    // The child cannot fail the test itself, so it sends its status as one byte; anything but 0
    // stops the parent at the assertion below.
    char byte = static_cast<char>(status);
    (void)!::write(locked[1], &byte, 1);
    (void)!::read(release[0], &byte, 1);
    ::_exit(0);  // the lock goes with the process
  }
  char byte = 1;
  ASSERT_EQ(::read(locked[0], &byte, 1), 1);
  ASSERT_EQ(byte, 0) << "the other process holds the record";

  std::string wanted = configuration_record("0001840", ' ');
  EXPECT_EQ(access(ZUVOA04, "00005", wanted).status, "0000000") << "a plain read ignores locks";
  // The other process lets go a while after this one has started asking for the lock.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    (void)!::write(release[1], &byte, 1);
  });
  // The plain read above has been recorded as well; clearing leaves the locking read's attempts
  // alone to be counted.
  host_.clear_events();
  wanted = configuration_record("0001840", ' ');
  // 00205 is Get Equal with 200 added, the form that asks for a lock.
  EXPECT_EQ(access(ZUVOA04, "00205", wanted).status, "0000000");
  // The thread uses byte and the pipe by reference, so it must end before they go. The child is
  // awaited afterwards, as it exits only once released.
  releaser.join();
  EXPECT_EQ(wanted, record);
  int exit_status = 0;
  ::waitpid(child, &exit_status, 0);
  const auto ops = record_manager_operations();
  // Three or more operations mean at least two refusals before the read that succeeded, so one
  // retry would not be enough to pass.
  EXPECT_GT(ops.size(), 2u) << "refused while held, asked again until free";
  EXPECT_EQ(host_.call_count("KEPLR31"), 0u);
}

TEST_F(AccessModuleTest, FileToBeOpenedAgainIsLookedUpAndOpenedBeforeTheRetry) {
  std::string record = configuration_record("0001840", 'C');
  ASSERT_EQ(access(ZUVOA04, "00002", record).status, "0000000");
  host_.clear_events();
  // Only the first Get Equal gets this status. The module then looks the file up, opens it and
  // repeats the operation, and the caller sees just the final 0000000.
  host_.script("RECMGR", {cambio::testing::set_argument(1, u16(RECMGR_STATUS_REOPEN))});
  EXPECT_EQ(access(ZUVOA04, "00005", record).status, "0000000");
  EXPECT_EQ(host_.call_count("KEPLA02"), 1u);
  EXPECT_EQ(record_manager_operations(),
            (std::vector<int>{RECMGR_OP_GET_EQUAL, RECMGR_OP_OPEN, RECMGR_OP_GET_EQUAL}));
}

TEST_F(AccessModuleTest, CancelClosesTheFile) {
  std::string record = configuration_record("0001840", 'C');
  ASSERT_EQ(access(ZUVOA04, "00002", record).status, "0000000");
  {
    // The refusal proves that the module really holds the file, without which the successful
    // exclusive Open after the cancel would show nothing.
    DirectHandle exclusive;
    EXPECT_EQ(exclusive.open("C:\\DATA\\ZUVOA04.DAT", RECMGR_MODE_EXCLUSIVE),
              RECMGR_STATUS_INCOMPATIBLE_MODE);
  }
  rt_cancel("ZUVOA04");
  DirectHandle exclusive;
  EXPECT_EQ(exclusive.open("C:\\DATA\\ZUVOA04.DAT", RECMGR_MODE_EXCLUSIVE), 0);
}

TEST_F(AccessModuleTest, TraceNamesFollowTheRoutine) {
  locate("ZUVOA08 ", "C:\\DATA\\ZUVOA08.DAT", "0267", "1024");
  locate("ZUVOA09 ", "C:\\DATA\\ZUVOA09.DAT", "0267", "1024");
  locate("ZUVOA13 ", "C:\\DATA\\ZUVOA13.DAT", "0267", "1024");
  // The trace name keeps a spelling of its own for each routine, while the table lookup uses the
  // name in capitals, padded to eight bytes.
  const struct {
    Entry entry;
    const char* trace_name;
    const char* routine;
  } kCases[] = {{ZUVOA08, "zuvoa08", "ZUVOA08 "},
                {ZUVOA09, "Zuvoa09", "ZUVOA09 "},
                {ZUVOA13, "ZUVOA13", "ZUVOA13 "}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.trace_name);
    host_.clear_events();
    std::string record = configuration_record("0001840", 'C');
    EXPECT_EQ(access(c.entry, "00002", record).status, "0000000");
    const auto traces = host_.calls("Tobra04");
    // The first call also creates the file, so the creator's trace is at index 0 and the module's
    // at index 1.
    ASSERT_EQ(traces.size(), 2u) << "the creator's trace, then the access module's";
    EXPECT_EQ(traces[1].arguments[2].substr(trace::trace_name.offset, 20),
              padded(c.trace_name, 20));
    EXPECT_EQ(host_.calls("KEPLA02").at(0).arguments[2].substr(0, 8), c.routine);
  }
}

// The operations file.

TEST_F(AccessModuleTest, OperationsWithTheSameKeyZeroAreBothStored) {
  // The two records differ in transaction number and customer, neither of which is part of key 0.
  std::string first = operation_record("0001", "20261222", "840", "01", "0001", "000123", "ANA");
  std::string second = operation_record("0001", "20261222", "840", "01", "0001", "000124", "LUIS");
  EXPECT_EQ(operations("00002", first).status, "0000000");
  EXPECT_EQ(operations("00002", second).status, "0000000");
  std::string read = first;
  // Among equal keys Get Equal finds the record inserted first, and Get Next then moves on to the
  // second.
  EXPECT_EQ(operations("00005", read).status, "0000000");
  EXPECT_EQ(read, first);
  EXPECT_EQ(operations("00006", read).status, "0000000");
  EXPECT_EQ(read, second);
}

TEST_F(AccessModuleTest, KeysTwoAndFourTakeTheirOwnBuffersTheOthersTheRecord) {
  std::string stored = operation_record("0001", "20261222", "840", "02", "0007", "000555", "ANA");
  // Document type and number are the 12 bytes from offset 46 that keys 1 and 2 contain.
  std::memcpy(stored.data() + ea::document_type.offset, "CI", 2);
  std::memcpy(stored.data() + ea::document_number.offset, "4711000001", 10);
  ASSERT_EQ(operations("00002", stored).status, "0000000");

  // Key 2 is branch, document and the rest of key 0: 4 + 12 + 17 = 33 bytes.
  const std::string key_2 = "0001CI4711000001" + stored.substr(4, 17);
  // Key 4 is branch, currency, date and transaction number: 4 + 3 + 8 + 6 = 21 bytes. Its order
  // differs from the record's, where the date comes before the currency.
  const std::string key_4 =
      "0001840"
      "20261222"
      "000555";
  const struct {
    const char* key_number;
    std::string record, key_2, key_4;
  } kCases[] = {
      // key 2 and key 4 find the record from their buffers alone; the record is blank
      {"0002", std::string(ea::kLength, ' '), key_2, ""},
      {"0004", std::string(ea::kLength, ' '), "", key_4},
      // key 1 takes its value from the record, whatever the buffers hold
      {"0001", "0001CI4711000001" + std::string(ea::kLength - 16, ' '), "garbage", "garbage"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.key_number);
    std::string record = c.record;
    EXPECT_EQ(operations("00005", record, c.key_number, c.key_2, c.key_4).status, "0000000");
    EXPECT_EQ(record, stored);
  }
  // Transaction 000556 does not exist. A valid key 2 in the other buffer must not help, so status
  // 4 shows that key 4 was searched by its own buffer.
  std::string record(ea::kLength, ' ');
  EXPECT_EQ(operations("00005", record, "0004", key_2,
                       "0001840"
                       "20261222"
                       "000556")
                .status,
            "0000004");
}

TEST_F(AccessModuleTest, InsertAndUpdatePassTheFiveTextFieldsThroughQuitaReadsNever) {
  // Replaces the recorder from SetUp by one that turns tabs into blanks, so the test can see
  // whether the module uses the cleaned text. The length arrives as a 32-bit integer and limits
  // how much of the buffer is changed.
  host_.fake("QUITA", {0, 4096, 4}, [](const Arguments& a) {
    std::int32_t length = 0;
    std::memcpy(&length, a[2], 4);
    for (std::int32_t i = 0; i < length; ++i) {
      if (a[1][i] == '\t') a[1][i] = ' ';
    }
    return 0;
  });
  std::string record =
      operation_record("0001", "20261222", "840", "01", "0001", "000123", "ANA\tPEREZ");
  std::memcpy(record.data() + ea::document_type.offset, "C\t", 2);
  std::memcpy(record.data() + ea::document_number.offset, "12345\t7890", 10);
  std::memcpy(record.data() + ea::constant_text.offset, "TEXTO", 5);
  std::memcpy(record.data() + ea::constant_number.offset, "0000000000", 10);
  // The module changes the record in place, so the original is kept for the comparisons.
  const std::string before = record;
  EXPECT_EQ(operations("00002", record).status, "0000000");

  const auto cleaned = host_.calls("QUITA");
  // Offset and length of the five fields, in the order in which the module must pass them.
  const struct {
    std::size_t offset, length;
  } kFields[] = {{46, 2}, {48, 10}, {58, 30}, {92, 20}, {112, 10}};
  ASSERT_EQ(cleaned.size(), std::size(kFields));
  for (std::size_t i = 0; i < std::size(kFields); ++i) {
    SCOPED_TRACE(i);
    const std::string length(cleaned[i].arguments[2]);
    std::int32_t value = 0;
    std::memcpy(&value, length.data(), 4);
    EXPECT_EQ(value, static_cast<std::int32_t>(kFields[i].length));
    // The double records arguments as they were before the fake ran, so the tabs are still there.
    // The field arrives at the start of a 4096-byte buffer with blanks behind it.
    EXPECT_EQ(cleaned[i].arguments[1],
              padded(before.substr(kFields[i].offset, kFields[i].length), 4096));
  }
  std::string expected = before;
  for (char& c : expected) {
    if (c == '\t') c = ' ';
  }
  EXPECT_EQ(record, expected) << "the cleaned text is written back in place";
  std::string stored(ea::kLength, ' ');
  // The first 21 bytes are key 0; the rest of the buffer is blank and has to be filled from the
  // file.
  std::memcpy(stored.data(), record.data(), 21);
  EXPECT_EQ(operations("00005", stored).status, "0000000");
  EXPECT_EQ(stored, expected);

  host_.clear_events();
  // The file has one record, so Get Next finds the end with status 9 and leaves no current record.
  // The Update that follows is refused with status 8.
  EXPECT_EQ(operations("00006", stored).status, "0000009");
  EXPECT_EQ(operations("00003", record).status, "0000008") << "no current record after the end";
  // All five fields went through QUITA although the Update failed, so the cleaning comes before
  // the operation.
  EXPECT_EQ(host_.call_count("QUITA"), std::size(kFields)) << "the Update only; reads never";
}

}  // namespace
