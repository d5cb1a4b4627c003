// The wide voucher ZUVOR08 and the narrow voucher ZUVOR12 with every host routine faked: the
// calls they make and in which order, every line they print and every record they journal,
// byte for byte, the edit formats of their fields, the printer-assignment lookup, the narrow
// voucher's copies and the printer failing in the middle of a voucher.
//
// The expected lines, requests and journal records are built in the fixture from the column
// and field tables. The packed fields of the journal whose sign the writer chooses may carry
// C or F.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cambio/runtime.h"
#include "tests/module/vouchers/voucher_fixture.hpp"

namespace cambio::testing::vouchers {
namespace {

// Runs the two vouchers against the faked host and compares what they did with images built by the
// fixture. A test sets the host's answers or patches the sample records, runs a voucher, then
// checks the call trail, the print requests and the journal. The run moves the clock and changes
// the common area, so table tests go back to a known state with start_case before each case.
// Expected images depend on fixture members such as the printer and the lookup trail, which have
// to match the answers set up.
class WideVoucherTest : public VoucherTest {};
class NarrowVoucherTest : public VoucherTest {};

// The size assertion leaves only this helper, not the calling test. A test that goes on to index
// the same vector has to assert its size itself.
void expect_requests(const std::vector<std::string>& sent,
                     const std::vector<std::string>& expected) {
  ASSERT_EQ(sent.size(), expected.size()) << "print requests";
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_TRUE(same_record(sent[i], expected[i])) << "print request " << i + 1;
  }
}

// Unlike the requests, these records are compared with the sign spans, where a positive packed
// sign may be F as well as C. Every other byte must match exactly.
void expect_journal(const std::vector<std::string>& written,
                    const std::vector<std::string>& expected) {
  ASSERT_EQ(written.size(), expected.size()) << "print-journal records";
  for (std::size_t i = 0; i < written.size(); ++i) {
    EXPECT_TRUE(same_record(written[i], expected[i], journal_signs()))
        << "print-journal record " << i;
  }
}

void expect_lines(const std::vector<std::string>& printed,
                  const std::vector<std::string>& expected) {
  ASSERT_EQ(printed.size(), expected.size()) << "printed lines";
  for (std::size_t i = 0; i < printed.size(); ++i) {
    EXPECT_EQ(printed[i], expected[i]) << "line " << i + 1;
  }
}

// ZUVOR08

TEST_F(WideVoucherTest, PrintsBothCopiesLineByLineAndJournalsEveryLine) {
  // Copies taken before the run, because the voucher works on the fixture's own buffers. They are
  // compared at the end to show which bytes it changed.
  const std::string common_before = common_field(0, kCommonLength);
  const std::string context = context_;
  const std::string movement = movement_;
  const std::string currency = currency_;
  const std::string amounts = amounts_;
  run_wide();

  const std::vector<std::string> lines = wide_lines(Shown{});
  // The two copies stand side by side on the same lines, so they make one document of 21 lines and
  // not two.
  EXPECT_EQ(trail(), expected_trail(Voucher::kWide, {21}));
  expect_requests(requests(), expected_requests({lines}, Voucher::kWide));
  // The closing "98" request is not journaled: 22 requests go out, but 21 records are written.
  expect_journal(journal(), expected_journal({lines}, 21, Voucher::kWide));
  // "COPIA" on both copies of line 1 in the journal only.
  EXPECT_EQ(printed_lines().at(0).substr(51, 5), "     ");
  // The line image begins at 215 in the journal record, so the marks sit at columns 51 and 112 of
  // the line, counted from 0, one for each copy.
  EXPECT_EQ(journal().at(0).substr(215 + 51, 5), "COPIA");
  EXPECT_EQ(journal().at(0).substr(215 + 112, 5), "COPIA");
  EXPECT_EQ(journal().at(1).substr(215, 220), lines[1].substr(0, 220));

  // The user read: keyed by user-code, with "4" placed at 9 before the call.
  const Event user = host_.calls("KEPLA06").at(0);
  EXPECT_EQ(user.arguments[2].substr(0, 8), "00000101");
  EXPECT_EQ(user.arguments[2][kUserPrinterType], '4');
  EXPECT_EQ(user.arguments[4], "0000");
  EXPECT_EQ(user.arguments[5], "00r");
  // The note of the operation's branch.
  const Event note = host_.calls("VANTA12").at(0);
  EXPECT_EQ(note.arguments[2].substr(0, 4), "0021");
  EXPECT_EQ(note.arguments[4], "0000");
  EXPECT_EQ(note.arguments[5], "00r");
  // The note call sees the common area as it stood at that moment, so this also pins an order:
  // routine name and box code are stored before the note is read.
  EXPECT_EQ(note.arguments[0].substr(area::kCurrentRoutine, 35), padded("ZUVOR08", 35));
  EXPECT_EQ(note.arguments[0].substr(area::kBoxCode, 4), "0007");
  const Event station = host_.calls("KEPLA54").at(0);
  EXPECT_EQ(station.arguments[2].substr(0, 8), "EST00042");
  EXPECT_EQ(station.arguments[5], "0000");
  EXPECT_EQ(station.arguments[6], "00r");
  for (const Event& insert : host_.calls("Vanta87")) {
    EXPECT_EQ(insert.arguments[4], "0000");
    EXPECT_EQ(insert.arguments[5], "000");
  }
  // The faked journal routine overwrites document-code after a line, so finding 0138 at every "01"
  // call proves that the voucher stores it again each time. The "98" request is passed over
  // because it follows the last overwrite.
  for (const Event& print : host_.calls("Fendralock")) {
    if (print.arguments[1].substr(request::kFunction, 2) != "01") continue;
    EXPECT_EQ(print.arguments[0].substr(area::kDocumentCode, 4), "0138") << "before every line";
  }

  // The common area: the voucher writes voucher-printer-type, box-code, current-routine and
  // document-code (which the journal routine here overwrites after each line), nothing else.
  std::string expected_common = common_before;
  // The expected area is the old copy with four fields patched, then compared over its whole
  // length, so a stray write anywhere in it fails the test.
  put(expected_common, area::kPrinterType, "4");
  put(expected_common, area::kBoxCode, "0007");
  put(expected_common, area::kCurrentRoutine, padded("ZUVOR08", 35));
  put(expected_common, area::kDocumentCode, "XXXX");
  EXPECT_TRUE(same_record(common_field(0, kCommonLength), expected_common));
  EXPECT_EQ(context_, context);
  EXPECT_EQ(movement_, movement);
  EXPECT_EQ(currency_, currency);
  EXPECT_EQ(amounts_, amounts);

  // The usage trace, ended after the 22nd call of the printer routine.
  const Event trace = host_.calls("Keplr974").at(0);
  // The count sets the end time, since the faked printer moves the clock: 21 lines and one "98"
  // make 22 calls, which leaves it at 10:22:30.45.
  EXPECT_TRUE(same_trace(trace.arguments[1], expected_trace("Zuvor08", 22)));
  const Event tobra = host_.calls("Tobra04").at(0);
  EXPECT_EQ(tobra.arguments[1], "00002");
  EXPECT_EQ(tobra.arguments[2], trace.arguments[1]);
  EXPECT_EQ(tobra.arguments[5], "0000");
  EXPECT_EQ(tobra.arguments[6], "000");
}

// The printer routine may leave values in the request: the voucher fills its own fields again
// before every line, leaves 664-665 alone, sends "98" with the request as it stands and
// journals what stood in 506-511, 666-667 and 668-747 after the first line.
TEST_F(WideVoucherTest, ValuesThePrinterRoutineLeavesInTheRequest) {
  printer_leaves_values_ = true;
  run_wide();
  const std::vector<std::string> lines = wide_lines(Shown{});
  expect_requests(requests(), expected_requests({lines}, Voucher::kWide));
  expect_journal(journal(), expected_journal({lines}, 21, Voucher::kWide));

  const auto sent = requests();
  ASSERT_EQ(sent.size(), 22u);
  // The second request shows both kinds of field. Bytes 506-511 are back to the voucher's own
  // values, while 664-665 still hold the "01" left by the first call, followed by the refilled
  // "07".
  EXPECT_EQ(sent[1].substr(506, 6), "0000P1");
  EXPECT_EQ(sent[1].substr(664, 4), "0107");
  EXPECT_EQ(sent[21].substr(500, 12), "980138LV21SP");
  for (const std::string& record : journal()) {
    EXPECT_EQ(record.substr(103, 8), "LV01SPQ1");
    EXPECT_EQ(record.substr(111, 100), padded(padded("COLA DE IMPRESION 01", 80, '.'), 100));
  }
}

TEST_F(WideVoucherTest, PrinterFailureOnLineThreeEndsTheVoucher) {
  failing_call_ = 3;
  run_wide();
  const std::vector<std::string> lines = wide_lines(Shown{});
  const std::vector<std::vector<std::string>> sent = {{lines[0], lines[1], lines[2]}};
  // The failing line has been sent but is not journaled, so three lines give two records. The
  // document is still closed with "98".
  EXPECT_EQ(trail(), expected_trail(Voucher::kWide, {3}, true));
  expect_requests(requests(), expected_requests(sent, Voucher::kWide));
  const auto written = journal();
  expect_journal(written, expected_journal(sent, 2, Voucher::kWide));
  // Guards the two index reads below, as a size mismatch inside expect_journal would not stop this
  // test. The line counter starts at 0, so the records are numbered 0 and 1.
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].substr(58, 8), "00000000");
  EXPECT_EQ(written[1].substr(58, 8), "00000001");
  // Three lines and the closing "98" make four printer calls, so the trace ends at 10:04:30.45.
  EXPECT_TRUE(same_trace(host_.calls("Keplr974").at(0).arguments[1], expected_trace("Zuvor08", 4)));
}

