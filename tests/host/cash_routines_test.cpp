// The cash modules' routines: the twelve movement routines, each writing the movement legs to
// its own file keyed so that a teller's movements list together, and the cash-balance routines
// VANTA02 and VANTA91 -- none of them touching the caller's work areas.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "tests/host/file_records.hpp"
#include "tests/recmgr/child_process.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/temp_root.hpp"

extern "C" {
// Builds fixed-length records byte by byte, passes them to the cash routines through two adapters,
// move and keep, and compares the status, the returned record and the finished data file with what
// was expected. In these tests operation 00002 inserts, 00003 updates and 00005 reads, while 00001
// is called last, before a file's records are examined. The movement tests check file separation
// and key order. The balance tests check reading and adding by key, first from one caller and then
// from several counters working on the same balance at once.
#define MOVEMENT_ROUTINE(NAME)                                                               \
  int NAME(void* common, void* operation, void* movement, void*, void*, void*, void*, void*, \
           void*, void*, void*, void* status, void* key_number, void* open_mode);
MOVEMENT_ROUTINE(VANTA04)
MOVEMENT_ROUTINE(VANTA16)
MOVEMENT_ROUTINE(JAMBA90)
MOVEMENT_ROUTINE(CRIVA15)
MOVEMENT_ROUTINE(MOZKA10)
MOVEMENT_ROUTINE(GLIRA141)
MOVEMENT_ROUTINE(WEMBA02)
MOVEMENT_ROUTINE(JAMBA216)
MOVEMENT_ROUTINE(YARFA02)
MOVEMENT_ROUTINE(VANTA42)
MOVEMENT_ROUTINE(LUDGA15)
MOVEMENT_ROUTINE(QOTSA04)
#undef MOVEMENT_ROUTINE
int VANTA02(void* common, void* operation, void* balance, void* work_area, void* status,
            void* key_number, void* open_mode);
int VANTA91(void* common, void* operation, void* balance, void* work_area, void* status,
            void* key_number, void* open_mode);
}

