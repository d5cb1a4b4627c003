// The host-file engine: a host access routine over a file given by its layout, on real files
// in a temporary root, with RECMGR reached by name. What the routine asks of the record
// manager, what it answers in its status, what it leaves in the caller's fields, and how it
// waits for a record another process has locked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "host/files/access_routine.hpp"
#include "host/files/keyed_file.hpp"
#include "records/common_area.hpp"
#include "runtime/private_data.hpp"
#include "tests/recmgr/child_process.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/host_double.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace ca = cambio::records::common_area;
namespace rm = cambio::testing::recmgr;
using cambio::fields::Text;
using cambio::fields::Zoned;

// The accounts file of the tests: 40 bytes, a unique key on the account number and a key with
// duplicates made of the branch and the kind.
constexpr Text kAccount{0, 8};
constexpr Text kKind{8, 2};
constexpr Text kOwner{10, 10};
constexpr Text kBranch{20, 4};
constexpr Zoned kBalance{24, 10};
constexpr Text kNote{34, 6};
// The fields cover the record without a gap: kNote starts at 34 and takes 6 bytes, which ends at
// 40. A field that changes its length moves those after it, and the key segments below with them.
constexpr std::size_t kRecordLength = 40;

constexpr char kPath[] = "C:\\TEST\\ACCOUNTS.DAT";
// Segment positions count from 1 while the field offsets above count from 0: {21, 4} is kBranch at
// offset 20 and {9, 2} is kKind at offset 8. The list is flat; its first segment is key 0, and the
// other two together are key 1, branch before kind.
constexpr cambio::host::KeySegment kSegments[] = {{1, 8, 0}, {21, 4, 17}, {9, 2, 1}};
constexpr cambio::host::HostFileLayout kAccounts{kPath, kRecordLength, 512, kSegments};

// The same file as the record manager's own test client describes it, for a second handle.
rm::Layout accounts_layout() {
  rm::Layout layout;
  layout.record_length = kRecordLength;
  layout.page_size = 512;
  layout.file_flags = 0;
  layout.fill = '\0';
  // The segments must stay equal to kSegments, here grouped by key, since the create test compares
  // the definition built from this layout with the one the engine sends.
  layout.keys = {{{1, 8, 0}}, {{21, 4, 17}, {9, 2, 1}}};
  return layout;
}

std::string account(const std::string& number, const std::string& kind, const std::string& owner,
                    const std::string& branch, std::int64_t balance) {
  std::string record(kRecordLength, ' ');
  // This is a view of the string's own bytes, so the writes through it land in the record that is
  // returned.
  const cambio::fields::Record out(record.data(), record.size());
  cambio::fields::write(out, kAccount, number);
  cambio::fields::write(out, kKind, kind);
  cambio::fields::write(out, kOwner, owner);
  cambio::fields::write(out, kBranch, branch);
  cambio::fields::write(out, kBalance, balance);
  cambio::fields::write(out, kNote, "NOTE");
  return record;
}

// A record that holds only a key value: the account number, or branch and kind.
std::string probe(const std::string& number, const std::string& branch = "????",
                  const std::string& kind = "??") {
  // The filler differs from what account() writes, so a read that left part of the buffer unfilled
  // would not compare equal to the stored record.
  std::string record(kRecordLength, 'Q');
  const cambio::fields::Record out(record.data(), record.size());
  cambio::fields::write(out, kAccount, number);
  cambio::fields::write(out, kBranch, branch);
  cambio::fields::write(out, kKind, kind);
  return record;
}

// The routine's data outlives a single call, which is what keeps the file open from one call to
// the next. The name is the one rt_cancel takes to drop it.
cambio::rt::PrivateData<cambio::host::AccessRoutineData<kAccounts>> g_accounts{"TESTA01"};

struct Answer {
  std::string status;
  bool fields_kept = false;  // operation, key number and open mode as they were passed
};

// One call of the routine, with the parameters as a caller passes them.
Answer call(void* common, const char* operation, std::string& record, const char* key = "0000",
            const char* mode = "000") {
  // The fields carry no terminating null, as a caller's fixed-length fields do not. The copies
  // read exactly 5, 4 and 3 bytes, so the arguments must be at least that long.
  char op[5], key_number[4], open_mode[3];
  std::memcpy(op, operation, 5);
  std::memcpy(key_number, key, 4);
  std::memcpy(open_mode, mode, 3);
  // Question marks make a status byte that the routine failed to write show up in the comparison.
  char status[7] = {'?', '?', '?', '?', '?', '?', '?'};
  g_accounts.run([&](cambio::host::AccessRoutine& routine) {
    return routine.serve(common, op, record.data(), status, key_number, open_mode);
  });
  return {std::string(status, 7), std::memcmp(op, operation, 5) == 0 &&
                                      std::memcmp(key_number, key, 4) == 0 &&
                                      std::memcmp(open_mode, mode, 3) == 0};
}