// Byte 9 of the user record, counted from 0 like every offset of the host's records, is the
// voucher-printer type; byte 8 holds another value in these answers.
TEST_F(WideVoucherTest, PrinterTypeOfTheUserRecordChoosesTheNarrowVoucherFirst) {
  // Types 5 and 7 bring in the narrow voucher first, 4 and 6 do not. The answers ending in 54 and
  // 76 put a narrow type at byte 8, so a read one byte too early would choose wrongly. The status
  // plays no part: with "0000004" a written 5 still counts, and an untouched buffer keeps the 4
  // placed before the call.
  const struct {
    const char* answer;  // bytes 0-9 of the user record; empty: the buffer is left as it is
    const char* status;
    char type;
    bool narrow_first;
  } kCases[] = {
      {"0000010145", "0000000", '5', true},  {"0000010147", "0000000", '7', true},
      {"0000010154", "0000000", '4', false}, {"0000010176", "0000000", '6', false},
      {"", "0000004", '4', false},           {"0000010145", "0000004", '5', true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string("\"") + c.answer + "\" " + c.status);
    start_case();
    user_answer_ = c.answer;
    user_status_ = c.status;
    run_wide();
    EXPECT_EQ(trail(), expected_trail(Voucher::kWide, {21}, false, c.narrow_first));
    EXPECT_EQ(host_.calls("KEPLA06").at(0).arguments[2][kUserPrinterType], '4');
    EXPECT_EQ(common_field(area::kPrinterType, 1), std::string(1, c.type));
    // The narrow voucher is a fake when the wide one calls it, so the printed lines are the wide
    // ones alone in every case.
    expect_lines(printed_lines(), wide_lines(Shown{}));
    if (!c.narrow_first) continue;
    ASSERT_EQ(zuvor12_arguments_.size(), 1u);
    // These are addresses, not contents: the narrow voucher must receive the caller's own buffers,
    // and passing equal copies would fail.
    const std::array<void*, 5> passed = {common_.data(), context_.data(), movement_.data(),
                                         currency_.data(), amounts_.data()};
    EXPECT_EQ(zuvor12_arguments_[0], passed) << "the same five parameters";
    const Event narrow = host_.calls("Zuvor12").at(0);
    // The type from the user record must already be in the common area when the narrow voucher is
    // called, not stored afterwards.
    EXPECT_EQ(narrow.arguments[0][area::kPrinterType], c.type);
    // After the narrow voucher the wide one names itself and the box again.
    const Event note = host_.calls("VANTA12").at(0);
    EXPECT_EQ(note.arguments[0].substr(area::kCurrentRoutine, 35), padded("ZUVOR08", 35));
    EXPECT_EQ(note.arguments[0].substr(area::kBoxCode, 4), "0007");
  }
}