namespace {

namespace rm = cambio::testing::recmgr;
using cambio::fields::Packed;
using cambio::fields::Record;
using cambio::fields::Text;

using MovementRoutine = int (*)(void*, void*, void*, void*, void*, void*, void*, void*, void*,
                                void*, void*, void*, void*, void*);
using BalanceRoutine = int (*)(void*, void*, void*, void*, void*, void*, void*);

// A movement leg of 279 bytes: the identifying fields, then the module's bytes.
std::string movement(const std::string& user, const std::string& currency, const std::string& side,
                     const std::string& transaction, const std::string& box = "001") {
  // The identifying fields overwrite the start of this filler, and the repeating letters from byte
  // 32 on make a shifted or cut record differ from the expected one.
  std::string record(279, '0');
  for (std::size_t i = 32; i < 279; ++i) record[i] = static_cast<char>('A' + i % 26);
  const Record out(record.data(), record.size());
  cambio::fields::write(out, Text{0, 4}, "0101");
  cambio::fields::write(out, Text{4, 3}, box);
  cambio::fields::write(out, Text{7, 8}, "20261222");
  cambio::fields::write(out, Text{15, 8}, user);
  cambio::fields::write(out, Text{23, 3}, currency);
  cambio::fields::write(out, Text{26, 3}, "001");
  cambio::fields::write(out, Text{29, 2}, "01");
  cambio::fields::write(out, Text{31, 1}, side);
  // The transaction number lies outside the key of kMovementLayout, so two legs that differ only
  // here have equal keys.
  cambio::fields::write(out, Text{73, 6}, transaction);
  cambio::fields::write(out, Packed{161, 15, 2}, 150000);
  // Eight digits and a sign take five bytes, 274 to 278, which ends exactly at the record's last
  // byte.
  cambio::fields::write(out, Packed{274, 8}, 20261222);
  return record;
}

// Work areas as the caller owns them: a pattern the routines must leave alone.
struct WorkAreas {
  // One for each of the eight unnamed pointers in a movement routine's parameter list.
  std::array<std::string, 8> areas;
  WorkAreas() {
    for (std::size_t a = 0; a < areas.size(); ++a) {
      areas[a] = std::string(256, ' ');
      // Each area starts its pattern at another value (0, 31, 62 and so on), so exchanged areas
      // are noticed as well as changed ones. The pattern is the same in each new WorkAreas, which
      // lets a test compare a used one with a fresh WorkAreas{}.
      for (std::size_t i = 0; i < 256; ++i) areas[a][i] = static_cast<char>(a * 31 + i);
    }
  }
  bool operator==(const WorkAreas&) const = default;
};

// What a call left behind: the status as text and the record buffer, changed or not.
struct Answer {
  std::string status;
  std::string record;
};

// The record is taken by value, so the routine works on a copy and the caller's own string stays
// fit for later comparison. The work areas come by reference, so that changes to them add up over
// several calls and can be seen by the test.
Answer move(MovementRoutine routine, void* common, const char* operation, std::string record,
            WorkAreas& w) {
  // The routines take writable buffers, so literals are copied into arrays. An operation must be
  // five characters and its end mark, the six bytes copied below. The question marks show up as
  // the answer if a routine never sets its status.
  char op[6], status[8] = "???????", key[] = "0000", mode[] = "000";
  std::memcpy(op, operation, 6);
  auto& a = w.areas;
  routine(common, op, record.data(), a[0].data(), a[1].data(), a[2].data(), a[3].data(),
          a[4].data(), a[5].data(), a[6].data(), a[7].data(), status, key, mode);
  // Operation, key number and open mode are input only: each must come back as it went in.
  EXPECT_STREQ(op, operation);
  EXPECT_STREQ(key, "0000");
  EXPECT_STREQ(mode, "000");
  return {status, record};
}

// Key positions count from 1, while the offsets in movement count from 0: the segment at 16 is the
// user written at offset 15. The order of the segments makes the sort order: branch, user, date,
// box, currency, the fields at 27 and 30, and last the side. User stands before date and box here
// although it follows them in the record.
const rm::Layout kMovementLayout{279,
                                 4096,
                                 0,
                                 {{{1, 4, 17},
                                   {16, 8, 17},
                                   {8, 8, 17},
                                   {5, 3, 17},
                                   {24, 3, 17},
                                   {27, 3, 17},
                                   {30, 2, 17},
                                   {32, 1, 1}}},
                                 '\0'};

TEST(MovementRoutinesTest, EachRoutineWritesItsOwnFileAndLeavesTheWorkAreasAlone) {
  const struct {
    const char* name;
    MovementRoutine routine;
  } kRoutines[] = {{"VANTA04", &VANTA04}, {"VANTA16", &VANTA16},   {"JAMBA90", &JAMBA90},
                   {"CRIVA15", &CRIVA15}, {"MOZKA10", &MOZKA10},   {"GLIRA141", &GLIRA141},
                   {"WEMBA02", &WEMBA02}, {"JAMBA216", &JAMBA216}, {"YARFA02", &YARFA02},
                   {"VANTA42", &VANTA42}, {"LUDGA15", &LUDGA15},   {"QOTSA04", &QOTSA04}};
  cambio::testing::TempRoot root;
  cambio::testing::CommonAreaBuffer common;
  WorkAreas work;
  // All twelve routines write before any file is examined. With the same leg from each, a routine
  // writing to another's file would leave two records there and none in its own.
  for (const auto& r : kRoutines) {
    SCOPED_TRACE(r.name);
    const std::string leg = movement("00000042", "840", "1", "000123");
    EXPECT_EQ(move(r.routine, common.data(), "00002", leg, work).status, "0000000");
    EXPECT_EQ(move(r.routine, common.data(), "00005", leg, work).status, "0000001")
        << "a movement file is written, not read";
    EXPECT_EQ(move(r.routine, common.data(), "00001", leg, work).status, "0000000");
    // Compared with a newly made pattern after each routine, so the trace names the one that
    // changed an area.
    EXPECT_TRUE(work == WorkAreas{}) << "the work areas are the caller's";
  }
  for (const auto& r : kRoutines) {
    SCOPED_TRACE(r.name);
    const std::string path = std::string("HOST\\MOVES\\") + r.name + ".DAT";
    EXPECT_EQ(cambio::testing::records_of(path, kMovementLayout),
              std::vector<std::string>{movement("00000042", "840", "1", "000123")})
        << "one leg in each routine's own file";
    EXPECT_EQ(cambio::testing::specification_of(path),
              cambio::testing::specification_image(kMovementLayout));
  }
  // Counts what is really in the directory, so a data file under an unexpected name is noticed
  // too.
  std::size_t files = 0;
  for (const auto& item : std::filesystem::directory_iterator(root.path() / "HOST" / "MOVES")) {
    files += item.path().extension() == ".DAT";
  }
  EXPECT_EQ(files, 12u);
}

TEST(MovementRoutinesTest, ATellersMovementsListTogetherInTheOrderTheyCame) {
  cambio::testing::TempRoot root;
  cambio::testing::CommonAreaBuffer common;
  WorkAreas work;
  // The legs arrive with the tellers mixed. Teller 7 uses box 002 and must still come before
  // teller 42 in box 001, because user precedes box in the key. The first and fourth legs differ
  // only in transaction number, so their keys are equal and only the order of arrival can separate
  // them.
  const std::string legs[] = {
      movement("00000042", "840", "1", "000123"),        movement("00000042", "000", "2", "000123"),
      movement("00000007", "978", "2", "000124", "002"), movement("00000042", "840", "1", "000125"),
      movement("00000007", "000", "1", "000124", "002"),
  };
  for (const std::string& leg : legs) {
    ASSERT_EQ(move(&VANTA04, common.data(), "00002", leg, work).status, "0000000");
  }
  move(&VANTA04, common.data(), "00001", legs[0], work);
  EXPECT_EQ(cambio::testing::records_of("HOST\\MOVES\\VANTA04.DAT", kMovementLayout),
            (std::vector<std::string>{legs[4], legs[2], legs[1], legs[0], legs[3]}))
      << "teller 7 first, then teller 42: by currency, then the two 840 legs as they came";
}

// A cash balance of 94 bytes.
std::string balance(const std::string& user, const std::string& currency, std::int64_t received,
                    std::int64_t paid) {
  // The fields up to the currency fill bytes 0 to 30 and form the key. Five packed amounts of
  // eight bytes follow, from 31 to 70, and the last 23 bytes are text, which makes 94.
  std::string record(94, ' ');
  const Record out(record.data(), record.size());
  cambio::fields::write(out, Text{0, 4}, "0101");
  cambio::fields::write(out, Text{4, 8}, user);
  cambio::fields::write(out, Text{12, 5}, "00000");
  cambio::fields::write(out, Text{17, 3}, "001");
  cambio::fields::write(out, Text{20, 8}, "20261222");
  cambio::fields::write(out, Text{28, 3}, currency);
  for (std::size_t at : {31U, 39U, 47U}) cambio::fields::write(out, Packed{at, 15, 2}, 0);
  cambio::fields::write(out, Packed{55, 15, 2}, received);
  cambio::fields::write(out, Packed{63, 15, 2}, paid);
  cambio::fields::write(out, Text{71, 23}, "HOST'S OWN PART");
  return record;
}

// The work area comes by reference so that the caller can compare it once after a whole series of
// calls.
Answer keep(BalanceRoutine routine, void* common, const char* operation, std::string record,
            std::string& work_area) {
  char op[6], status[8] = "???????", key[] = "0000", mode[] = "000";
  std::memcpy(op, operation, 6);
  routine(common, op, record.data(), work_area.data(), status, key, mode);
  EXPECT_STREQ(op, operation);
  return {status, record};
}

// A single key over the first 31 bytes, branch to currency: one balance for each combination of
// those fields.
const rm::Layout kBalanceLayout{94, 1024, 0, {{{1, 31, 0}}}, '\0'};

TEST(CashBalanceRoutinesTest, ABalanceIsReadInsertedAndUpdatedByItsKey) {
  const struct {
    const char* name;
    BalanceRoutine routine;
    const char* own_file;
    const char* other_file;
  } kRoutines[] = {{"VANTA02", &VANTA02, "HOST\\CASHBAL.DAT", "HOST\\CASHBALC.DAT"},
                   {"VANTA91", &VANTA91, "HOST\\CASHBALC.DAT", "HOST\\CASHBAL.DAT"}};
  for (const auto& r : kRoutines) {
    SCOPED_TRACE(r.name);
    // Made anew for each routine; otherwise the file left by the first would make the later check
    // for the other module's file fail.
    cambio::testing::TempRoot root;
    cambio::testing::CommonAreaBuffer common;
    std::string work_area(256, ' ');
    for (std::size_t i = 0; i < 256; ++i) work_area[i] = static_cast<char>(255 - i);
    const std::string work_before = work_area;

    // The probe holds the key; the rest is what the caller's record held before.
    std::string probe = balance("00000042", "840", 0, 0);
    // Everything after the 31 key bytes becomes Z. A read that finds nothing must leave the Zs,
    // and one that succeeds must replace them all.
    probe.replace(31, 63, std::string(63, 'Z'));
    Answer got = keep(r.routine, common.data(), "00005", probe, work_area);
    EXPECT_EQ(got.status, "0000004");
    EXPECT_EQ(got.record, probe) << "not found: untouched";

    EXPECT_EQ(
        keep(r.routine, common.data(), "00002", balance("00000042", "840", 150000, 0), work_area)
            .status,
        "0000000");
    EXPECT_EQ(
        keep(r.routine, common.data(), "00002", balance("00000042", "000", 0, 517500), work_area)
            .status,
        "0000000");
    got = keep(r.routine, common.data(), "00005", probe, work_area);
    EXPECT_EQ(got.status, "0000000");
    EXPECT_EQ(got.record, balance("00000042", "840", 150000, 0));

    // An update replaces the amounts and does not add to them: received stays 150000 and paid
    // becomes 20000. Adding would show below, where the expected sums are 150001 and 20001.
    EXPECT_EQ(keep(r.routine, common.data(), "00003", balance("00000042", "840", 150000, 20000),
                   work_area)
                  .status,
              "0000000");
    // An update must not create the balance it fails to find; the list of two records at the end
    // confirms it.
    EXPECT_EQ(
        keep(r.routine, common.data(), "00003", balance("00000099", "840", 1, 1), work_area).status,
        "0000004")
        << "no balance of that teller to update";
    // A balance inserted by another counter since this one found none: the insert adds to it.
    got = keep(r.routine, common.data(), "00002", balance("00000042", "840", 1, 1), work_area);
    EXPECT_EQ(got.status, "0000000");
    EXPECT_EQ(got.record, balance("00000042", "840", 150001, 20001))
        << "the sum, back to the caller";
    // Read again to show that the sum is in the file and not just in the record handed back.
    got = keep(r.routine, common.data(), "00005", probe, work_area);
    EXPECT_EQ(got.record, balance("00000042", "840", 150001, 20001));
    EXPECT_EQ(keep(r.routine, common.data(), "00001", probe, work_area).status, "0000000");
    EXPECT_EQ(work_area, work_before) << "the work area is the caller's";

    // Currency 000 comes first although it was inserted second, because the file is listed by key.
    EXPECT_EQ(cambio::testing::records_of(r.own_file, kBalanceLayout),
              (std::vector<std::string>{balance("00000042", "000", 0, 517500),
                                        balance("00000042", "840", 150001, 20001)}));
    EXPECT_EQ(cambio::testing::specification_of(r.own_file),
              cambio::testing::specification_image(kBalanceLayout));
    EXPECT_FALSE(
        std::filesystem::exists(root.path() / "HOST" / std::string(r.other_file).substr(5)))
        << "the other module's balances are not touched";
    rt_cancel(r.name);
  }
}

}  // namespace

