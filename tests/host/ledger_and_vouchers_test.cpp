// GLIRR04 and GLIRR96: posting lines into the ledger, numbered within their voucher, lines the
// ledger refuses, and vouchers closed with their totals in local currency -- at the lines' own
// rates, at the accounting rates of GLIRA16, or unbalanced.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "records/common_area.hpp"
#include "tests/host/file_records.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/temp_root.hpp"

extern "C" {
// Posts lines through GLIRR04, closes their vouchers through GLIRR96, and reads the resulting
// files back byte for byte. Line builds the 404-byte posting line, while ledger_record and
// voucher_record build the records expected from it. LedgerTest owns the common area and the
// caller's arguments, and its call method checks after every posting or closing that the routine
// wrote to neither line nor arguments. The accounting rates that GLIRR96 falls back on are stored
// beforehand through GLIRA16. A voucher's totals come from the lines already in the ledger, so
// posting has to precede closing.
int GLIRR04(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
            void*, void*, void*, void*);
int GLIRR96(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
            void*, void*, void*, void*);
int GLIRA16(void* common, void* operation, void* record, void* status, void* key_number,
            void* open_mode);
}

namespace {

namespace ca = cambio::records::common_area;
namespace rm = cambio::testing::recmgr;
using cambio::fields::Decimal;
using cambio::fields::Packed;
using cambio::fields::PackedSign;
using cambio::fields::Record;
using cambio::fields::Text;
using cambio::fields::Zoned;

using AccountingRoutine = int (*)(void*, void*, void*, void*, void*, void*, void*, void*, void*,
                                  void*, void*, void*, void*, void*, void*, void*);

// The parse result is dereferenced unchecked, so the text must be a well-formed number.
Decimal decimal(const char* text) { return *Decimal::parse(text); }

// A posting line of 404 bytes, as the posting routines build it: the fields the host reads,
// and bytes of the posting routine's own around them.
struct Line {
  std::string account = "1101010101";
  std::string side = "1";
  const char* amount = "0";
  const char* rate = "0";  // +0: no rate on the line
  // Lines with 000 enter the voucher totals at their face amount, without any rate; other
  // currencies need one from the line or from the accounting rates.
  std::string currency = "000";
  std::string transaction = "000123";
  std::string description = "COMPRA M.E.";