// A second voucher in the same session: the type is read afresh, the note line, the copy
// marks and the line counter start over.
TEST_F(WideVoucherTest, SecondVoucherStartsOver) {
  user_answer_ = "0000010145";
  run_wide();
  ASSERT_EQ(zuvor12_arguments_.size(), 1u);

  // The reset is done by hand because start_case would also put the routines back at their initial
  // values, and what they keep from the first voucher is the very thing under test. The call count
  // and the clock go back so that the expected times start again from the first call.
  host_.clear_events();
  printer_calls_ = 0;
  rt_set_clock(kStartClock);
  // With no answer the user buffer is left as it is. The 5 of the first voucher would survive
  // there if the second did not place "4" again before reading.
  user_answer_.clear();
  note_status_ = "0000004";
  // The unread note leaves the first voucher's text in place as well, so only the status can keep
  // it off the paper. Without the note line the voucher has 20 lines instead of 21.
  note_written_ = false;
  run_wide();
  const std::vector<std::string> lines = wide_lines({.note = false});
  EXPECT_EQ(trail(), expected_trail(Voucher::kWide, {20}));
  EXPECT_EQ(host_.calls("KEPLA06").at(0).arguments[2][kUserPrinterType], '4');
  EXPECT_EQ(common_field(area::kPrinterType, 1), "4");
  expect_requests(requests(), expected_requests({lines}, Voucher::kWide));
  expect_journal(journal(), expected_journal({lines}, 20, Voucher::kWide));
}

