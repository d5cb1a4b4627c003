// ZUVOR04 against scripted movement and balance routines: the two legs byte for byte, the sides
// and movement dates by operation type, the routing, the teller's cash balance inserted and then
// updated, the journal entries, the error flag and report of a step the host does not take, and
// the close-down that runs whatever happened.
#include "module/posting/movement_posting.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "module/frame/usage_trace.hpp"
#include "records/cash_balance.hpp"
#include "records/common_area.hpp"
#include "records/exchange_amounts.hpp"
#include "records/exchange_movement.hpp"
#include "records/journal_entry.hpp"
#include "records/movement.hpp"
#include "records/operation_context.hpp"
#include "runtime/fields/copy.hpp"
#include "tests/module/posting/posting_fixture.hpp"
#include "tests/support/field_images.hpp"
#include "tests/support/host_double.hpp"

namespace {

using cambio::testing::binary16;
using cambio::testing::u16;

namespace ca = cambio::records::common_area;
namespace cb = cambio::records::cash_balance;
namespace ea = cambio::records::exchange_amounts;
namespace em = cambio::records::exchange_movement;
namespace je = cambio::records::journal_entry;
namespace mr = cambio::records::movement;
namespace oc = cambio::records::operation_context;
namespace trace = cambio::fx::usage_trace;
using cambio::testing::Arguments;
using cambio::testing::packed;
using cambio::testing::padded;

// Widths in bytes by argument position: argument 1 is the operation as five digits, 2 the movement
// record, 11 the status as seven digits. The helpers and scripted answers address arguments by
// these positions, so an entry added or removed here shifts the status index used in
// set_argument(11, ...).
const std::vector<std::size_t> kMovementWidths = {0,   5,   279, 256, 256, 256, 256,
                                                  256, 256, 256, 256, 7,   4,   3};
// The same idea for the balance routines, with a shorter list: the operation is again argument 1
// and the record argument 2, but the status is argument 4.
const std::vector<std::size_t> kBalanceWidths = {0, 5, 94, 256, 7, 4, 3};

// Every movement routine is faked, also those no routing case below selects, so that a leg sent to
// the wrong one is counted.
const char* const kMovementRoutines[] = {"VANTA04", "VANTA16",  "JAMBA90", "CRIVA15",
                                         "MOZKA10", "GLIRA141", "WEMBA02", "JAMBA216",
                                         "YARFA02", "VANTA42",  "LUDGA15", "QOTSA04"};

// Writes through the text view of a field whatever its own type, so digits go in as characters.
// Packed fields cannot be set this way; the builders below replace their bytes with packed()
// instead.
template <class Field>
void put(std::string& record, Field field, std::string_view text) {
  cambio::fields::write(cambio::fields::Record(record.data(), record.size()),
                        cambio::fields::as_text(field), text);
}

// A leg as the session of the fixture posts it.
struct Leg {
  // The amount and date are plain decimal text, packed only when the expected record is built. The
  // side is one digit.
  std::string currency, side, amount, movement_date;
};

// Builds the whole record a leg must produce, so a byte changed anywhere in it fails the
// comparison. Operation type, cash flag and description are read from the records given: a test
// that changes the type has to do so before it calls this.
std::string expected_movement(const cambio::testing::OperationRecords& r, const Leg& leg) {
  // The record starts as character zeros, so a position no line below sets is expected to hold
  // '0', where the balance record starts as blanks.
  std::string m(mr::kLength, '0');
  put(m, mr::operation_branch, "0001");
  put(m, mr::box_number, "007");
  put(m, mr::business_date, cambio::testing::kBusinessDate);
  put(m, mr::user_code, "00000101");
  put(m, mr::movement_currency, leg.currency);
  put(m, mr::movement_group, "010");
  put(m, mr::operation_type, r.movement.substr(em::operation_type.offset, 2));
  put(m, mr::movement_side, leg.side);
  put(m, mr::movement_number, "2345");
  put(m, mr::cash_balance_flag, r.movement.substr(em::cash_balance_flag.offset, 1));
  put(m, mr::transaction_number, "000123");
  put(m, mr::audit_code, "00000007");
  put(m, mr::posting_time, cambio::testing::kTime);
  put(m, mr::operation_description, r.movement.substr(em::operation_description.offset, 25));
  put(m, mr::context_code, "CCD");
  put(m, mr::document, "CI4711000001");
  put(m, mr::context_reference, "REF0000001");
  // Fifteen packed amounts of 8 bytes each, from offset 153 up to 272: 15 digits and a sign take
  // 16 half-bytes. They are zeroed first and the leg's own amount is written afterwards, so that
  // the loop cannot wipe it.
  for (std::size_t i = 0; i < 15; ++i) m.replace(153 + 8 * i, 8, packed("0", 15, 0));
  m.replace(mr::leg_amount.offset, 8, packed(leg.amount, 15, 2));
  put(m, mr::end_mark, "1");
  // Eight digits and a sign need nine half-bytes, hence 5 bytes. A six-digit date such as 261220
  // packs as 00261220.
  m.replace(mr::movement_date.offset, 5, packed(leg.movement_date, 8, 0));
  return m;
}

// Builds the balance record of one currency with its two running totals. The identifying fields
// are text; the three other amounts are expected to stay a packed zero, not blanks.
std::string expected_balance(const std::string& currency, const std::string& side_1,
                             const std::string& side_2) {
  std::string b(cb::kLength, ' ');
  put(b, cb::operation_branch, "0001");
  put(b, cb::user_code, "00000101");
  put(b, cb::zeros, "00000");
  put(b, cb::box_number, "007");
  put(b, cb::operation_date, "20261222");
  put(b, cb::currency, currency);
  // Each replacement takes out 8 bytes and puts 8 in, which keeps the record length and the
  // offsets after it unchanged.
  b.replace(cb::first_amount.offset, 8, packed("0", 15, 2));
  b.replace(cb::second_amount.offset, 8, packed("0", 15, 2));
  b.replace(cb::third_amount.offset, 8, packed("0", 15, 2));
  b.replace(cb::side_1_total.offset, 8, packed(side_1, 15, 2));
  b.replace(cb::side_2_total.offset, 8, packed(side_2, 15, 2));
  return b;
}

class MovementPostingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is fixed before anything posts, because the expected movements carry the fixture's
    // business date and time.
    rt_set_clock(std::string(cambio::testing::kClock).c_str());
    cambio::testing::set_up_session(common_);
    records_ = cambio::testing::purchase_records();
    // The operations record as the purchase posting hands it on.
    put(records_.amounts, ea::operation_date, "20261222");
    // The amounts record has an operation type of its own beside the one in the movement record;
    // the tests that post another type change it through set_type.
    put(records_.amounts, ea::operation_type, "01");
    host_.fake("Keplr974", {0, trace::kLength});
    host_.fake("Tobra04", {0, 5, trace::kLength, trace::kExtensionLength, 7, 4, 3});
    host_.fake("KEPLR31", {0, 8, 2, 2});
    // The fake hands the call on to the real routine, so the names it works on are really
    // upper-cased while the call is still recorded.
    host_.fake("RT_TOUPPER", {10, 2}, [](const Arguments& a) { return RT_TOUPPER(a[0], a[1]); });
    // RECMGR answers its status as a 16-bit binary number in argument 1, not as seven digits like
    // the movement and balance routines. Zero is success.
    host_.fake("RECMGR", {2, 2, 0, je::kLength, 2, 0, 2, 0, 0},
               cambio::testing::set_argument(1, u16(0)));
    for (const char* routine : kMovementRoutines) {
      // By default every movement call succeeds; a test wanting a refusal scripts its own answers
      // over this.
      host_.fake(routine, kMovementWidths, cambio::testing::set_argument(11, "0000000"));
    }
    // The balance routines keep their balances in a table, as the host's files would.
    for (const char* routine : {"VANTA02", "VANTA91"}) {
      // The routine's name is captured by value, since each of the two fakes must keep using its
      // own table after the loop has moved on.
      host_.fake(routine, kBalanceWidths,
                 [this, routine](const Arguments& a) { return balance_file(routine, a); });
    }
  }

  // Plays one balance file: 00005 reads by key, 00002 and 00003 store, and anything else, such as
  // the close 00001, just succeeds. The state lives in balances_ and lasts from one post to the
  // next until a test clears it, which is what lets a second post find the first one's totals.
  int balance_file(const std::string& routine, const Arguments& a) {
    auto& file = balances_[routine];
    const std::string op(a.bytes(1));
    // The key is the first 31 bytes of the record. The six identifying values of expected_balance
    // have 4, 8, 5, 3, 8 and 3 characters, 31 in all, ending with the currency, so each currency
    // gets a balance of its own.
    const std::string key(a[2], 31);
    if (op == "00005") {
      const auto found = file.find(key);
      if (found == file.end()) {
        // Status 4 is the answer for no such balance, on which the posting goes on to insert one.
        // The caller's record is left untouched.
        a.set(4, "0000004");
      } else {
        a.set(2, found->second);
        a.set(4, "0000000");
      }
    } else if (op == "00002" || op == "00003") {
      // Insert and update store alike: an insert over an existing key is not refused here. Whether
      // the right one was asked for is checked by the tests, from the operation codes.
      file[key] = std::string(a[2], cb::kLength);
      a.set(4, "0000000");
    } else {
      a.set(4, "0000000");
    }
    return 0;
  }
  void TearDown() override { rt_clear_clock(); }

  // The buffers are passed by address and the tests read the outcome back from them, such as the
  // error flag in common_ and the routing letter in records_.context. What one post leaves there
  // is the input of the next.
  int post() {
    return ZUVOR04(common_.data(), records_.context.data(), records_.movement.data(),
                   records_.currency.data(), records_.amounts.data());
  }
  // Returns the records passed with one operation code, in call order. It fits only routines that
  // take the operation as argument 1 and the record as argument 2; RECMGR has its code in argument
  // 0 and is read by journal_entries.
  std::vector<std::string> calls_of(const std::string& routine, const std::string& op) const {
    std::vector<std::string> records;
    for (const auto& call : host_.calls(routine)) {
      if (call.arguments[1] == op) records.push_back(call.arguments[2]);
    }
    return records;
  }
  // The calls and cancels in order: a movement or balance routine with its operation, RECMGR
  // with its code; the upper-casing of the journal's names left out.
  std::vector<std::string> trail() const {
    std::vector<std::string> out;
    for (const auto& event : host_.events()) {
      if (event.cancel) {
        out.push_back("cancel " + event.name);
      } else if (event.name == "RECMGR") {
        out.push_back("RECMGR " + std::to_string(binary16(event.arguments[0])));
      } else if (event.name == "RT_TOUPPER") {
        continue;
      } else if (event.arguments.size() > 2 && event.arguments[1].size() == 5 &&
                 event.name != "Tobra04") {
        // Movement and balance routines are told by their shape, a second argument of 5 bytes.
        // Tobra04 has that shape too and is excluded by name; KEPLR31 has 8 bytes there and is
        // listed by its name alone.
        out.push_back(event.name + " " + event.arguments[1]);
      } else {
        out.push_back(event.name);
      }
    }
    return out;
  }
  // Journal entries written: (target, kind, data of the given length).
  struct Entry {
    std::string target, kind, data;
  };
  // Takes the inserts alone from the RECMGR calls, leaving out open and close. The caller chooses
  // how much data to see: 279 bytes to compare a movement, or the balance length. Each entry is
  // also checked to name ZUVOR04 as its writer.
  std::vector<Entry> journal_entries(std::size_t data_length) const {
    std::vector<Entry> entries;
    for (const auto& call : host_.calls("RECMGR")) {
      if (binary16(call.arguments[0]) != RECMGR_OP_INSERT) continue;
      const std::string& e = call.arguments[3];
      entries.push_back({e.substr(je::journal_target.offset, 10),
                         e.substr(je::journal_kind.offset, 2),
                         e.substr(je::data.offset, data_length)});
      EXPECT_EQ(e.substr(je::journal_writer.offset, 10), padded("ZUVOR04", 10));
    }
    return entries;
  }

  cambio::testing::CommonAreaBuffer common_;
  cambio::testing::HostDouble host_;
  cambio::testing::OperationRecords records_;
  // Routine name, then 31-byte key, then the stored record. VANTA02 and VANTA91 have separate
  // tables, so a balance kept in one is not found through the other.
  std::map<std::string, std::map<std::string, std::string>> balances_;
};

