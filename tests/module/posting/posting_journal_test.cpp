// The journal step: the entry it writes, the Open it makes once, the sequence on a duplicate
// key, the reopen when somebody closed the journal, and the reports under "INTEGRA1": an entry
// that could not be written raises error-flag, a failed Close does not.
#include "module/posting/posting_journal.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "records/common_area.hpp"
#include "records/journal_entry.hpp"
#include "runtime/fields/copy.hpp"
#include "tests/module/posting/posting_fixture.hpp"
#include "tests/support/field_images.hpp"
#include "tests/support/host_double.hpp"

namespace {

using cambio::testing::binary16;
using cambio::testing::u16;

namespace ca = cambio::records::common_area;
namespace je = cambio::records::journal_entry;
using cambio::testing::Arguments;
using cambio::testing::packed;
using cambio::testing::padded;

// The entry a write of `data` makes for the session of the fixture.
std::string expected_entry(const std::string& target, const std::string& writer,
                           const std::string& kind, const std::string& sequence,
                           const std::string& data) {
  // Starts all blank and compares as a whole image, so a field the journal fills and this function
  // does not would show up as a difference.
  std::string entry(je::kLength, ' ');
  const cambio::fields::Record e(entry.data(), entry.size());
  cambio::fields::write(e, je::audit_id, "AUDIT-0001");
  cambio::fields::write(e, je::journal_target, target);
  cambio::fields::write(e, cambio::fields::as_text(je::entry_date), cambio::testing::kBusinessDate);
  cambio::fields::write(e, cambio::fields::as_text(je::entry_time), cambio::testing::kTime);
  cambio::fields::write(e, cambio::fields::as_text(je::journal_kind), kind);
  cambio::fields::write(e, cambio::fields::as_text(je::journal_sequence), sequence);
  cambio::fields::write(e, je::journal_writer, writer);
  cambio::fields::write(e, je::data, data);
  // The two codes are packed decimals: eight digits and a sign take nine half bytes, so five bytes
  // each. They go in as raw bytes, and replacing five with five keeps every later offset in place.
  entry.replace(je::user_code.offset, 5, packed("101", 8, 0));
  entry.replace(je::audit_code.offset, 5, packed("7", 8, 0));
  return entry;
}

// Google Test builds a new fixture for each test, so journal_ starts closed every time and keeps
// its open state only between the calls of one test.
class PostingJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt_set_clock(std::string(cambio::testing::kClock).c_str());
    cambio::testing::set_up_session(common_);
    // Passes through to the real routine. write() hands over "zuvoa02" and "Zuvor02", and the
    // expected entries hold both names in capitals.
    host_.fake("RT_TOUPPER", {10, 2}, [](const Arguments& a) { return RT_TOUPPER(a[0], a[1]); });
    host_.fake("KEPLR31", {0, 8, 2, 2});
    // The default answer for the whole test. A test that needs other statuses calls answer_all
    // again, or puts a script in front of it with answer_next.
    answer_all(RECMGR_STATUS_OK);
  }
  void TearDown() override { rt_clear_clock(); }

  // RECMGR answers every call with one status; op, status, data, data length, the first 44
  // bytes of the key buffer and the key number are recorded.
  void answer_all(int status) {
    host_.fake("RECMGR", {2, 2, 0, je::kLength, 2, 44, 2, 0, 0},
               cambio::testing::set_argument(1, u16(static_cast<std::uint16_t>(status))));
  }
  // Scripts the statuses of the next calls, one per call in order. Once the script is used up, the
  // answer of answer_all applies again: three scripted statuses and four calls leave the fourth
  // with RECMGR_STATUS_OK.
  void answer_next(const std::vector<int>& statuses) {
    std::vector<cambio::testing::Response> responses;
    for (int status : statuses) {
      responses.push_back(
          cambio::testing::set_argument(1, u16(static_cast<std::uint16_t>(status))));
    }
    host_.script("RECMGR", responses);
  }
  // The operation codes in call order, counted from the start of the test or from the last
  // clear_events.
  std::vector<int> operations() const {
    std::vector<int> ops;
    for (const auto& call : host_.calls("RECMGR")) ops.push_back(binary16(call.arguments[0]));
    return ops;
  }
  char error_flag() { return common_.data()[ca::error_flag.offset]; }
  // Returns what the journal returns: true means that the entry was not written, false covers both
  // a written entry and a journal that is switched off.
  bool write(const std::string& data = "THE RECORD") {
    return journal_.write(common_.data(), "zuvoa02", "Zuvor02", "00", data);
  }

  cambio::testing::CommonAreaBuffer common_;
  cambio::testing::HostDouble host_;
  cambio::fx::PostingJournal journal_;
};