TEST_F(WideVoucherTest, JournalStatusIsNotExamined) {
  // Every insert reports this status, yet the trail must equal that of a good run: a failed
  // journal record neither stops the printing nor skips later inserts.
  journal_status_ = "0000022";
  run_wide();
  EXPECT_EQ(trail(), expected_trail(Voucher::kWide, {21}));
}

// ZUVOR12

TEST_F(NarrowVoucherTest, ThreeCopiesAreThreeDocumentsJournaledInOneRun) {
  copies_answer_ = "03";
  note_status_ = "0000004";
  note_written_ = false;
  printer_leaves_values_ = true;
  const std::string common_before = common_field(0, kCommonLength);
  run_narrow();

  // One set of edited fields serves all three copies: the time stays 9:07 on each, although the
  // faked printer has moved the clock past 10:00 after the first line.
  const Shown shown = {.note = false};
  const auto documents = narrow_documents(shown, 3);
  // The narrow voucher has 26 lines with the branch note and 25 without it, so three copies make
  // 75 journaled lines. Each copy is closed by its own "98".
  EXPECT_EQ(trail(), expected_trail(Voucher::kNarrow, {25, 25, 25}));
  expect_requests(requests(), expected_requests(documents, Voucher::kNarrow));
  const auto written = journal();
  expect_journal(written, expected_journal(documents, 75, Voucher::kNarrow));

  // Line 5 without the copy mark in the first copy, with it in the others; the journal has it
  // from the first copy's line 5 on.
  const auto printed = printed_lines();
  ASSERT_EQ(printed.size(), 75u);
  EXPECT_EQ(printed[4].substr(0, 40), padded("OPERADOR : 00000101", 40));
  EXPECT_EQ(printed[29].substr(0, 40), padded("OPERADOR : 00000101", 35) + "COPIA");
  EXPECT_EQ(printed[54].substr(0, 40), padded("OPERADOR : 00000101", 35) + "COPIA");
  ASSERT_EQ(written.size(), 75u);
  // The counter runs on from 0 to 74 across the three documents and does not start over with a
  // copy.
  for (std::size_t i = 0; i < written.size(); ++i) {
    EXPECT_EQ(written[i].substr(58, 8), digits(i, 8));
  }
  EXPECT_EQ(written[4].substr(215 + 35, 5), "COPIA");

  // The copy count belongs to the session's branch 0001, whereas the note is read for the
  // operation's branch 0021.
  const Event parameters = host_.calls("VANTA73").at(0);
  EXPECT_EQ(parameters.arguments[2].substr(0, 4), "0001") << "keyed by branch-code";
  EXPECT_EQ(parameters.arguments[4], "0000");
  EXPECT_EQ(parameters.arguments[5], "00r");
  for (const Event& print : host_.calls("Fendralock")) {
    if (print.arguments[1].substr(request::kFunction, 2) != "01") continue;
    EXPECT_EQ(print.arguments[0].substr(area::kDocumentCode, 4), "0038") << "before every line";
    EXPECT_EQ(print.arguments[0].substr(area::kCurrentRoutine, 35), padded("ZUVOR12", 35));
  }
  std::string expected_common = common_before;
  put(expected_common, area::kBoxCode, "0007");
  put(expected_common, area::kCurrentRoutine, padded("ZUVOR12", 35));
  put(expected_common, area::kDocumentCode, "XXXX");
  EXPECT_TRUE(same_record(common_field(0, kCommonLength), expected_common))
      << "voucher-printer-type is the wide voucher's";

  const Event trace = host_.calls("Keplr974").at(0);
  // 75 lines and three closing requests make 78 printer calls, which put the clock at 11:18:30.45.
  EXPECT_TRUE(same_trace(trace.arguments[1], expected_trace("Zuvor12", 78)));
  const Event tobra = host_.calls("Tobra04").at(0);
  EXPECT_EQ(tobra.arguments[1], "00002");
  EXPECT_EQ(tobra.arguments[2], trace.arguments[1]);
  EXPECT_EQ(tobra.arguments[5], "0000");
  EXPECT_EQ(tobra.arguments[6], "000");
}