TEST_F(MovementPostingTest, PurchasePostsBothLegsTheirBalancesAndJournalsEach) {
  post();
  const auto legs = calls_of("VANTA04", "00002");
  ASSERT_EQ(legs.size(), 2u);
  const std::string leg_1 = expected_movement(records_, {"840", "1", "1000.00", "20261222"});
  const std::string leg_2 = expected_movement(records_, {"000", "2", "3756.00", "20261222"});
  EXPECT_EQ(legs[0], leg_1);
  EXPECT_EQ(legs[1], leg_2);

  // The purchase adds the foreign amount to side 1 of its currency and the local amount to side 2
  // of currency 000. Two inserts are expected, as the tables start empty.
  const std::string balance_1 = expected_balance("840", "1000.00", "0");
  const std::string balance_2 = expected_balance("000", "0", "3756.00");
  EXPECT_EQ(calls_of("VANTA02", "00002"), (std::vector<std::string>{balance_1, balance_2}));

  // The journal follows the posting order: movement, then its balance, for leg 1 and then leg 2. A
  // balance is shorter than a movement, so the rest of the 279 bytes read must be blank.
  const auto entries = journal_entries(279);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].target, padded("VANTA04", 10));
  EXPECT_EQ(entries[0].data, leg_1);
  EXPECT_EQ(entries[1].target, padded("VANTA02", 10));
  EXPECT_EQ(entries[1].kind, "00");
  EXPECT_EQ(entries[1].data.substr(0, cb::kLength), balance_1);
  EXPECT_EQ(entries[1].data.substr(cb::kLength), std::string(279 - cb::kLength, ' '));
  EXPECT_EQ(entries[2].data, leg_2);
  EXPECT_EQ(entries[3].data.substr(0, cb::kLength), balance_2);

  // Close-down: the balance routine and the movement routine closed, then the journal.
  EXPECT_EQ(calls_of("VANTA02", "00001").size(), 1u);
  EXPECT_EQ(calls_of("VANTA04", "00001").size(), 1u);
  const auto journal = host_.calls("RECMGR");
  EXPECT_EQ(binary16(journal.front().arguments[0]), RECMGR_OP_OPEN);
  EXPECT_EQ(binary16(journal.back().arguments[0]), RECMGR_OP_CLOSE);
  EXPECT_EQ(records_.context[oc::routing_letter.offset], 'V') << "a blank letter comes back V";
  EXPECT_EQ(host_.call_count("KEPLR31"), 0u);
  EXPECT_EQ(common_.data()[ca::error_flag.offset], '0');
}