  // Builds the line from spaces, then filler, then fields. The two packed fields take eight bytes
  // each, 104 to 111 and 112 to 119, so the filler from 120 on is not overwritten. Bytes between
  // fields that no write covers, such as 27, stay spaces.
  std::string image() const {
    std::string line(404, ' ');
    // The changing letters make a tail that was shifted, cut or blanked in the ledger show up as a
    // difference.
    for (std::size_t i = 120; i < 404; ++i) line[i] = static_cast<char>('a' + i % 26);
    const Record out(line.data(), line.size());
    cambio::fields::write(out, Text{0, 4}, "0101");
    cambio::fields::write(out, Text{4, 3}, currency);
    // The date is the same as the day of the fixture's clock, and it is part of the voucher key.
    cambio::fields::write(out, Zoned{19, 8}, 20261222);
    cambio::fields::write(out, Text{28, 6}, transaction);
    cambio::fields::write(out, Text{34, 30}, account);
    cambio::fields::write(out, Text{68, 1}, side);
    cambio::fields::write(out, Text{69, 35}, description);
    cambio::fields::write(out, Packed{104, 15, 2}, decimal(amount));
    cambio::fields::write(out, Packed{112, 15, 3, PackedSign::kUnsigned}, decimal(rate));
    return line;
  }
};

// The ledger record of a line: voucher key, line number, the line as it came.
std::string ledger_record(const std::string& line, const char* number) {
  // Puts 21 bytes before the line: branch (4), date (8), transaction (6) and line number (3). For
  // a default line numbered 001 they read 0101 20261222 000123 001, without the spaces. The number
  // must have exactly three digits, or the record no longer fits its 425 bytes.
  return line.substr(0, 4) + line.substr(19, 8) + line.substr(28, 6) + number + line;
}

// The record is the 21-byte key followed by the 404-byte line, 425 bytes in all. With the line
// number as the last key part, reading by key gives each voucher's lines in posting order.
const rm::Layout kLedger{425, 4096, 0, {{{1, 21, 0}}}, '\0'};
// The key is the ledger key without the line number, 18 bytes, so it names a whole voucher.
const rm::Layout kVouchers{64, 1024, 0, {{{1, 18, 0}}}, '\0'};

// The voucher record closed at the test's clock.
std::string voucher_record(const std::string& transaction, int lines, const char* debit,
                           const char* credit, const char* state) {
  // Starts from spaces, so the eight bytes after the closing time are expected blank.
  std::string record(64, ' ');
  const Record out(record.data(), record.size());
  // Branch and date are fixed here to those of a default line; only the transaction varies.
  cambio::fields::write(out, Text{0, 18}, "010120261222" + transaction);
  cambio::fields::write(out, Zoned{18, 3}, lines);
  // Seventeen digits fill nine bytes, so the debit ends at 29 and the credit starts at 30. The
  // totals are two digits wider than a line's fifteen-digit amount.
  cambio::fields::write(out, Packed{21, 17, 2}, decimal(debit));
  cambio::fields::write(out, Packed{30, 17, 2}, decimal(credit));
  // B marks a balanced voucher, U an unbalanced one.
  cambio::fields::write(out, Text{39, 1}, state);
  cambio::fields::write(out, Text{40, 16}, "2026122209300000");
  return record;
}

// Repeats seven successive characters from the first one, so 'A' gives ABCDEFGABC and so on; a
// stray write into such a field is likely to break the run.
std::string pattern(std::size_t length, char first) {
  std::string bytes(length, ' ');
  for (std::size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<char>(static_cast<std::size_t>(first) + i % 7);
  return bytes;
}

// The arguments after the posting line, as the posting routine owns them.
struct CallerFields {
  std::string work_976 = pattern(976, 'A');
  std::string work_208 = pattern(208, 'H');
  // The length is given because the first byte is zero; without it the string would be built
  // empty.
  std::string binary = std::string("\x00\x08", 2);
  std::string field_8 = "00000007";
  std::string work_80 = pattern(80, 'O');
  std::string teller = pattern(25, 'a');
  std::string posting_context = pattern(88, 'h');
  std::string context_code = "CC1";
  std::string context_area_2 = pattern(20, 'o');
  std::string context_area_1 = pattern(17, '0');
  std::string context_reference = "REF0000001";
  std::string field_8_again = "00000007";
  std::string field_8_last = "        ";
  std::string error_location = "        ";

  // Compares every member, which lets call set the used fields against a freshly made
  // CallerFields.
  bool operator==(const CallerFields&) const = default;
};

class LedgerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is fixed because its date and time appear in the error log lines and its full
    // value in the voucher records, both compared exactly.
    rt_set_clock("2026122209300000");
    cambio::fields::write(common_.record(), ca::user_code, 42);
    cambio::fields::write(common_.record(), ca::branch_code, "0101");
    cambio::fields::write(common_.record(), ca::error_flag, "0");
  }
  // The clock is set in the runtime and not in the fixture, so it is given back here before
  // another test runs.
  void TearDown() override { rt_clear_clock(); }

  // Passes the arguments in the order both routines share. The routine gets a copy of the line, so
  // that the caller's original is left to compare with. The fields are the fixture's own and carry
  // over from call to call, so a stray write would also fail the later checks.
  void call(AccountingRoutine routine, const std::string& line) {
    std::string copy = line;
    CallerFields& f = fields_;
    routine(common_.data(), copy.data(), f.work_976.data(), f.work_208.data(), f.binary.data(),
            f.field_8.data(), f.work_80.data(), f.teller.data(), f.posting_context.data(),
            f.context_code.data(), f.context_area_2.data(), f.context_area_1.data(),
            f.context_reference.data(), f.field_8_again.data(), f.field_8_last.data(),
            f.error_location.data());
    EXPECT_EQ(copy, line) << "the posting line is read only";
    EXPECT_TRUE(fields_ == CallerFields{}) << "the caller's fields are never written";
  }
  void post(const Line& line) { call(&GLIRR04, line.image()); }
  // The line given here only names the voucher by branch, date and transaction; it is not added to
  // the totals. A default line with just the transaction set is therefore enough.
  void close_voucher(const Line& line) { call(&GLIRR96, line.image()); }

  // Stores a rate for branch 0101 on the test's date, with six decimals where a posting line has
  // three. It needs the clock and common area that SetUp prepares.
  void set_accounting_rate(int currency, const char* rate) {
    std::string record(64, ' ');
    const Record out(record.data(), record.size());
    cambio::fields::write(out, Text{0, 4}, "0101");
    cambio::fields::write(out, Zoned{4, 3}, currency);
    cambio::fields::write(out, Zoned{7, 8}, 20261222);
    cambio::fields::write(out, Packed{15, 11, 6}, decimal(rate));
    // The question marks show that GLIRA16 itself filled in the status: left untouched, they fail
    // the comparison with zeros.
    char op[] = "00002", status[] = "???????", key[] = "0000", mode[] = "000";
    GLIRA16(common_.data(), op, record.data(), status, key, mode);
    // A failed assertion leaves only this helper, so the second call is skipped while the test
    // that called it goes on.
    ASSERT_STREQ(status, "0000000");
    // Five bytes are copied so that the terminating zero of the operation stays in place.
    std::memcpy(op, "00001", 5);
    GLIRA16(common_.data(), op, record.data(), status, key, mode);
  }