TEST_F(NarrowVoucherTest, CopyCountOfTheBranchParameters) {
  // Two digits from 01 to 09 are taken as the count, as the first three rows show at its edges and
  // inside. Zero, 10, a blank in either place and a read that finds nothing all fall back to one
  // copy, so at least one document is printed.
  const struct {
    const char* answer;  // empty: the read finds nothing and leaves the buffer
    std::size_t copies;
  } kCases[] = {{"01", 1}, {"02", 2}, {"09", 9}, {"00", 1}, {"10", 1},
                {"  ", 1}, {" 3", 1}, {"3 ", 1}, {"", 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string("\"") + c.answer + "\"");
    start_case();
    copies_answer_ = c.answer;
    run_narrow();
    const auto documents = narrow_documents(Shown{}, c.copies);
    EXPECT_EQ(trail(), expected_trail(Voucher::kNarrow, std::vector<std::size_t>(c.copies, 26)));
    expect_requests(requests(), expected_requests(documents, Voucher::kNarrow));
    expect_journal(journal(), expected_journal(documents, 26 * c.copies, Voucher::kNarrow));
  }
}

TEST_F(NarrowVoucherTest, PrinterFailureOnTheSecondCopyEndsTheVoucher) {
  copies_answer_ = "03";
  note_status_ = "0000004";
  note_written_ = false;
  // The first copy takes 25 lines and one "98", or 26 calls, so call 29 is the third line of the
  // next copy.
  failing_call_ = 29;  // line 3 of the second copy
  run_narrow();
  const auto copies = narrow_documents({.note = false}, 2);
  const std::vector<std::vector<std::string>> sent = {copies[0],
                                                      {copies[1][0], copies[1][1], copies[1][2]}};
  EXPECT_EQ(trail(), expected_trail(Voucher::kNarrow, {25, 3}, true));
  expect_requests(requests(), expected_requests(sent, Voucher::kNarrow));
  // The journal gets 25 records from the first copy and two from the second, since the failing
  // line is left out. The third copy is never begun.
  expect_journal(journal(), expected_journal(sent, 27, Voucher::kNarrow));
  EXPECT_EQ(host_.call_count("Vanta87"), 27u);
}

// Both vouchers