class HostFileEngineTest : public ::testing::Test {
 protected:
  // g_accounts is shared by the tests, while each test has its own root. The cancel closes the
  // file before root_ is destroyed, so the next test does not start with a file left open in an
  // earlier root.
  void TearDown() override { rt_cancel("TESTA01"); }

  // The record is taken by value, so whatever the routine writes into it is dropped; read() is the
  // one that hands it back.
  std::string status_of(const char* operation, std::string record, const char* key = "0000",
                        const char* mode = "000") {
    const Answer answer = call(common_.data(), operation, record, key, mode);
    EXPECT_TRUE(answer.fields_kept) << operation;
    return answer.status;
  }

  // A read: the status, and the record as the routine left it.
  std::pair<std::string, std::string> read(std::string record, const char* key = "0000") {
    const Answer answer = call(common_.data(), "00005", record, key);
    EXPECT_TRUE(answer.fields_kept);
    return {answer.status, record};
  }

  // An exclusive open by another handle: 0 only when no handle has the file open.
  int exclusive_open() {
    rm::RecordFile other(accounts_layout());
    const int status = other.open(kPath, RECMGR_MODE_EXCLUSIVE);
    // A successful exclusive open is closed at once, or it would stand in the way of the routine's
    // next open.
    if (status == RECMGR_STATUS_OK) other.close();
    return status;
  }

  cambio::testing::TempRoot root_;
  cambio::testing::CommonAreaBuffer common_;
};

TEST_F(HostFileEngineTest, AMissingFileIsCreatedByNameWithItsLayout) {
  // Two different values that are not zero, so that a swapped, missing or zeroed argument is
  // noticed in the checks below.
  cambio::fields::write(common_.record(), ca::record_manager_arg_8, 0x1234);
  cambio::fields::write(common_.record(), ca::record_manager_arg_9, 0x5678);
  cambio::testing::HostDouble host;
  std::vector<std::string> created;  // the data of every Create
  // The list gives the number of bytes recorded for each argument: 2 for the operation and 44 for
  // the path, for example. The data argument has 0 because its length varies by call, so the
  // lambda gathers it for Create from the length in a[4].
  host.fake("RECMGR", {2, 0, 0, 0, 2, 44, 2, 2, 2}, [&](const cambio::testing::Arguments& a) {
    if (a.bytes(0) == rm::le16(RECMGR_OP_CREATE)) {
      created.emplace_back(a[3], static_cast<std::size_t>(rm::read_le16(std::string(a[4], 2), 0)));
    }
    // The call goes on to the record manager itself, so the file is really made and can be opened
    // by another handle afterwards.
    return RECMGR(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
  });

  // Status 4 rather than a file error: the file was missing, was made on the way, and the key is
  // then looked for in an empty file.
  EXPECT_EQ(read(probe("A0000001")).first, "0000004");

  const rm::Layout layout = accounts_layout();
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0], layout.definition()) << "16 bytes of file part and 16 per segment";
  const auto calls = host.calls("RECMGR");
  ASSERT_GE(calls.size(), 3u) << "Open, Create, Open, Get Equal";
  for (const auto& c : calls) {
    EXPECT_EQ(c.arguments[7], rm::le16(0x1234)) << "arg 8 is the common area's";
    EXPECT_EQ(c.arguments[8], rm::le16(0x5678)) << "arg 9 is the common area's";
  }
  const auto create = std::find_if(calls.begin(), calls.end(), [](const auto& c) {
    return c.arguments[0] == rm::le16(RECMGR_OP_CREATE);
  });
  ASSERT_NE(create, calls.end());
  EXPECT_EQ(create->arguments[5], rm::path44(kPath));
  // The definition's length counts segments, not keys: two keys of three segments in total give 16
  // + 16 * 3 = 64 bytes.
  EXPECT_EQ(create->arguments[4], rm::le16(16 + 16 * 3));
  EXPECT_EQ(create->arguments[6], rm::le16(-1)) << "a file made meanwhile elsewhere is kept";

  rm::RecordFile other(layout);
  ASSERT_EQ(other.open(kPath, RECMGR_MODE_READ_ONLY), rm::kOk);
  const rm::Got stat = other.stat();
  ASSERT_EQ(stat.status, rm::kOk);
  const rm::Bytes expected = layout.stat_image(0);
  // Bytes 12 to 15 take no part in the comparison; those before and after them must match the
  // layout.
  EXPECT_EQ(stat.record.substr(0, 12), expected.substr(0, 12));
  EXPECT_EQ(stat.record.substr(16), expected.substr(16));
}