TEST_F(PostingJournalTest, FirstEntryOpensTheJournalThenEveryEntryIsOneInsert) {
  EXPECT_FALSE(write());
  EXPECT_FALSE(write("SECOND"));
  // Two entries make three calls. A second Open here would mean that the journal had forgotten its
  // open state between writes.
  EXPECT_EQ(operations(), (std::vector<int>{RECMGR_OP_OPEN, RECMGR_OP_INSERT, RECMGR_OP_INSERT}));
  const auto calls = host_.calls("RECMGR");
  EXPECT_EQ(calls[0].arguments[5], padded("C:\\CAMBIO\\JOURNAL.DAT", 44));
  EXPECT_EQ(binary16(calls[0].arguments[6]), 0);
  EXPECT_EQ(binary16(calls[1].arguments[4]), 3571);
  EXPECT_EQ(calls[1].arguments[3],
            expected_entry("ZUVOA02", "ZUVOR02", "00", "00000", "THE RECORD"));
  EXPECT_EQ(calls[1].arguments[5], calls[1].arguments[3].substr(0, 44)) << "key buffer: the entry";
  EXPECT_EQ(calls[2].arguments[3], expected_entry("ZUVOA02", "ZUVOR02", "00", "00000", "SECOND"));
  EXPECT_TRUE(journal_.is_open());
  EXPECT_EQ(host_.call_count("KEPLR31"), 0u);
}

TEST_F(PostingJournalTest, NoRecordManagerCallWhenTheSwitchIsOff) {
  // "S" stands for a value that is neither "1" nor the plain "0": it too leaves the journal off,
  // for write as well as for close.
  for (const char* off : {"0", " ", "S"}) {
    cambio::fields::write(common_.record(), ca::journal_switch, off);
    EXPECT_FALSE(write());
    EXPECT_FALSE(journal_.close(common_.data()));
  }
  EXPECT_EQ(host_.call_count("RECMGR"), 0u);
}

TEST_F(PostingJournalTest, DuplicateKeysTakeTheNextSequence) {
  // The first status answers the Open, the next two refuse the Inserts with sequences 00000 and
  // 00001. The third Insert falls back to the default OK, which makes four calls.
  answer_next({RECMGR_STATUS_OK, RECMGR_STATUS_DUPLICATE_KEY, RECMGR_STATUS_DUPLICATE_KEY});
  EXPECT_FALSE(write());
  const auto calls = host_.calls("RECMGR");
  ASSERT_EQ(calls.size(), 4u);
  // Starts at 1 to step over the Open. Calls 1, 2 and 3 must carry 00000, 00001 and 00002.
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(calls[i].arguments[3].substr(je::journal_sequence.offset, 5),
              std::string("0000") + static_cast<char>('0' + i - 1));
  }
  EXPECT_EQ(host_.call_count("KEPLR31"), 0u);
}

TEST_F(PostingJournalTest, DuplicatesPastTheLastSequenceAreReported) {
  // Records the operation code only. This test makes 100,001 calls, and keeping a 3571-byte entry
  // for each would take some 357 MB.
  host_.fake("RECMGR", {2, 0, 0, 0, 0, 0, 0, 0, 0}, [](const Arguments& a) {
    std::int16_t op = 0;
    std::memcpy(&op, a[0], 2);
    // The Open must still succeed, otherwise the test would end there and never reach the
    // sequences.
    a.set(1, u16(op == RECMGR_OP_INSERT ? RECMGR_STATUS_DUPLICATE_KEY : 0));
    return 0;
  });
  EXPECT_TRUE(write());
  // One Open plus one Insert per sequence. After 99999 the journal gives up instead of starting
  // again from 00000, and reports once for the whole entry, not once per duplicate.
  EXPECT_EQ(host_.call_count("RECMGR"), 1u + 100'000u) << "sequences 00000 to 99999";
  const auto reports = host_.calls("KEPLR31");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].arguments[1], "INTEGRA1");
  EXPECT_EQ(binary16(reports[0].arguments[2]), RECMGR_OP_INSERT);
  EXPECT_EQ(binary16(reports[0].arguments[3]), RECMGR_STATUS_DUPLICATE_KEY);
  EXPECT_EQ(error_flag(), '1');
}