TEST_F(VoucherTest, EditedFieldsInTheirFormats) {
  struct Input {
    const char* foreign;
    const char* local;
    const char* rate;
    const char* date;
    const char* clock;
    const char* transaction;
  };
  struct Case {
    Input in;
    // Names only the fields that differ from the sample operation. A field left out keeps its
    // default, which is still checked because whole lines are compared.
    Shown shown;
  };
  // The rows combine edges of different fields to save runs. The rate of -3.45 leaves both rate
  // fields at their defaults because the sign is not shown, and transaction 100000 is blank in the
  // short form but not in the long one.
  const Case kCases[] = {
      {{"1234.50", "0", "3.45", "20220305", "09071525", "123456"},
       {.local = "*****************.**"}},
      {{"0.05", "9999999999999.99", "0.5", "20221231", "23590000", "000000"},
       {.date = "31/12/2022",
        .time = "23:59",
        .transaction_short = "      ",
        .transaction_long = "        ",
        .foreign = "*****************.05",
        .local = "9,999,999,999,999.99",
        .rate_spaces = "      0.50000",
        .rate_stars = "******0.50000"}},
      {{"-1000000.00", "12.30", "1234.56789", "20220110", "10050000", "000123"},
       {.date = "10/01/2022",
        .time = "10:05",
        .transaction_short = "   123",
        .transaction_long = "    123 ",
        .foreign = "********1,000,000.00",
        .local = "***************12.30",
        .rate_spaces = "  1,234.56789",
        .rate_stars = "**1,234.56789"}},
      {{"999.99", "1000.00", "1234567.12345", "20220601", "00300000", "001234"},
       {.date = " 1/06/2022",
        .time = " 0:30",
        .transaction_short = " 1,234",
        .transaction_long = "  1,234 ",
        .foreign = "**************999.99",
        .local = "************1,000.00",
        // A rate wider than its six integer digits is marked, never printed cut.
        .rate_spaces = "*************",
        .rate_stars = "*************"}},
      {{"1.00", "123456789012.34", "-3.45", "20220305", "09071525", "100000"},
       {.transaction_short = "      ",
        .transaction_long = "100,000 ",
        .foreign = "****************1.00",
        .local = "**123,456,789,012.34"}},
      {{"12345.67", "12345678.90", "100000", "20221005", "12000000", "012345"},
       {.date = " 5/10/2022",
        .time = "12:00",
        .transaction_short = "12,345",
        .transaction_long = " 12,345 ",
        .foreign = "***********12,345.67",
        .local = "*******12,345,678.90",
        .rate_spaces = "100,000.00000",
        .rate_stars = "100,000.00000"}},
      {{"0", "0.01", "0", "20220305", "09071525", "000001"},
       {.transaction_short = "     1",
        .transaction_long = "      1 ",
        .foreign = "*****************.**",
        .local = "*****************.01",
        .rate_spaces = "      0.00000",
        .rate_stars = "******0.00000"}},
  };
  for (const Case& c : kCases) {
    const Input& in = c.in;
    SCOPED_TRACE(std::string(in.foreign) + " " + in.local + " " + in.rate + " " + in.date + " " +
                 in.clock + " " + in.transaction);
    for (Voucher voucher : {Voucher::kWide, Voucher::kNarrow}) {
      SCOPED_TRACE(voucher == Voucher::kWide ? "ZUVOR08" : "ZUVOR12");
      start_case();
      // The patches have to follow start_case, which puts the sample records back. With 15 digits
      // and 2 decimals an amount has 13 integer digits, just enough for 9999999999999.99. The rate
      // has 10, so 1234567.12345 fits the field and is only too wide for the edit.
      put(amounts_, amounts::kForeign, pk(in.foreign, 15, 2));
      put(amounts_, amounts::kLocal, pk(in.local, 15, 2));
      put(amounts_, amounts::kRate, pk(in.rate, 15, 5));
      set_common(area::kBusinessDate, in.date);
      set_clock(in.clock);
      put(context_, context::kTransaction, in.transaction);
      run(voucher);
      expect_lines(printed_lines(), voucher == Voucher::kWide ? wide_lines(c.shown)
                                                              : narrow_documents(c.shown, 1).at(0));
    }
  }
}

TEST_F(VoucherTest, TaxIdTrainingMarksAndBranchNote) {
  struct Case {
    const char* ruc;
    const char* run_mode;
    const char* note_status;
    bool note_written;
    bool blank_note;
    Shown shown;
  };
  // The note is printed only when the status is "0000000" and the text is not blank: a buffer that
  // was written but came back with status 3 or 4 is ignored. Training marks appear for run mode 2,
  // not for 1 or 3. A blank tax id is not shown.
  const Case kCases[] = {
      {"20000000000-001", "1", "0000000", true, false, {}},
      {"", "1", "0000004", false, false, {.ruc = false, .note = false}},
      {"20000000000-001", "2", "0000000", true, true, {.training = true, .note = false}},
      {"", "2", "0000004", true, false, {.ruc = false, .training = true, .note = false}},
      {"20000000000-001", "1", "0000003", true, false, {.note = false}},
      {"20000000000-001", "3", "0000000", true, false, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("ruc \"") + c.ruc + "\", run mode " + c.run_mode + ", note " +
                 c.note_status + (c.note_written ? "" : " unread") +
                 (c.blank_note ? " blank" : ""));
    for (Voucher voucher : {Voucher::kWide, Voucher::kNarrow}) {
      SCOPED_TRACE(voucher == Voucher::kWide ? "ZUVOR08" : "ZUVOR12");
      start_case();
      set_common(area::kRuc, padded(c.ruc, 15));
      set_common(area::kRunMode, c.run_mode);
      note_status_ = c.note_status;
      note_written_ = c.note_written;
      // Sixty blanks fill the note completely, from byte 4 to the end of the 64 bytes used.
      if (c.blank_note) note_ = std::string(60, ' ');
      run(voucher);
      expect_lines(printed_lines(), voucher == Voucher::kWide ? wide_lines(c.shown)
                                                              : narrow_documents(c.shown, 1).at(0));
    }
  }
}

