// A voucher printed again from the print journal: the journal's lines of the latest voucher of
// a transaction in the layout asked for, exactly, as a new spool file.
#include "host/printing/reprint.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cambio/runtime.h"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/temp_root.hpp"

// The tests fill the journal through the routine itself, so the reprint reads a file with the
// routine's own layout and key.
extern "C" int VANTA87(void* common, void* operation, void* record, void* status, void* key_number,
                       void* open_mode);

namespace {

using cambio::host::ReprintOutcome;

// A journal line as the voucher routines write it, with what the reprint goes by.
std::string journal_line(const std::string& transaction, const std::string& layout, int counter,
                         const std::string& text) {
  // The filler letters stand in the bytes the tests set no value for; none of them may turn up in
  // a reprinted line.
  std::string record(567, ' ');
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>('a' + i % 26);
  std::string counter_text = std::to_string(counter);
  // The counter must not be negative or longer than eight digits, since the number of zeros put in
  // front is 8 minus its length.
  counter_text.insert(0, 8 - counter_text.size(), '0');
  const std::pair<std::size_t, std::string> fields[] = {
      {0, "0101"},
      {4, "20261222"},
      {34, "00" + transaction},
      {58, counter_text},
      {101, layout},
      {211, layout == "NT" ? "0138" : "0038"},
      {215, text + std::string(220 - text.size(), ' ')}};
  for (const auto& [offset, value] : fields) record.replace(offset, value.size(), value);
  return record;
}

// Each test gets a fresh data root, a fixed clock and a common area with a known station, which
// together make the names of the spool files predictable.
class ReprintTest : public ::testing::Test {
 protected:
  ReprintTest() {
    // The first eight digits return as the date and the last eight as the time in the spool file
    // names below.
    rt_set_clock("2026122211000000");
    // The eight bytes at offset 11 are the station the spool name begins with; they are copied
    // without a zero byte.
    std::memcpy(common_.data() + 11, "CAJA0002", 8);
  }
  ~ReprintTest() override {
    // The body of a destructor runs before the members are destroyed, so the routine is cancelled
    // while root_ still exists.
    rt_cancel("VANTA87");
    rt_clear_clock();
  }

  void journal(const std::string& record) {
    // The routine takes a writable record, so it is given a copy and the caller's line stays as it
    // was.
    std::string copy = record;
    char op[] = "00002", status[8] = "???????", key[] = "0000", mode[] = "000";
    VANTA87(common_.data(), op, copy.data(), status, key, mode);
    ASSERT_STREQ(status, "0000000");
  }

  std::size_t spool_files() const {
    const auto folder = root_.path() / "HOST" / "SPOOL";
    // Before anything is spooled there may be no folder, and directory_iterator would throw on a
    // missing one. The count is then zero.
    if (!std::filesystem::exists(folder)) return 0;
    std::size_t files = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
      // The comparison adds 1 or 0, so files with another extension are not counted.
      files += item.path().extension() == ".TXT";
    }
    return files;
  }

  cambio::testing::TempRoot root_;
  cambio::testing::CommonAreaBuffer common_;
};

TEST_F(ReprintTest, TheLatestVoucherOfTheLayoutIsSpooledAsTheJournalKeptIt) {
  // A text that fills the whole field has no trailing spaces to drop and must come back with its
  // full 220 characters.
  const std::string full(220, 'X');
  // A voucher begins where the counter is 0 again. The wide lines of 000123 form two vouchers, and
  // the later one is expected. The narrow lines count from 0 to 3 without a restart, so they are
  // one voucher although its heading COPIA appears twice.
  journal(journal_line("000123", "NT", 0, "COPIA  COMPRA 123"));
  journal(journal_line("000123", "NT", 1, "FIRST PRINT"));
  journal(journal_line("000124", "NT", 0, "COPIA  OTHER TRANSACTION"));
  journal(journal_line("000123", "TI", 0, "COPIA  NARROW"));
  journal(journal_line("000123", "TI", 1, "NARROW COPY 1"));
  journal(journal_line("000123", "TI", 2, "COPIA  NARROW"));
  journal(journal_line("000123", "TI", 3, "NARROW COPY 2"));
  journal(journal_line("000123", "NT", 0, "COPIA  COMPRA 123 \xA5"));
  // The spaces in front belong to the line and are kept; those behind cannot be told from the
  // padding and are dropped.
  journal(journal_line("000123", "NT", 1, "  \xDA\xC4\xBF  "));
  journal(journal_line("000123", "NT", 2, full));

  // The transaction is given without its zeros and still finds 000123. The last argument picks the
  // layout: false for the wide NT lines, true for the narrow TI ones.
  const cambio::host::Reprint wide =
      cambio::host::reprint_voucher(common_.data(), "0101", "20261222", "123", false);
  ASSERT_EQ(wide.outcome, ReprintOutcome::kDone) << wide.problem;
  const std::vector<std::string> wide_lines{"COPIA  COMPRA 123 \xA5", "  \xDA\xC4\xBF", full};
  EXPECT_EQ(wide.lines, wide_lines) << "the second print of the voucher, line for line";
  // The name is made of the station, the date and time of the clock, the four digits at offset 211
  // of the journal line, and a running number.
  EXPECT_EQ(wide.spool_path, "HOST\\SPOOL\\CAJA0002-20261222-11000000-0138-000001.TXT");
  // The file holds the same lines, each ended by a single newline, the last one included.
  EXPECT_EQ(root_.read("HOST/SPOOL/CAJA0002-20261222-11000000-0138-000001.TXT"),
            "COPIA  COMPRA 123 \xA5\n  \xDA\xC4\xBF\n" + full + "\n");

  // The running number goes on to 000002 although the station and the layout differ from those of
  // the first reprint.
  const cambio::host::Reprint narrow =
      cambio::host::reprint_voucher(nullptr, "0101", "20261222", "000123", true);
  ASSERT_EQ(narrow.outcome, ReprintOutcome::kDone) << narrow.problem;
  EXPECT_EQ(narrow.lines, (std::vector<std::string>{"COPIA  NARROW", "NARROW COPY 1",
                                                    "COPIA  NARROW", "NARROW COPY 2"}))
      << "both copies of the one narrow voucher call";
  EXPECT_EQ(narrow.spool_path, "HOST\\SPOOL\\REPRINT-20261222-11000000-0038-000002.TXT")
      << "without a common area the station is REPRINT";
  EXPECT_EQ(spool_files(), 2u);
}