TEST_F(PostingJournalTest, JournalClosedElsewhereIsOpenedAgain) {
  EXPECT_FALSE(write());
  // Drops the calls of the first write but not the state of journal_, which still takes the
  // journal as open and so begins the second write with an Insert.
  host_.clear_events();
  // Insert refused, Open accepted, Insert repeated. The recovery is silent: no report and
  // error-flag untouched.
  answer_next({RECMGR_STATUS_FILE_NOT_OPEN, RECMGR_STATUS_OK, RECMGR_STATUS_OK});
  EXPECT_FALSE(write());
  EXPECT_EQ(operations(), (std::vector<int>{RECMGR_OP_INSERT, RECMGR_OP_OPEN, RECMGR_OP_INSERT}));
  EXPECT_EQ(host_.call_count("KEPLR31"), 0u);
  EXPECT_EQ(error_flag(), '0');
}

TEST_F(PostingJournalTest, RefusedOpenIsReportedAndTheEntryIsNotWritten) {
  answer_next({RECMGR_STATUS_FILE_NOT_FOUND});
  EXPECT_TRUE(write());
  // No Insert follows a refused Open, and the report carries the Open's own operation and status.
  EXPECT_EQ(operations(), std::vector<int>{RECMGR_OP_OPEN});
  const auto reports = host_.calls("KEPLR31");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].arguments[1], "INTEGRA1");
  EXPECT_EQ(binary16(reports[0].arguments[2]), RECMGR_OP_OPEN);
  EXPECT_EQ(binary16(reports[0].arguments[3]), RECMGR_STATUS_FILE_NOT_FOUND);
  EXPECT_EQ(error_flag(), '1');
  EXPECT_FALSE(journal_.is_open());
  // The script held one status, so the retry gets OK for its Open and its Insert: one call before
  // and two now make three.
  EXPECT_FALSE(write()) << "the next entry tries the Open again";
  EXPECT_EQ(operations().size(), 3u);
}

TEST_F(PostingJournalTest, CloseCountsStatus3AsClosedAndReportsOthers) {
  EXPECT_FALSE(journal_.close(common_.data())) << "not opened here: nothing to close";
  EXPECT_EQ(host_.call_count("RECMGR"), 0u);
  const struct {
    int status;
    bool reported;
  } kCases[] = {{RECMGR_STATUS_OK, false},
                {RECMGR_STATUS_FILE_NOT_OPEN, false},
                {RECMGR_STATUS_IO_ERROR, true}};
  // Each round needs an open journal, so it writes first. That works only because the round before
  // left the journal closed, whatever status its Close got.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.status);
    answer_all(RECMGR_STATUS_OK);
    ASSERT_FALSE(write());
    // Leaves only the Close to be counted; the Open and the Insert of this round are out of the
    // way.
    host_.clear_events();
    answer_all(c.status);
    EXPECT_EQ(journal_.close(common_.data()), c.reported);
    ASSERT_EQ(host_.call_count("RECMGR"), 1u);
    const auto close = host_.calls("RECMGR")[0];
    EXPECT_EQ(binary16(close.arguments[0]), RECMGR_OP_CLOSE);
    EXPECT_EQ(close.arguments[5], padded("C:\\CAMBIO\\JOURNAL.DAT", 44));
    EXPECT_EQ(host_.call_count("KEPLR31"), c.reported ? 1u : 0u);
    EXPECT_EQ(error_flag(), '0') << "every entry was written";
    // Holds for the I/O error too: a failed Close is reported, yet the journal counts as closed
    // and the next write opens it again.
    EXPECT_FALSE(journal_.is_open());
  }
}

TEST_F(PostingJournalTest, DataLengthNeverExceedsTheEntry) {
  // 9000 is longer than the entry, so passing it on would let the record manager read beyond the
  // entry's buffer. The cap of 3571 is checked on the Open as well as on the Insert.
  cambio::fields::write(common_.record(), ca::journal_length, 9000);
  EXPECT_FALSE(write());
  for (const auto& call : host_.calls("RECMGR")) EXPECT_EQ(binary16(call.arguments[4]), 3571);
}

}  // namespace
