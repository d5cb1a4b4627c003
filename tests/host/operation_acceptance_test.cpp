// VANTR51: the operations module accepts an operation or refuses it with the reason in the
// error log; and KEPLR999, which says once per session that the posting journal failed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cambio/runtime.h"
#include "records/common_area.hpp"
#include "records/exchange_movement.hpp"
#include "records/operation_context.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/temp_root.hpp"

extern "C" {
int VANTR51(void* common, void* operation_context, void* exchange_movement);
int KEPLR999(void* routing_letter, void* error_location);
}

namespace {

namespace ca = cambio::records::common_area;
namespace oc = cambio::records::operation_context;
namespace em = cambio::records::exchange_movement;
using cambio::fields::as_text;

// The reference host's records: operation-context of 512 bytes, exchange-movement of 128.
struct Operation {
  // Both records start as spaces, so a field that no setter touches is blank.
  std::string context = std::string(512, ' ');
  std::string movement = std::string(128, ' ');

  // Fills in an operation that VANTR51 accepts, so each case only has to spoil what it tests. The
  // branch 0101 has to match the one the test writes into the common area.
  Operation() {
    // as_text gives access to a digit field as characters, which lets the cases below write values
    // that are no number, such as a letter or a space.
    set_context(as_text(oc::transaction_number), "000123");
    set_context(as_text(oc::box_number), "001");
    set_movement(em::operation_branch, "0101");
    set_movement(as_text(em::movement_code), "00123");
    set_movement(as_text(em::operation_type), "01");
  }
  // The Record works on the string's own bytes, so the write changes the context that is later
  // passed to the module.
  void set_context(cambio::fields::Text field, std::string_view value) {
    cambio::fields::write(cambio::fields::Record(context.data(), context.size()), field, value);
  }
  void set_movement(cambio::fields::Text field, std::string_view value) {
    cambio::fields::write(cambio::fields::Record(movement.data(), movement.size()), field, value);
  }
};

class OperationAcceptanceTest : public ::testing::Test {
 protected:
  // Refusals are logged with date and time; the fixed clock makes the expected line exact.
  void SetUp() override { rt_set_clock("2026122209300000"); }
  void TearDown() override { rt_clear_clock(); }
};

TEST_F(OperationAcceptanceTest, AcceptsAGoodOperationAndRefusesEachBadOneWithItsReason) {
  using Change = std::function<void(Operation&)>;
  auto type = [](std::string value) -> Change {
    // The value is captured by copy because the returned function runs later, after this call's
    // parameter is gone.
    return [value](Operation& o) { o.set_movement(as_text(em::operation_type), value); };
  };
  // Each case gives a change to the good operation and the reason expected in the log. The types
  // are tested at both edges, 00 and 07, and with a space in place of the leading zero: ' 1' is
  // not taken for 01.
  const struct {
    const char* what;
    Change change;
    std::string reason;  // empty: accepted
  } kCases[] = {
      {"a purchase", type("01"), ""},
      {"a sale", type("02"), ""},
      {"type 03", type("03"), ""},
      {"type 04", type("04"), ""},
      {"the reversal of a purchase", type("05"), ""},
      {"the reversal of a sale", type("06"), ""},
      {"type 07", type("07"), "the operation type '07' is not one of 01 to 06"},
      {"type 00", type("00"), "the operation type '00' is not one of 01 to 06"},
      {"a blank type", type("  "), "the operation type '  ' is not one of 01 to 06"},
      {"a type ' 1'", type(" 1"), "the operation type ' 1' is not one of 01 to 06"},
      {"a movement code with a letter",
       [](Operation& o) { o.set_movement(as_text(em::movement_code), "0012A"); },
       "the movement code '0012A' is not five digits"},
      {"a transaction number with a space",
       [](Operation& o) { o.set_context(as_text(oc::transaction_number), "00012 "); },
       "the transaction number '00012 ' is not six digits"},
      {"a transaction number with a control byte",
       [](Operation& o) { o.set_context(as_text(oc::transaction_number), "0001\n3"); },
       "the transaction number '0001?3' is not six digits"},
      {"transaction zero",
       [](Operation& o) { o.set_context(as_text(oc::transaction_number), "000000"); },
       "the transaction number is zero"},
      {"another branch", [](Operation& o) { o.set_movement(em::operation_branch, "0202"); },
       "the operation branch '0202' is not the branch of the session, '0101'"},
      {"a box number with a space",
       [](Operation& o) { o.set_context(as_text(oc::box_number), " 01"); },
       "the box number ' 01' is not three digits"},
      {"the first broken rule is the one given",
       [](Operation& o) {
         // Two rules are broken at once. The branch is changed first, yet the reason must name the
         // movement code, which fixes the order of the checks: movement code before branch.
         o.set_movement(em::operation_branch, "0202");
         o.set_movement(as_text(em::movement_code), "ABCDE");
       },
       "the movement code 'ABCDE' is not five digits"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // With a new root for each case, no refusal logged by an earlier case can be in the log read
    // below.
    cambio::testing::TempRoot root;
    cambio::testing::CommonAreaBuffer common;
    cambio::fields::write(common.record(), ca::user_code, 42);
    cambio::fields::write(common.record(), ca::branch_code, "0101");
    // The 9 is neither of the two results, so the check of the flag fails if VANTR51 leaves it
    // alone, whether it accepts or refuses.
    cambio::fields::write(common.record(), ca::error_flag, "9");
    // Taken after the three writes above, so it holds the 9 in the error flag as well.
    const std::vector<char> common_before(common.data(), common.data() + ca::kLength);
    Operation operation;
    c.change(operation);
    const Operation before = operation;

    VANTR51(common.data(), operation.context.data(), operation.movement.data());

    // The flag becomes 0 for an accepted operation and 1 for a refused one.
    EXPECT_EQ(common.data()[ca::error_flag.offset], c.reason.empty() ? '0' : '1');
    // The log repeats the six characters of the transaction number even when they are the fault. A
    // control byte is shown as a question mark, so 0001, newline, 3 appears as 0001?3 and the
    // refusal stays on one line.
    const std::string transaction(operation.context.substr(oc::transaction_number.offset, 6));
    EXPECT_EQ(root.read("HOST/ERRORS.LOG"),
              c.reason.empty()
                  ? ""
                  : "20261222 09300000 user=00000042 branch=0101 routine=VANTR51  refused the "
                    "operation of transaction " +
                        std::string(transaction == "0001\n3" ? "0001?3" : transaction) + ": " +
                        c.reason + "\n");
    EXPECT_EQ(operation.context, before.context) << "the records are read only";
    EXPECT_EQ(operation.movement, before.movement);
    std::vector<char> common_after(common.data(), common.data() + ca::kLength);
    // The flag is the one byte allowed to change; setting it back to 9 lets all the others be
    // compared with the copy made before the call.
    common_after[ca::error_flag.offset] = '9';
    EXPECT_TRUE(common_after == common_before) << "nothing but the error flag is written";
  }
}

// KEPLR999 has to remember between calls that it has logged the failure; the test relies on no
// earlier call in the same process having reported INTEGRA1.
TEST(IntegrationMonitorTest, AJournalFailureIsLoggedOncePerSession) {
  cambio::testing::TempRoot root;
  char letter[] = "V";
  // The location field has eight characters: ZUVOR02 needs a space to fill it, INTEGRA1 does not.
  char other[] = "ZUVOR02 ";
  char journal[] = "INTEGRA1";
  KEPLR999(letter, other);
  EXPECT_EQ(root.read("HOST/ERRORS.LOG"), "") << "no news";
  KEPLR999(letter, journal);
  KEPLR999(letter, journal);
  // A call with another location in between must not make the next INTEGRA1 news again.
  KEPLR999(letter, other);
  KEPLR999(letter, journal);
  const std::string log = root.read("HOST/ERRORS.LOG");
  ASSERT_FALSE(log.empty());
  // If the first newline is also the last character, the log holds exactly one line.
  EXPECT_EQ(log.find('\n'), log.size() - 1) << "one line:\n" << log;
  // Only one space follows KEPLR999 here, since the name already fills its eight characters.
  EXPECT_NE(log.find("routine=KEPLR999 the posting journal failed in this session (error "
                     "location INTEGRA1)"),
            std::string::npos)
      << log;
  EXPECT_STREQ(journal, "INTEGRA1");
  EXPECT_STREQ(letter, "V");
}

}  // namespace