TEST_F(HostFileEngineTest, WithoutACommonAreaArg8AndArg9AreZeroedFields) {
  cambio::testing::HostDouble host;
  host.fake("RECMGR", {2, 0, 0, 0, 2, 0, 2, 2, 2}, [](const cambio::testing::Arguments& a) {
    return RECMGR(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
  });
  // KeyedFile is used directly here, since the null common area is what is tested. The root is
  // new, so this open has to create the file too, and the loop below checks those calls as well.
  cambio::host::KeyedFile file(kAccounts);
  ASSERT_EQ(file.open(nullptr), RECMGR_STATUS_OK);
  EXPECT_EQ(file.insert(nullptr, account("A0000001", "CA", "ANA", "0101", 5)), RECMGR_STATUS_OK);
  ASSERT_EQ(file.close(nullptr), RECMGR_STATUS_OK);
  for (const auto& c : host.calls("RECMGR")) {
    EXPECT_EQ(c.arguments[7], std::string(2, '\0'));
    EXPECT_EQ(c.arguments[8], std::string(2, '\0'));
  }
}

TEST_F(HostFileEngineTest, InsertReadAndUpdateAnswerTheRecordManagersStatus) {
  const std::string ana = account("A0000001", "CA", "ANA", "0101", 1500);
  const std::string bea = account("A0000002", "CA", "BEA", "0101", 20);
  ASSERT_EQ(status_of("00002", ana), "0000000");
  ASSERT_EQ(status_of("00002", bea), "0000000");
  // The other fields all differ, but the account number is that of the first record and key 0 is
  // unique, so the insert is refused with 5.
  EXPECT_EQ(status_of("00002", account("A0000001", "SA", "OTHER", "0202", 1)), "0000005");

  EXPECT_EQ(read(probe("A0000002")), std::make_pair(std::string("0000000"), bea));
  EXPECT_EQ(read(probe("????????", "0101", "CA"), "0001"),
            std::make_pair(std::string("0000000"), ana))
      << "key 1: branch and kind, the first inserted of its duplicates";
  EXPECT_EQ(read(probe("A0000009")), std::make_pair(std::string("0000004"), probe("A0000009")))
      << "a failed read leaves the record as it was";

  const std::string ana_later = account("A0000001", "CA", "ANA", "0101", 99);
  EXPECT_EQ(status_of("00003", ana_later), "0000000");
  EXPECT_EQ(read(probe("A0000001")).second, ana_later);
  // An update finds its record by the account number and does not insert one that is missing.
  EXPECT_EQ(status_of("00003", account("A0000009", "CA", "NOBODY", "0101", 1)), "0000004");

  EXPECT_EQ(status_of("00004", probe("A0000001")), "0000001") << "no such operation here";
  // Keys are numbered from 0, so the file has keys 0 and 1, and 2 is the first number out of
  // range.
  EXPECT_EQ(status_of("00005", probe("A0000001"), "0002"), "0000006") << "the file has 2 keys";
  EXPECT_EQ(status_of("00002", account("A0000003", "CA", "CID", "0101", 1), "0000", "00r"),
            "0000046")
      << "opened again read-only for this call";
  // The refused insert left no record, and a call with the usual mode works again after the
  // read-only one.
  EXPECT_EQ(read(probe("A0000003")).first, "0000004");
}

TEST_F(HostFileEngineTest, TheFileStaysOpenUntilACloseOrACancel) {
  const std::string ana = account("A0000001", "CA", "ANA", "0101", 1500);
  ASSERT_EQ(status_of("00002", ana), "0000000");
  EXPECT_EQ(exclusive_open(), RECMGR_STATUS_INCOMPATIBLE_MODE) << "held open between calls";
  EXPECT_EQ(status_of("00001", probe("")), "0000000");
  EXPECT_EQ(exclusive_open(), RECMGR_STATUS_OK) << "closed";
  EXPECT_EQ(status_of("00001", probe("")), "0000000") << "closing a closed file is done";

  EXPECT_EQ(read(probe("A0000001")).second, ana) << "opened again by the next call";
  EXPECT_EQ(exclusive_open(), RECMGR_STATUS_INCOMPATIBLE_MODE);
  rt_cancel("TESTA01");
  EXPECT_EQ(exclusive_open(), RECMGR_STATUS_OK) << "a cancel closes it";
  EXPECT_EQ(read(probe("A0000001")).second, ana);
}

TEST_F(HostFileEngineTest, ReadsFromAKeyValueUpwardsAndDownwards) {
  // The numbers go in out of order, so the ascending reads below prove the key's order and not
  // that of insertion. Branch and kind are the same in the three, which makes A0000005 the first
  // duplicate of key 1.
  for (const char* number : {"A0000005", "A0000001", "A0000003"}) {
    ASSERT_EQ(status_of("00002", account(number, "CA", "ANA", "0101", 1)), "0000000");
  }
  cambio::host::KeyedFile file(kAccounts);
  ASSERT_EQ(file.open(common_.data(), RECMGR_MODE_READ_ONLY), RECMGR_STATUS_OK);
  std::string record = probe("untouched");
  auto number = [&] { return record.substr(0, 8); };

  ASSERT_EQ(file.read_greater_or_equal(common_.data(), 0, "A0000002", record), RECMGR_STATUS_OK);
  EXPECT_EQ(number(), "A0000003");
  ASSERT_EQ(file.read_next(common_.data(), record), RECMGR_STATUS_OK) << "goes on from there";
  EXPECT_EQ(number(), "A0000005");
  ASSERT_EQ(file.read_greater_or_equal(common_.data(), 0, "A0000003", record), RECMGR_STATUS_OK);
  EXPECT_EQ(number(), "A0000003") << "an equal key is taken";
  ASSERT_EQ(file.read_less_or_equal(common_.data(), 0, "A0000004", record), RECMGR_STATUS_OK);
  EXPECT_EQ(number(), "A0000003");
  ASSERT_EQ(file.read_less_or_equal(common_.data(), 0, "A0000005", record), RECMGR_STATUS_OK);
  EXPECT_EQ(number(), "A0000005");
  // A space sorts below '0', so the padded value comes before A0000001 and there is nothing at or
  // below it.
  ASSERT_EQ(file.read_less_or_equal(common_.data(), 0, "A", record), RECMGR_STATUS_END_OF_FILE)
      << "'A' and spaces: below every account";

  record = probe("untouched");
  EXPECT_EQ(file.read_greater_or_equal(common_.data(), 0, "A0000006", record),
            RECMGR_STATUS_END_OF_FILE);
  EXPECT_EQ(record, probe("untouched")) << "nothing found, nothing written";
  // The value of a key with several segments is their bytes joined in segment order: branch
  // "0101", then kind "CA".
  EXPECT_EQ(file.read_greater_or_equal(common_.data(), 1, "0101CA", record), RECMGR_STATUS_OK);
  EXPECT_EQ(number(), "A0000005") << "key 1, the first inserted of its duplicates";
}

TEST(HostFileEngineLockTest, ARecordLockedElsewhereIsWaitedForAndThenReported) {
  cambio::testing::TempRoot root;
  const std::string ana = account("A0000001", "CA", "ANA", "0101", 1500);
  // Another process holds the record locked until it is told to let go, then lets go a little
  // later.
  rm::Child holder([&](rm::Channel& channel) {
    rm::RecordFile file(accounts_layout());
    // Each step returns its own number on failure, so the exit status that holder.wait() gives
    // tells which one went wrong.
    if (file.create(kPath) != rm::kOk || file.open(kPath) != rm::kOk) return 1;
    if (file.insert(ana) != rm::kOk) return 2;
    // The lock is asked for by adding its bias to the operation code. It stays held while the
    // child waits for the message below.
    if (file.get(RECMGR_OP_GET_EQUAL + RECMGR_LOCK_SINGLE_NOWAIT, 0, "A0000001").status != rm::kOk)
      return 3;
    channel.send("locked");
    if (!channel.receive()) return 4;
    ::usleep(200'000);
    file.close();
    return 0;
  });
  // Nothing is called before this message, because until then the file may not exist and the
  // record may not be locked.
  ASSERT_EQ(holder.channel().receive(), "locked");
  cambio::testing::CommonAreaBuffer common;
  std::string later = account("A0000001", "CA", "ANA", "0101", 7);
  EXPECT_EQ(call(common.data(), "00003", later).status, "0000084")
      << "a lock that lasts is reported";
  std::string record = probe("A0000001");
  EXPECT_EQ(call(common.data(), "00005", record).status, "0000000") << "a plain read goes by";
  // The balance is still 1500, so the update answered with 84 changed nothing.
  EXPECT_EQ(record, ana);
  // A read that takes the record's lock is answered as well, never retried without end.
  {
    cambio::host::KeyedFile file(kAccounts);
    ASSERT_EQ(file.open(common.data(), RECMGR_MODE_NORMAL), RECMGR_STATUS_OK);
    std::string held = probe("A0000001");
    EXPECT_EQ(file.read_locked(common.data(), held), RECMGR_STATUS_RECORD_LOCKED);
  }

  holder.channel().send("let go");
  // The child keeps the lock for another 200 ms after the message, so this update starts while the
  // record is still locked and succeeds only if the engine tries for longer than that.
  EXPECT_EQ(call(common.data(), "00003", later).status, "0000000") << "a short lock is waited out";
  EXPECT_EQ(holder.wait(), 0);
  record = probe("A0000001");
  call(common.data(), "00005", record);
  EXPECT_EQ(record, later);
  // There is no fixture here to do the cancel, so the test closes the routine's file itself while
  // its root still exists.
  rt_cancel("TESTA01");
}

}  // namespace