  char error_flag() const { return common_.data()[ca::error_flag.offset]; }
  std::string error_log() const { return root_.read("HOST/ERRORS.LOG"); }

  cambio::testing::TempRoot root_;
  // Mutable because error_flag is const and still reads the buffer through data().
  mutable cambio::testing::CommonAreaBuffer common_;
  CallerFields fields_;
};

// Another voucher's line is posted between lines of the first and must not disturb their numbers:
// 000123 runs 001 to 004 while 000124 starts at 001. The same credit line is posted twice and is
// kept twice, as 002 and 004.
TEST_F(LedgerTest, LinesAreWrittenInOrderAndNumberedWithinTheirVoucher) {
  const Line debit{.account = "1101010101",
                   .side = "1",
                   .amount = "1500.00",
                   .rate = "3.450",
                   .currency = "840"};
  const Line credit{.account = "1101020202", .side = "2", .amount = "5175.00"};
  const Line other{.account = "1101030303", .side = "1", .amount = "1.00", .transaction = "000124"};
  const Line commission{
      .account = "5101010101", .side = "2", .amount = "12.50", .description = "COMISION"};
  post(debit);
  post(credit);
  post(other);
  post(commission);
  post(credit);

  // The records come back in key order, not posting order, so the line of 000124 is last although
  // it was posted third.
  EXPECT_EQ(cambio::testing::records_of("HOST\\LEDGER.DAT", kLedger),
            (std::vector<std::string>{
                ledger_record(debit.image(), "001"), ledger_record(credit.image(), "002"),
                ledger_record(commission.image(), "003"), ledger_record(credit.image(), "004"),
                ledger_record(other.image(), "001")}));
  EXPECT_EQ(cambio::testing::specification_of("HOST\\LEDGER.DAT"),
            cambio::testing::specification_image(kLedger));
  EXPECT_EQ(error_flag(), '0');
  EXPECT_EQ(error_log(), "");
}