// The flag counts in either case of the letter. It stops the printer lookup, the lines and the
// journal, but not the note read or the usage trace. The wide voucher still calls the narrow one
// first when the type asks for it, so the flag is not a reason to skip that call.
TEST_F(VoucherTest, VoucherFlagNPrintsAndJournalsNothing) {
  const struct {
    Voucher voucher;
    const char* flag;
    const char* user_answer;
    std::vector<std::string> calls;
    const char* document_code;  // "0038": left by the narrow voucher
  } kCases[] = {
      {Voucher::kWide, "N", "", {"KEPLA06 00005", "VANTA12 00001", "Keplr974", "Tobra04"}, "0000"},
      {Voucher::kWide,
       "n",
       "0000010145",
       {"KEPLA06 00005", "Zuvor12", "VANTA12 00001", "Keplr974", "Tobra04"},
       "0038"},
      {Voucher::kNarrow, "N", "", {"VANTA12 00001", "Keplr974", "Tobra04"}, "0000"},
      {Voucher::kNarrow, "n", "", {"VANTA12 00001", "Keplr974", "Tobra04"}, "0000"},
  };
  for (const auto& c : kCases) {
    const bool wide = c.voucher == Voucher::kWide;
    SCOPED_TRACE(std::string(wide ? "ZUVOR08 " : "ZUVOR12 ") + c.flag);
    start_case();
    put(movement_, movement::kVoucherFlag, c.flag);
    user_answer_ = c.user_answer;
    run(c.voucher);
    EXPECT_EQ(trail(), c.calls);
    EXPECT_EQ(common_field(area::kCurrentRoutine, 35), padded(wide ? "ZUVOR08" : "ZUVOR12", 35));
    EXPECT_EQ(common_field(area::kBoxCode, 4), "0007");
    // "0000" is the untouched starting value: with no line to print, the voucher does not store
    // its own document code.
    EXPECT_EQ(common_field(area::kDocumentCode, 4), c.document_code);
    const auto trace = host_.calls("Keplr974");
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_TRUE(same_trace(trace[0].arguments[1], expected_trace(wide ? "Zuvor08" : "Zuvor12", 0)));
  }
}

// Station, operator with box, operator alone, the default; every try answered for the ones
// after it, so the first that finds wins. The user routine's records have a 12-character key:
// their bytes 47-48 come to 43-44 of the record settled on.
TEST_F(VoucherTest, PrinterAssignmentLookup) {
  struct Route {
    std::string invoking;
    const char* station;
    const char* user;
  };
  // The second pair of routines is used only when all 80 bytes match. An X in the last byte or a
  // name in lower case goes back to the first pair.
  const Route kRoutes[] = {
      {padded("VANTR20", 80), "KEPLA54", "KEPLA118"},
      {padded("BIXUR02", 80), "Kepla148", "Kepla149"},
      {padded("BIXUR02", 79) + "X", "KEPLA54", "KEPLA118"},
      {padded("bixur02", 80), "KEPLA54", "KEPLA118"},
  };
  struct Outcome {
    const char* name;
    std::vector<std::string> station_keys;  // on file with the station routine
    bool operator_with_box;                 // on file with the user routine
    const char* default_status;
    const char* printer;
    std::vector<std::string> reads;  // "S key" and "U key", in order
  };
  // The first row keeps the later records on file too, so a lookup that went on after a hit would
  // settle on another printer and show extra reads. In the last two rows P4 is used although the
  // status says not found or failed: the default record is taken as it stands, whatever its
  // status.
  const Outcome kOutcomes[] = {
      {"station", {"EST00042", "00000101"}, true, "0000000", "P1", {"S EST00042"}},
      {"operator with box", {"00000101"}, true, "0000000", "P2", {"S EST00042", "U 000001010007"}},
      {"operator",
       {"00000101"},
       false,
       "0000000",
       "P3",
       {"S EST00042", "U 000001010007", "S 00000101"}},
      {"default not found",
       {},
       false,
       "0000004",
       "P4",
       {"S EST00042", "U 000001010007", "S 00000101", "S 00000000"}},
      {"default failed",
       {},
       false,
       "0000009",
       "P4",
       {"S EST00042", "U 000001010007", "S 00000101", "S 00000000"}},
  };
  for (Voucher voucher : {Voucher::kWide, Voucher::kNarrow}) {
    for (const Route& route : kRoutes) {
      for (const Outcome& outcome : kOutcomes) {
        SCOPED_TRACE(std::string(voucher == Voucher::kWide ? "ZUVOR08 " : "ZUVOR12 ") +
                     route.invoking.substr(0, 7) + (route.invoking[79] == 'X' ? "...X" : "") +
                     ": " + outcome.name);
        start_case();
        set_common(area::kInvokingRoutine, route.invoking);
        station_replies_.clear();
        // Covers the station routine's keys used in the outcomes. A new key there needs an entry
        // here too, or at() throws.
        const std::map<std::string, std::string> printers = {{"EST00042", "P1"},
                                                             {"00000101", "P3"}};
        for (const std::string& key : outcome.station_keys) {
          station_replies_[key] = {"0000000", station_record(key, printers.at(key))};
        }
        station_replies_["00000000"] = {outcome.default_status, station_record("00000000", "P4")};
        if (outcome.operator_with_box) {
          user_replies_["000001010007"] = {"0000000", user_record("000001010007", "P2")};
        }
        // The expected requests and trail are built from these two members, so both must be set
        // after start_case and before the comparisons.
        printer_ = outcome.printer;
        lookup_trail_.clear();
        for (const std::string& read : outcome.reads) {
          lookup_trail_.push_back(std::string(read[0] == 'S' ? route.station : route.user) +
                                  " 00005");
        }
        // Both routines get a closing "00001" call once the reads are over, even the user routine
        // when the station was found at once and it was never asked for a record.
        lookup_trail_.push_back(std::string(route.station) + " 00001");
        lookup_trail_.push_back(std::string(route.user) + " 00001");

        run(voucher);
        const bool wide = voucher == Voucher::kWide;
        EXPECT_EQ(trail(), expected_trail(voucher, {wide ? 21u : 26u}));
        std::vector<std::string> keys;
        for (const Event& event : host_.events()) {
          // The user record read also uses "00005" but passes six arguments, so the count of seven
          // singles out the lookup reads. It is tested before the function code, which keeps the
          // index in range.
          if (event.cancel || event.arguments.size() != 7 || event.arguments[1] != "00005") {
            continue;
          }
          const bool station = event.name == route.station;
          // The key lengths differ: 00000101 alone for the station routine, and 00000101 with box
          // 0007 appended, 12 characters, for the user routine.
          keys.push_back(std::string(station ? "S " : "U ") +
                         event.arguments[2].substr(0, station ? 8 : 12));
          EXPECT_EQ(event.arguments[5], "0000");
          EXPECT_EQ(event.arguments[6], "00r");
        }
        EXPECT_EQ(keys, outcome.reads);
        const std::vector<std::vector<std::string>> documents = {
            wide ? wide_lines(Shown{}) : narrow_lines(Shown{}, false)};
        expect_requests(requests(), expected_requests(documents, voucher));
        expect_journal(journal(), expected_journal(documents, wide ? 21 : 26, voucher));
      }
    }
  }
}