TEST_F(ReprintTest, ATransactionWithoutAVoucherIsSaidSoAndNothingIsSpooled) {
  // No line has been journalled yet, so the file does not exist. This has a message of its own,
  // apart from that of a journal without the voucher.
  cambio::host::Reprint none =
      cambio::host::reprint_voucher(nullptr, "0101", "20261222", "123", false);
  EXPECT_EQ(none.outcome, ReprintOutcome::kNoVoucher);
  EXPECT_EQ(none.problem,
            "there is no wide voucher of transaction 000123 of branch 0101 on 20261222: the print "
            "journal HOST\\PRTJRNL.DAT has not been written yet");

  // With one wide voucher of 000123 in the journal, each case below misses in one respect: the
  // first by the transaction, the second by the layout.
  journal(journal_line("000123", "NT", 0, "COPIA"));
  const struct {
    const char* transaction;
    bool narrow;
    const char* problem;
  } kCases[] = {
      {"124", false,
       "there is no wide voucher of transaction 000124 of branch 0101 on 20261222 in the print "
       "journal HOST\\PRTJRNL.DAT"},
      {"123", true,
       "there is no narrow voucher of transaction 000123 of branch 0101 on 20261222 in the print "
       "journal HOST\\PRTJRNL.DAT"},
  };
  for (const auto& c : kCases) {
    none = cambio::host::reprint_voucher(nullptr, "0101", "20261222", c.transaction, c.narrow);
    EXPECT_EQ(none.outcome, ReprintOutcome::kNoVoucher);
    EXPECT_EQ(none.problem, c.problem);
  }
  EXPECT_EQ(spool_files(), 0u);
}

TEST_F(ReprintTest, ArgumentsThatNameNoVoucherAreRefused) {
  // The voucher the valid values point to is there, so a refusal can come just from the argument
  // that is wrong.
  journal(journal_line("000123", "NT", 0, "COPIA"));
  // Each row spoils one argument and leaves the others valid. The rows try lengths beyond the
  // limits and also right lengths with a wrong character: 01 1 has four characters but a space
  // among them, and 2026122X has eight but a letter at the end.
  const struct {
    const char *branch, *date, *transaction, *problem;
  } kCases[] = {
      {"", "20261222", "123", "the branch '' is not 1 to 4 characters"},
      {"01010", "20261222", "123", "the branch '01010' is not 1 to 4 characters"},
      {"01 1", "20261222", "123", "the branch '01 1' is not 1 to 4 characters"},
      {"0101", "2026122", "123", "the date '2026122' is not 8 digits YYYYMMDD"},
      {"0101", "2026122X", "123", "the date '2026122X' is not 8 digits YYYYMMDD"},
      {"0101", "20261222", "", "the transaction '' is not 1 to 6 digits"},
      {"0101", "20261222", "1234567", "the transaction '1234567' is not 1 to 6 digits"},
      {"0101", "20261222", "12a", "the transaction '12a' is not 1 to 6 digits"},
  };
  for (const auto& c : kCases) {
    const cambio::host::Reprint refused =
        cambio::host::reprint_voucher(nullptr, c.branch, c.date, c.transaction, false);
    EXPECT_EQ(refused.outcome, ReprintOutcome::kBadRequest) << c.problem;
    EXPECT_EQ(refused.problem, c.problem);
  }
  // A refused request must not leave even an empty spool file.
  EXPECT_EQ(spool_files(), 0u);
}

}  // namespace