namespace {

// Counters posting into one box at once: each reads the balance, adds its amount and writes it
// back (inserting it when none was there), as the movement posting does. Nothing is lost.
TEST(CashBalanceRoutinesTest, CountersSharingABoxLoseNoAmount) {
  // The total shows whether any posting was lost: 4 counters with 60 postings of 1,000.00 must
  // give 240,000.00, and one overwritten posting would leave it 1,000.00 short.
  constexpr int kCounters = 4;
  constexpr int kPostings = 60;
  constexpr std::int64_t kCents = 100000;  // 1,000.00 each
  cambio::testing::TempRoot root;
  std::vector<std::unique_ptr<cambio::testing::recmgr::Child>> counters;
  for (int c = 0; c < kCounters; ++c) {
    counters.push_back(std::make_unique<cambio::testing::recmgr::Child>(
        [](cambio::testing::recmgr::Channel& channel) {
          // Each counter waits here for the word to start, so that none gets ahead while the
          // others are still being made. The return values tell failures apart: 2 for no start, 3
          // for a bad read, 4 for a bad write.
          if (!channel.receive()) return 2;
          cambio::testing::CommonAreaBuffer common;
          std::string work_area(256, ' ');
          for (int n = 0; n < kPostings; ++n) {
            // Starts from a zero balance in each round, so an insert carries just this counter's
            // own 1,000.00.
            std::string record = balance("00000042", "840", 0, 0);
            const Answer read = keep(&VANTA02, common.data(), "00005", record, work_area);
            // Decides between update and insert below. Several counters may find no balance at
            // first and all insert; since an insert adds to a balance already there, two such
            // inserts give 2,000.00 in one record.
            const bool found = read.status == "0000000";
            if (!found && read.status != "0000004") return 3;
            std::string written = found ? read.record : record;
            const Record out(written.data(), written.size());
            cambio::fields::write(
                out, Packed{55, 15, 2},
                cambio::fields::read(cambio::fields::ConstRecord(written.data(), written.size()),
                                     Packed{55, 15, 2}) +
                    cambio::fields::Decimal::from_units(kCents, 2));
            if (keep(&VANTA02, common.data(), found ? "00003" : "00002", written, work_area)
                    .status != "0000000") {
              return 4;
            }
          }
          keep(&VANTA02, common.data(), "00001", balance("00000042", "840", 0, 0), work_area);
          return 0;
        }));
  }
  // Sent only after all the counters exist, so that their postings overlap.
  for (auto& counter : counters) ASSERT_TRUE(counter->channel().send("go"));
  for (auto& counter : counters) EXPECT_EQ(counter->wait(120000), 0);

  const auto records = cambio::testing::records_of("HOST\\CASHBAL.DAT", kBalanceLayout);
  // One record shows that the competing first inserts were joined and not stored side by side.
  ASSERT_EQ(records.size(), 1u);
  std::string expected = balance("00000042", "840", 0, 0);
  cambio::fields::write(Record(expected.data(), expected.size()), Packed{55, 15, 2},
                        cambio::fields::Decimal::from_units(kCounters * kPostings * kCents, 2));
  EXPECT_EQ(records[0], expected) << "every counter's every amount is in the balance";
}

}  // namespace