TEST_F(MovementPostingTest, SidesAndMovementDatesFollowTheOperationType) {
  const struct {
    const char* type;
    const char* side_1;
    const char* side_2;
    const char* date_1;  // leg 2 always carries the business date
  } kCases[] = {{"01", "1", "2", "20261222"}, {"02", "2", "1", "20261222"},
                {"03", "0", "0", "20261222"}, {"04", "0", "0", "20261222"},
                {"05", "2", "1", "261220"},   {"06", "1", "2", "261220"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.type);
    host_.clear_events();
    // Without this the second type would find the balances of the first, and the cases would not
    // start alike.
    balances_.clear();
    cambio::testing::set_type(records_, c.type);
    post();
    const auto legs = calls_of("VANTA04", "00002");
    ASSERT_EQ(legs.size(), 2u);
    // The expected records are built after set_type, so they carry the type and description of the
    // case at hand.
    EXPECT_EQ(legs[0], expected_movement(records_, {"840", c.side_1, "1000.00", c.date_1}));
    EXPECT_EQ(legs[1], expected_movement(records_, {"000", c.side_2, "3756.00", "20261222"}));
  }
}

// An operation and its reversal leave the teller's cash as it was: each currency's balance holds
// as much on one side as on the other.
TEST_F(MovementPostingTest, AReversalTakesTheCashOfItsOperationBackOut) {
  for (const char* type : {"01", "02"}) {
    SCOPED_TRACE(type);
    host_.clear_events();
    balances_.clear();
    cambio::testing::set_type(records_, type);
    post();
    rt_cancel("ZUVOR04");
    // Type 05 reverses 01, and 06 reverses 02. For 01, currency 840 first gets 1000.00 on side 1,
    // then 05 puts 1000.00 on side 2; currency 000 gets 3756.00 on side 2, then on side 1.
    cambio::testing::set_type(records_, std::string(type) == "01" ? "05" : "06");
    post();
    rt_cancel("ZUVOR04");
    // The original operation inserts both balances and the reversal updates them, so the two
    // updates hold the final totals. They are the same for both types, only reached from opposite
    // sides.
    const auto updates = calls_of("VANTA02", "00003");
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0], expected_balance("840", "1000.00", "1000.00"));
    EXPECT_EQ(updates[1], expected_balance("000", "3756.00", "3756.00"));
  }
}

