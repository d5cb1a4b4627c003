// The file-location lookup against a scripted host: what it asks KEPLA02, Keplr995 and KEPLR01,
// and what it leaves in the owner's fields and the caller's.
#include "module/access/location_lookup.hpp"

#include <gtest/gtest.h>

#include <string>

#include "cambio/runtime.h"
#include "records/common_area.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/host_double.hpp"

namespace {

namespace ca = cambio::records::common_area;
using cambio::testing::Arguments;

// Sets the exact width both ways: short text gains spaces and longer text is cut, so a field after
// it in an entry cannot shift.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// A file-location entry as KEPLA02 returns it.
std::string entry(const std::string& first, const std::string& length, const std::string& page) {
  // The parts add up to 8 + 44 + 44 + 70 + 4 + 4 = 174 bytes, the width given to the KEPLA02
  // double. Both length and page must therefore be four digits.
  return padded("ZUVOA07 ", 8) + padded(first, 44) + padded("SECOND", 44) + std::string(70, ' ') +
         length + page;
}

// Each test scripts what KEPLA02 answers, calls run once or more and then reads two sides: the
// calls the doubles recorded, and the members below, which stand for the caller's and the owner's
// fields. SetUp fills those members with values the lookup would not produce, so a field left
// alone can be told from one that was written.
class LocationLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The double passes on to the real conversion, because the lookup goes on working with the
    // upper-cased name and location.
    host_.fake("RT_TOUPPER", {8, 2}, [](const Arguments& a) { return RT_TOUPPER(a[0], a[1]); });
    host_.fake("Keplr995", {0, 8, 44, 44});
    host_.fake("KEPLR01", {0, 8, 44, 2, 2, 2});
    host_.fake("KEPLR31", {0, 8, 2, 2});
    cambio::fields::write(common_.record(), ca::run_mode, "1");
    cambio::fields::write(common_.record(), ca::current_routine, "ZUVOR02");
    // Exactly eight bytes with no terminator, in lower case so that the conversion shows. The
    // location is filled with L to reveal whether it was cleared.
    std::memcpy(routine_name_, "zuvoa07 ", 8);
    std::memset(location_, 'L', 44);
    // Two spaces are not a binary zero, so a status set to 0 is distinguishable from one that was
    // not touched.
    rm_status_.bytes[0] = rm_status_.bytes[1] = ' ';
  }

  // The first group of pointers is what the caller gets back and the second the owner's working
  // fields. All of them point into the fixture, so a second run in one test starts from what the
  // first left.
  void run() {
    lookup_.run(common_.data(),
                {routine_name_, location_, &record_length_, &page_size_, &rm_status_, result_},
                {operation_, status_, key_number_, open_mode_});
  }

  cambio::testing::HostDouble host_;
  cambio::testing::CommonAreaBuffer common_;
  cambio::fx::LocationLookup lookup_;
  char routine_name_[8];
  char location_[44];
  cambio::fx::Binary16Field record_length_, page_size_, rm_status_;
  char result_[2] = {' ', ' '};
  // These four arrays keep room for a terminator after the field itself, which lets the tests
  // compare them as C strings.
  char operation_[6] = "00009";
  char status_[8] = "0000000";
  char key_number_[5] = "0002";
  char open_mode_[4] = "00r";
};

TEST_F(LocationLookupTest, FoundEntryGivesLocationLengthAndPageSize) {
  host_.fake("KEPLA02", {0, 5, 174, 7, 4, 3}, [](const Arguments& a) {
    a.set(2, entry("c:\\data\\zuvoa07.dat", "0267", "1024"));
    a.set(3, "0000000");
    return 0;
  });
  run();
  const auto asked = host_.calls("KEPLA02");
  ASSERT_EQ(asked.size(), 1u);
  // The table is read with operation 00005 and key number 0000, although the caller's fields hold
  // 00009 and 0002. The lookup has to put its own values in for the read and the old ones back
  // afterwards.
  EXPECT_EQ(asked[0].arguments[1], "00005");
  EXPECT_EQ(asked[0].arguments[2].substr(0, 8), "ZUVOA07 ") << "the name is upper-cased first";
  EXPECT_EQ(asked[0].arguments[4], "0000");
  EXPECT_EQ(asked[0].arguments[5], "00r");
  // The saved operation is six digits wide, so the five digits 00009 are kept as 000009.
  EXPECT_EQ(std::string(common_.data() + ca::saved_operation.offset, 6), "000009");

  EXPECT_EQ(std::string(location_, 44), padded("C:\\DATA\\ZUVOA07.DAT", 44));
  // The entry carries digits and the caller's field is binary: 0267 becomes 267.
  EXPECT_EQ(record_length_.get(), 267);
  EXPECT_EQ(page_size_.get(), 1024);
  EXPECT_EQ(rm_status_.get(), 0);
  ASSERT_EQ(host_.call_count("Keplr995"), 1u);
  const auto& events = host_.events();
  EXPECT_TRUE(events.back().cancel && events.back().name == "Keplr995")
      << "Keplr995 is cancelled right after its call";
  EXPECT_STREQ(operation_, "00009") << "the caller's fields come back as they were";
  EXPECT_STREQ(key_number_, "0002");
  EXPECT_STREQ(open_mode_, "00r");
  EXPECT_STREQ(status_, "0000000");
}