TEST_F(LedgerTest, ALineTheLedgerDoesNotTakeIsNotWrittenAndRaisesTheFlag) {
  // Makes a function that overwrites bytes at an offset of the finished image, for contents the
  // field writers would not produce. Offset 109 is the sixth byte of the amount, where A0 holds a
  // digit of ten. Offset 111 is its last byte, where 01 leaves 1 in place of a sign. At 119, 1D is
  // the last rate digit with a minus sign, hence -0.001.
  auto bytes_at = [](std::size_t offset, std::string bytes) {
    return [offset, bytes](std::string& line) { line.replace(offset, bytes.size(), bytes); };
  };
  const struct {
    const char* what;
    Line line;
    // Left empty when the line's own fields already make it unacceptable.
    std::function<void(std::string&)> spoil;
    std::string account_shown, reason;
  } kCases[] = {
      {"a blank account", Line{.account = ""}, {}, "blank", "the ledger account is blank"},
      {"a side of 3",
       Line{.side = "3"},
       {},
       "1101010101",
       "the debit-credit mark '3' is neither 1 (debit) nor 2 (credit)"},
      {"a blank side",
       Line{.side = " "},
       {},
       "1101010101",
       "the debit-credit mark ' ' is neither 1 (debit) nor 2 (credit)"},
      {"an amount with a digit above 9", Line{}, bytes_at(109, "\xA0"), "1101010101",
       "the amount is no packed decimal (bytes 00 00 00 00 00 A0 00 0C)"},
      {"an amount without a sign", Line{}, bytes_at(111, "\x01"), "1101010101",
       "the amount is no packed decimal (bytes 00 00 00 00 00 00 00 01)"},
      {"a rate of spaces", Line{}, bytes_at(112, std::string(8, ' ')), "1101010101",
       "the exchange rate is no packed decimal (bytes 20 20 20 20 20 20 20 20)"},
      {"a negative amount",
       Line{.amount = "-5.00"},
       {},
       "1101010101",
       "the amount -5.00 is below zero"},
      {"a negative rate", Line{.amount = "5.00"}, bytes_at(119, "\x1D"), "1101010101",
       "the exchange rate -0.001 is below zero"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each case has its own root, so the log holds just that case's line and no ledger record can
    // come from an earlier case.
    cambio::testing::TempRoot root;
    // The flag has to be lowered by hand between cases, or a raised flag from the case before
    // would satisfy the check below.
    cambio::fields::write(common_.record(), ca::error_flag, "0");
    std::string line = c.line.image();
    // Calling an empty std::function throws, so it is tested first.
    if (c.spoil) c.spoil(line);
    call(&GLIRR04, line);
    EXPECT_EQ(error_flag(), '1');
    EXPECT_EQ(root.read("HOST/ERRORS.LOG"),
              "20261222 09300000 user=00000042 branch=0101 routine=GLIRR04  the posting line "
              "of voucher 0101 20261222 000123 (account " +
                  c.account_shown + ") is not posted: " + c.reason + "\n");
    EXPECT_EQ(cambio::testing::records_of("HOST\\LEDGER.DAT", kLedger).size(), 0u);
  }
}

TEST_F(LedgerTest, AGoodLineAfterARefusedOneIsPostedAndTheFlagStaysUp) {
  post(Line{.account = ""});
  ASSERT_EQ(error_flag(), '1');
  const Line good{.amount = "10.00"};
  post(good);
  EXPECT_EQ(error_flag(), '1') << "GLIRR04 never resets the flag";
  EXPECT_EQ(cambio::testing::records_of("HOST\\LEDGER.DAT", kLedger),
            std::vector<std::string>{ledger_record(good.image(), "001")})
      << "the refused line took no number";
}

TEST_F(LedgerTest, AVoucherTakesNineHundredAndNinetyNineLines) {
  const Line line{.amount = "1.00"};
  post(line);  // makes the ledger
  {
    // The direct records must have the form GLIRR04 writes, since it finds its next number from
    // what is in the ledger.
    rm::RecordFile ledger(kLedger);
    ASSERT_EQ(ledger.open("HOST\\LEDGER.DAT"), RECMGR_STATUS_OK);
    ASSERT_EQ(ledger.call(RECMGR_OP_BEGIN_TRANSACTION), RECMGR_STATUS_OK);
    for (int n = 2; n <= 998; ++n) {
      // Room for three digits and the terminating zero.
      char number[4];
      std::snprintf(number, sizeof number, "%03d", n);
      ASSERT_EQ(ledger.insert(ledger_record(line.image(), number)), RECMGR_STATUS_OK);
    }
    ASSERT_EQ(ledger.call(RECMGR_OP_END_TRANSACTION), RECMGR_STATUS_OK);
    ledger.close();
  }
  post(line);
  EXPECT_EQ(error_flag(), '0') << "line 999";
  post(line);
  EXPECT_EQ(error_flag(), '1') << "no line 1000";
  EXPECT_NE(error_log().find("is not posted: the voucher has 999 lines already"), std::string::npos)
      << error_log();
  const auto records = cambio::testing::records_of("HOST\\LEDGER.DAT", kLedger);
  // The count must hold before back() is used, which is undefined on an empty vector.
  ASSERT_EQ(records.size(), 999u);
  EXPECT_EQ(records.back(), ledger_record(line.image(), "999"));
}

// The foreign debit is worth 1500.00 x 3.450 = 5175.00; with the 12.50 commission the debit is
// 5187.50. The credits are both local, 5175.00 + 12.50, so the voucher balances to the cent.
TEST_F(LedgerTest, ABalancedVoucherIsClosedWithItsTotalsInLocalCurrency) {
  // A purchase of 1500.00 at 3.450 with a commission, every foreign line carrying its rate.
  const Line lines[] = {
      {.account = "1101010101",
       .side = "1",
       .amount = "1500.00",
       .rate = "3.450",
       .currency = "840"},
      {.account = "1101020202", .side = "2", .amount = "5175.00"},
      {.account = "1101020202", .side = "1", .amount = "12.50"},
      {.account = "5101010101", .side = "2", .amount = "12.50"},
  };
  for (const Line& line : lines) post(line);
  // Any line of the voucher would do here, as the four share one key.
  close_voucher(lines[3]);
  EXPECT_EQ(cambio::testing::records_of("HOST\\VOUCHERS.DAT", kVouchers),
            std::vector<std::string>{voucher_record("000123", 4, "5187.50", "5187.50", "B")});
  EXPECT_EQ(cambio::testing::specification_of("HOST\\VOUCHERS.DAT"),
            cambio::testing::specification_image(kVouchers));
  EXPECT_EQ(error_flag(), '0');
  EXPECT_EQ(error_log(), "");
}

TEST_F(LedgerTest, ForeignLinesWithoutARateAreValuedAtTheAccountingRate) {
  set_accounting_rate(840, "3.456789");
  set_accounting_rate(978, "4.1");
  // 1000.00 x 3.456789 = 3456.789, truncated to 3456.78; 10.00 x 4.1 = 41.00.
  const Line lines[] = {
      {.side = "1", .amount = "1000.00", .currency = "840"},
      {.side = "2", .amount = "3456.78"},
      {.side = "1", .amount = "10.00", .currency = "978"},
      {.side = "2", .amount = "39.00", .rate = "0.100", .currency = "978"},  // at its own rate
      {.side = "2", .amount = "37.10"},
  };
  for (const Line& line : lines) post(line);
  close_voucher(lines[0]);
  EXPECT_EQ(cambio::testing::records_of("HOST\\VOUCHERS.DAT", kVouchers),
            std::vector<std::string>{voucher_record("000123", 5, "3497.78", "3497.78", "B")});
  EXPECT_EQ(error_flag(), '0');
  EXPECT_EQ(error_log(), "");
}

TEST_F(LedgerTest, AnUnbalancedVoucherIsRecordedAndReported) {
  const struct {
    const char* what;
    std::vector<Line> lines;
    const char* debit;
    const char* credit;
    std::string said;
  } kCases[] = {
      {"totals a cent apart",
       {{.side = "1", .amount = "100.00"}, {.side = "2", .amount = "99.99"}},
       "100.00",
       "99.99",
       "debit 100.00, credit 99.99, 2 lines"},
      {"a currency with no rate anywhere",
       {{.side = "1", .amount = "100.00"}, {.side = "2", .amount = "1.00", .currency = "392"}},
       "100.00",
       "0.00",
       "debit 100.00, credit 0.00, 2 lines; line 002: currency 392 has no rate on the line nor "
       "in the accounting rates"},
      {"a zero accounting rate is no rate",
       {{.side = "1", .amount = "0.00"}, {.side = "2", .amount = "0.00", .currency = "756"}},
       "0.00",
       "0.00",
       "debit 0.00, credit 0.00, 2 lines; line 002: currency 756 has no rate on the line nor "
       "in the accounting rates"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    cambio::testing::TempRoot root;
    // Stored for every case because each has a new root; only the last case has a line in currency
    // 756.
    set_accounting_rate(756, "0");
    for (const Line& line : c.lines) post(line);
    // Lowered after posting, so a raised flag below can only come from closing the voucher.
    cambio::fields::write(common_.record(), ca::error_flag, "0");
    close_voucher(c.lines[0]);
    EXPECT_EQ(error_flag(), '1');
    EXPECT_EQ(cambio::testing::records_of("HOST\\VOUCHERS.DAT", kVouchers),
              std::vector<std::string>{voucher_record("000123", 2, c.debit, c.credit, "U")});
    EXPECT_EQ(root.read("HOST/ERRORS.LOG"),
              "20261222 09300000 user=00000042 branch=0101 routine=GLIRR96  voucher 0101 "
              "20261222 000123 is unbalanced: " +
                  c.said + "\n");
    // GLIRA16 is cancelled before the next case gives it another root to keep its rates in.
    rt_cancel("GLIRA16");
  }
}

// Two vouchers are closed while unbalanced, then one gets its missing credit and is closed again.
// The second closing must count the lines afresh and replace that voucher's record, leaving the
// other as it was.
TEST_F(LedgerTest, AVoucherClosedAgainHasItsRecordReplaced) {
  post({.side = "1", .amount = "5.00"});
  post({.side = "2", .amount = "5.00", .transaction = "000999"});
  close_voucher({.transaction = "000999"});
  close_voucher({});
  ASSERT_EQ(error_flag(), '1') << "000123 has no credit yet";
  post({.side = "2", .amount = "5.00"});
  cambio::fields::write(common_.record(), ca::error_flag, "0");
  // Fifteen minutes later, so the new record can be told from the old by its time as well as by
  // its totals.
  rt_set_clock("2026122209450000");
  close_voucher({});
  std::string later = voucher_record("000123", 2, "5.00", "5.00", "B");
  // Bytes 40 to 55 hold the closing time, which voucher_record fills with the fixture's first
  // clock.
  later.replace(40, 16, "2026122209450000");
  // 000999 keeps its first closing: one line, a credit of 5.00 without a debit, and the earlier
  // time.
  EXPECT_EQ(cambio::testing::records_of("HOST\\VOUCHERS.DAT", kVouchers),
            (std::vector<std::string>{later, voucher_record("000999", 1, "0.00", "5.00", "U")}));
  EXPECT_EQ(error_flag(), '0') << "GLIRR96 does not reset the flag, and has nothing to raise";
}

}  // namespace