// Type 03 gives both legs side 0. Such an amount is added to the second total, like side 2, and
// the first stays zero.
TEST_F(MovementPostingTest, SideZeroAmountsGoToTheSecondTotal) {
  cambio::testing::set_type(records_, "03");
  post();
  EXPECT_EQ(calls_of("VANTA02", "00002"),
            (std::vector<std::string>{expected_balance("840", "0", "1000.00"),
                                      expected_balance("000", "0", "3756.00")}));
}

TEST_F(MovementPostingTest, FirstBalanceOfTheDayIsInsertedTheNextOneUpdated) {
  post();
  // Forgets the calls of the first post but not its balances, so what is counted below belongs to
  // the second post alone.
  host_.clear_events();
  rt_cancel("ZUVOR04");
  post();
  EXPECT_TRUE(calls_of("VANTA02", "00002").empty());
  // The second post reads the stored totals and adds its own: 1000.00 + 1000.00 = 2000.00 and
  // 3756.00 + 3756.00 = 7512.00.
  EXPECT_EQ(calls_of("VANTA02", "00003"),
            (std::vector<std::string>{expected_balance("840", "2000.00", "0"),
                                      expected_balance("000", "0", "7512.00")}));
  const auto entries = journal_entries(cb::kLength);
  ASSERT_EQ(entries.size(), 4u);
  // Entries 1 and 3 are the balances. Kind 01 marks an update, where the first post of the day
  // journals its inserts as 00.
  EXPECT_EQ(entries[1].kind, "01");
  EXPECT_EQ(entries[3].kind, "01");
}