TEST_F(VoucherTest, CustomerNameBoxAndTransactionLines) {
  // Set once before the loop, and so start_case is not used inside it: that would bring back the
  // sample name and transaction. The events are cleared and the clock is set back by hand, so that
  // the second voucher shows 9:07 too.
  put(amounts_, amounts::kCustomer, "MARIA DEL CARMEN VILLANUEVA RO");
  put(context_, context::kTransaction, "000123");
  for (Voucher voucher : {Voucher::kWide, Voucher::kNarrow}) {
    SCOPED_TRACE(voucher == Voucher::kWide ? "ZUVOR08" : "ZUVOR12");
    host_.clear_events();
    rt_set_clock(kStartClock);
    run(voucher);
    const auto printed = printed_lines();
    if (voucher == Voucher::kWide) {
      expect_lines(printed,
                   wide_lines({.transaction_short = "   123", .transaction_long = "    123 "}));
      ASSERT_EQ(printed.size(), 21u);
      // The same 30-character name is cut differently by line. Here it follows 10 blanks and just
      // fits in 40 columns.
      EXPECT_EQ(printed[18].substr(0, 40), "          MARIA DEL CARMEN VILLANUEVA RO");
      continue;
    }
    // The default edited forms are right here even though the transaction was changed, because the
    // narrow lines show it as plain digits, leading zeros included.
    expect_lines(printed, narrow_lines(Shown{}, false));
    ASSERT_EQ(printed.size(), 26u);
    EXPECT_EQ(printed[7].substr(0, 40), "           MARIA DEL CARMEN VILLANUEVA R");
    EXPECT_EQ(printed[9].substr(0, 40), padded("TRANSACC.:  007-000123", 40));
    EXPECT_EQ(printed[24].substr(0, 40), padded("MARIA DEL CARMEN VILLANUEVA RO", 40));
    EXPECT_EQ(printed[25].substr(0, 40), "HORARIO: LUNES A VIERNES DE 9 A 18 HORAS");
  }
}

}  // namespace
}  // namespace cambio::testing::vouchers