// Status 0000004 sends the lookup to KEPLR01. Its double sets nothing, so whatever is found in the
// fields afterwards was put there or left there by the lookup.
TEST_F(LocationLookupTest, NoEntryTakesTheDefaultLocationAndLeavesTheStatus) {
  host_.fake("KEPLA02", {0, 5, 174, 7, 4, 3}, cambio::testing::set_argument(3, "0000004"));
  std::string block_seen;
  host_.fake("KEPLR01", {0, 8, 44, 2, 2, 2}, [&](const Arguments&) {
    // The block has to be copied during the call, because it is back to spaces by the time run
    // returns. It holds the current routine's name from SetUp, padded to 52.
    block_seen.assign(common_.data() + ca::default_location_block.offset, 52);
    return 0;
  });
  run();
  EXPECT_EQ(block_seen, padded("ZUVOR02", 52));
  EXPECT_EQ(std::string(common_.data() + ca::default_location_block.offset, 52),
            std::string(52, ' '));
  const auto asked = host_.calls("KEPLR01");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].arguments[2], std::string(44, ' ')) << "location cleared before the call";
  EXPECT_EQ(asked[0].arguments[3], std::string("\0\0", 2));
  EXPECT_EQ(rm_status_.bytes[0], ' ') << "the record-manager status keeps its spaces";
  EXPECT_STREQ(status_, "0000004");
  EXPECT_EQ(host_.call_count("Keplr995"), 0u);
}

TEST_F(LocationLookupTest, LockedEntryIsReadAgainUntilItIsFree) {
  host_.fake("KEPLA02", {0, 5, 174, 7, 4, 3}, [](const Arguments& a) {
    a.set(2, entry("C:\\F.DAT", "0267", "0512"));
    a.set(3, "0000000");
    return 0;
  });
  // The scripted answers are used up first and the standing double answers after them: six locked
  // reads and one good one make the 7 calls expected.
  std::vector<cambio::testing::Response> locked(6, cambio::testing::set_argument(3, "0000084"));
  host_.script("KEPLA02", locked);
  run();
  EXPECT_EQ(host_.call_count("KEPLA02"), 7u);
  EXPECT_EQ(std::string(location_, 8), "C:\\F.DAT");
}

// In run mode 1 an entry without a first location leaves the status at its spaces, and the
// location shows the clearing done before the read instead of the L filling.
TEST_F(LocationLookupTest, BlankFirstLocationInNormalWorkSetsNothing) {
  host_.fake("KEPLA02", {0, 5, 174, 7, 4, 3}, [](const Arguments& a) {
    a.set(2, entry("", "0267", "0512"));
    a.set(3, "0000000");
    return 0;
  });
  run();
  EXPECT_EQ(std::string(location_, 44), std::string(44, ' '));
  EXPECT_EQ(rm_status_.bytes[0], ' ');

  // The same entry in run mode 2 is accepted, so its length and the zero status arrive despite the
  // blank location.
  cambio::fields::write(common_.record(), ca::run_mode, "2");
  run();
  EXPECT_EQ(record_length_.get(), 267) << "training work takes the entry as it is";
  EXPECT_EQ(rm_status_.get(), 0);
}

// The L filling must still be there when KEPLR01 is called. For other names the location is
// cleared by then, as the test without an entry shows.
TEST_F(LocationLookupTest, PrintQueueJobFileKeepsItsLocationBeforeTheRead) {
  std::memcpy(routine_name_, "HUSKA01 ", 8);
  host_.fake("KEPLA02", {0, 5, 174, 7, 4, 3}, cambio::testing::set_argument(3, "0000004"));
  run();
  EXPECT_EQ(host_.calls("KEPLR01")[0].arguments[2], std::string(44, 'L'))
      << "HUSKA01 is not cleared";
}

// The run ends inside the lookup, so the call is made in a child process. Expectations failing
// there would not reach the parent, which is why the double folds its three checks into the exit
// code: 42 if all hold, 1 if not.
TEST_F(LocationLookupTest, UnreadableTableIsReportedUnderKepla02AndEndsTheRun) {
  host_.fake("KEPLA02", {0, 5, 174, 7, 4, 3}, cambio::testing::set_argument(3, "0000012"));
  host_.fake("KEPLR31", {0, 8, 2, 2}, [this](const Arguments& a) {
    // The report happens with the flag up and the name set; exit code tells what it saw.
    const bool flag = common_.data()[ca::fatal_report_flag.offset] == 'S';
    // Operation and status arrive as two-byte binary values with the low byte first: 5 is 05 00
    // and 12 is 0C 00.
    const bool name = a.bytes(1) == "KEPLA02 ";
    const bool codes =
        a.bytes(2) == std::string("\x05\x00", 2) && a.bytes(3) == std::string("\x0C\x00", 2);
    return flag && name && codes ? 42 : 1;
  });
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(42), "");
}

// The report's own return code ends the run; a report that gives none (0) still ends it as a
// failure.
TEST_F(LocationLookupTest, ARunEndedOnAFailureNeverExitsAsASuccess) {
  host_.fake("KEPLA02", {0, 5, 174, 7, 4, 3}, cambio::testing::set_argument(3, "0000012"));
  // Without a handler the report gives no code of its own, which is the case where the lookup must
  // supply a failing exit code itself.
  host_.fake("KEPLR31", {0, 8, 2, 2});
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(RT_EXIT_FAILED_RUN), "");
}

}  // namespace