// A cash balance whose total would get more digits than its field is left as it is: the posting
// ends with its error, where the total would have been stored cut.
TEST_F(MovementPostingTest, ATotalThatWouldNotFitItsFieldLeavesTheBalanceAsItIs) {
  // Thirteen digits and two decimals fill the 15 digits of a packed total exactly. Posting the
  // amount twice gives 19999999999999.98, which needs 16.
  cambio::testing::set_amounts(records_, "9999999999999.99", "9999999999999.99");
  post();
  ASSERT_EQ(common_.data()[ca::error_flag.offset], '0') << "the first fits";
  host_.clear_events();
  rt_cancel("ZUVOR04");
  post();
  EXPECT_EQ(common_.data()[ca::error_flag.offset], '1');
  EXPECT_TRUE(calls_of("VANTA02", "00003").empty()) << "no balance rewritten";
}

TEST_F(MovementPostingTest, WithoutCashMovementTheBalanceRoutineIsOnlyClosed) {
  // With the flag at 1 no balance is read or written for either leg, and the journal holds no
  // balance entries. The close 00001 is still sent.
  put(records_.movement, em::cash_balance_flag, "1");
  post();
  const auto balance_calls = host_.calls("VANTA02");
  ASSERT_EQ(balance_calls.size(), 1u);
  EXPECT_EQ(balance_calls[0].arguments[1], "00001");
  EXPECT_EQ(journal_entries(279).size(), 2u) << "the two movements only";
}

TEST_F(MovementPostingTest, RoutingLetterNamesTheMovementRoutineAndTheBalanceFile) {
  const struct {
    char letter;
    const char* movements;
    const char* balances;
  } kCases[] = {{'V', "VANTA04", "VANTA02"},  {'C', "VANTA16", "VANTA91"},
                {'A', "JAMBA90", "VANTA02"},  {'L', "GLIRA141", "VANTA02"},
                {'N', "JAMBA216", "VANTA02"}, {'X', "QOTSA04", "VANTA02"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.letter);
    host_.clear_events();
    records_.context[oc::routing_letter.offset] = c.letter;
    post();
    EXPECT_EQ(calls_of(c.movements, "00002").size(), 2u);
    EXPECT_EQ(calls_of(c.movements, "00001").size(), 1u);
    // The balances are not cleared between letters. V inserts into VANTA02 and the later letters
    // sharing that file update what it left, while C inserts into VANTA91, so inserts and updates
    // are counted together.
    EXPECT_EQ(calls_of(c.balances, "00002").size() + calls_of(c.balances, "00003").size(), 2u);
    std::size_t movement_calls = 0;
    for (const char* routine : kMovementRoutines) movement_calls += host_.call_count(routine);
    // Three calls over all twelve routines: two inserts and one close, already accounted for by
    // the routine of the letter.
    EXPECT_EQ(movement_calls, 3u) << "no other movement routine";
  }
}

TEST_F(MovementPostingTest, LetterOutsideTheTablePostsNoLegButStillClosesDown) {
  records_.context[oc::routing_letter.offset] = 'Z';
  post();
  for (const char* routine : kMovementRoutines) EXPECT_EQ(host_.call_count(routine), 0u);
  const auto balance_calls = host_.calls("VANTA02");
  ASSERT_EQ(balance_calls.size(), 1u);
  EXPECT_EQ(balance_calls[0].arguments[1], "00001");
  // Journalling did not start, as no movement was written, so there is no journal to close either.
  EXPECT_EQ(host_.call_count("RECMGR"), 0u);
  EXPECT_EQ(host_.call_count("Tobra04"), 1u);
  EXPECT_EQ(records_.context[oc::routing_letter.offset], 'Z');
}

// A step the host does not take raises error-flag and is reported under the routine that
// refused it, with the operation asked and the status answered; every other call is made as it
// would have been, with the same records, and the close-down runs.
TEST_F(MovementPostingTest, AFailedStepRaisesTheErrorFlagAndIsReportedUnderItsRoutine) {
  using Responses = std::vector<cambio::testing::Response>;
  const auto status = [](std::size_t index, const char* value) {
    // Answers a call by setting its status argument alone; the index is 11 for a movement routine
    // and 4 for a balance routine.
    return cambio::testing::set_argument(index, value);
  };
  const auto pass_on = [this](const char* routine) {
    // Lets a call through to the balance table, so that a script can place the refusal at a later
    // call, such as the insert after a normal read.
    return [this, routine](const Arguments& a) { return balance_file(routine, a); };
  };
  // What is expected depends on the step refused. A refused movement or balance write ends the
  // legs, so after a failed first insert or balance write there is no leg 2. After a refused
  // balance read or journal insert the posting goes on with leg 2. The trails spell out each of
  // these paths.
  const std::string purchase_1 = expected_movement(records_, {"840", "1", "1000.00", "20261222"});
  const std::string purchase_2 = expected_movement(records_, {"000", "2", "3756.00", "20261222"});
  const std::string balance_1 = expected_balance("840", "1000.00", "0");
  const std::string balance_2 = expected_balance("000", "0", "3756.00");
  const struct {
    const char* name;
    char letter;
    const char* failing;  // the routine scripted to fail
    Responses responses;
    const char* label;  // reported to KEPLR31
    int operation;
    int status;
    std::vector<std::string> trail;
    std::vector<std::string> legs;
    std::vector<std::string> balances;  // written, in order
  } kCases[] = {
      {"leg 1 insert",
       'V',
       "VANTA04",
       {status(11, "0000005")},
       "VANTA04 ",
       RECMGR_OP_INSERT,
       5,
       {"VANTA04 00002", "KEPLR31", "cancel KEPLR31", "VANTA02 00001", "VANTA04 00001"},
       {purchase_1},
       {}},
      {"leg 2 insert",
       'V',
       "VANTA04",
       {status(11, "0000000"), status(11, "0000018")},
       "VANTA04 ",
       RECMGR_OP_INSERT,
       18,
       {"VANTA04 00002", "RECMGR 0", "RECMGR 2", "VANTA02 00005", "VANTA02 00002", "RECMGR 2",
        "VANTA04 00002", "KEPLR31", "cancel KEPLR31", "VANTA02 00001", "VANTA04 00001", "RECMGR 1"},
       {purchase_1, purchase_2},
       {balance_1}},
      {"balance read",
       'V',
       "VANTA02",
       {status(4, "0000084")},
       "VANTA02 ",
       RECMGR_OP_GET_EQUAL,
       84,
       {"VANTA04 00002", "RECMGR 0", "RECMGR 2", "VANTA02 00005", "KEPLR31", "cancel KEPLR31",
        "VANTA04 00002", "RECMGR 2", "VANTA02 00005", "VANTA02 00002", "RECMGR 2", "VANTA02 00001",
        "VANTA04 00001", "RECMGR 1"},
       {purchase_1, purchase_2},
       {balance_2}},
      {"balance insert",
       'V',
       "VANTA02",
       {pass_on("VANTA02"), status(4, "0000018")},
       "VANTA02 ",
       RECMGR_OP_INSERT,
       18,
       {"VANTA04 00002", "RECMGR 0", "RECMGR 2", "VANTA02 00005", "VANTA02 00002", "KEPLR31",
        "cancel KEPLR31", "VANTA02 00001", "VANTA04 00001", "RECMGR 1"},
       {purchase_1},
       {balance_1}},
      {"balance update of module C",
       'C',
       "VANTA91",
       {pass_on("VANTA91"), status(4, "0000080")},
       "VANTA91 ",
       RECMGR_OP_UPDATE,
       80,
       {"VANTA16 00002", "RECMGR 0", "RECMGR 2", "VANTA91 00005", "VANTA91 00003", "KEPLR31",
        "cancel KEPLR31", "VANTA91 00001", "VANTA16 00001", "RECMGR 1"},
       {purchase_1},
       {expected_balance("840", "2000.00", "0")}},
      {"journal insert",
       'V',
       "RECMGR",
       {cambio::testing::set_argument(1, u16(0)),
        cambio::testing::set_argument(1, u16(RECMGR_STATUS_IO_ERROR))},
       "INTEGRA1",
       RECMGR_OP_INSERT,
       RECMGR_STATUS_IO_ERROR,
       {"VANTA04 00002", "RECMGR 0", "RECMGR 2", "KEPLR31", "cancel KEPLR31", "VANTA02 00005",
        "VANTA02 00002", "RECMGR 2", "VANTA04 00002", "RECMGR 2", "VANTA02 00005", "VANTA02 00002",
        "RECMGR 2", "VANTA02 00001", "VANTA04 00001", "RECMGR 1"},
       {purchase_1, purchase_2},
       {balance_1, balance_2}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case has to start clean: the module cancelled, the recorded calls and the balances
    // dropped, and below them the letter and the error flag set again, since a post leaves V in a
    // blank letter and the case before has raised the flag.
    rt_cancel("ZUVOR04");
    host_.clear_events();
    balances_.clear();
    if (c.letter == 'C') {
      // Module C's teller already has a balance of the day in the foreign currency.
      balances_["VANTA91"][balance_1.substr(0, 31)] = balance_1;
    }
    records_.context[oc::routing_letter.offset] = c.letter;
    cambio::fields::write(common_.record(), ca::error_flag, "0");
    // The scripted answers are used up one per call; after them the routine answers as set up in
    // SetUp. That is how, after the refused read of leg 1, leg 2 finds no balance and inserts one.
    host_.script(c.failing, c.responses);
    post();

    EXPECT_EQ(common_.data()[ca::error_flag.offset], '1');
    std::vector<std::string> trail = c.trail;
    // These two calls end every trail, whichever step failed, so they are added here and not
    // repeated in each case.
    trail.insert(trail.end(), {"Keplr974", "Tobra04"});
    EXPECT_EQ(this->trail(), trail);
    const auto reports = host_.calls("KEPLR31");
    ASSERT_EQ(reports.size(), 1u);
    // The label is 8 bytes wide, hence the blank after VANTA04. A refused journal call is reported
    // as INTEGRA1, not under the name RECMGR.
    EXPECT_EQ(reports[0].arguments[1], c.label);
    EXPECT_EQ(binary16(reports[0].arguments[2]), c.operation);
    // The status reaches the report as a binary number: the text 0000018 of a movement routine
    // arrives as 18.
    EXPECT_EQ(binary16(reports[0].arguments[3]), c.status);
    const char* movements = c.letter == 'C' ? "VANTA16" : "VANTA04";
    const char* balances = c.letter == 'C' ? "VANTA91" : "VANTA02";
    EXPECT_EQ(calls_of(movements, "00002"), c.legs);
    // Records count as written here when they were passed for writing, even if the call was
    // refused. Inserts are listed before updates, which keeps the call order because no case has
    // both.
    std::vector<std::string> written = calls_of(balances, "00002");
    for (const std::string& updated : calls_of(balances, "00003")) written.push_back(updated);
    EXPECT_EQ(written, c.balances);
  }
}

TEST_F(MovementPostingTest, JournalOffMakesNoRecordManagerCall) {
  // With the switch at 0 the journal is not even opened or closed, while both legs are still
  // posted.
  cambio::fields::write(common_.record(), ca::journal_switch, "0");
  post();
  EXPECT_EQ(calls_of("VANTA04", "00002").size(), 2u);
  EXPECT_EQ(host_.call_count("RECMGR"), 0u);
}

}  // namespace
