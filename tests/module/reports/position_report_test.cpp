// ZUVOT02A against scripted operations and the real report output: the lines it hands to the
// print queue, in order with their controls, read back from the job's lines file.
#include "module/reports/position_report.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "module/frame/usage_trace.hpp"
#include "module/reports/report_lines.hpp"
#include "records/common_area.hpp"
#include "records/exchange_amounts.hpp"
#include "runtime/fields/copy.hpp"
#include "runtime/host_path.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/host_double.hpp"
#include "tests/support/host_file_presence.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace ca = cambio::records::common_area;
namespace ea = cambio::records::exchange_amounts;
namespace rl = cambio::fx::report_lines;
namespace trace = cambio::fx::usage_trace;
using cambio::fields::Decimal;
using cambio::testing::Arguments;

// For literals written in the tests: the parse result is used without a check, so the text must be
// a valid number.
Decimal d(const char* text) { return *Decimal::parse(text); }

// Also cuts a text longer than the width, so the result has exactly that many characters.
std::string padded(std::string_view text, std::size_t width) {
  std::string out(text);
  out.resize(width, ' ');
  return out;
}

using Line = std::pair<std::string, std::string>;  // control, 181-character image
using Lines = std::vector<Line>;

// An operation of branch 0001 as the operations file holds it.
std::string operation(const char* date, const char* currency, const char* type,
                      const char* movement, const char* foreign, const char* rate,
                      const char* local, const char* customer) {
  // Fields not written below stay blank, operation-state among them; a test that needs a state
  // sets it afterwards. The values for branch, date, currency, type and movement have 4, 8, 3, 2
  // and 4 characters, together the 21 that the sort and the read use as key.
  std::string r(ea::kLength, ' ');
  const cambio::fields::Record w(r.data(), r.size());
  cambio::fields::write(w, ea::operation_branch, "0001");
  cambio::fields::write(w, cambio::fields::as_text(ea::operation_date), date);
  cambio::fields::write(w, cambio::fields::as_text(ea::currency_code), currency);
  cambio::fields::write(w, cambio::fields::as_text(ea::operation_type), type);
  cambio::fields::write(w, cambio::fields::as_text(ea::movement_number), movement);
  cambio::fields::write(w, ea::foreign_amount, d(foreign));
  cambio::fields::write(w, ea::exchange_rate, d(rate));
  cambio::fields::write(w, ea::local_amount, d(local));
  cambio::fields::write(w, ea::customer_name, customer);
  return r;
}

const std::string kContext = padded("BANCO DE DEMOSTRACION - AGENCIA CENTRAL", 88);

// A test fills operations_, calls report, and compares printed() with lines put together by the
// static helpers. The helpers use the same report_lines functions for the images, so these tests
// check the choice, order, controls and amounts of the lines rather than the layout inside one.
class PositionReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixes the time that the third heading line shows as "1030"; TearDown clears it so that the
    // setting does not outlast the test.
    rt_set_clock("2026122210300000");
    const cambio::fields::Record area = common_.record();
    cambio::fields::write(area, ca::branch_code, "0001");
    cambio::fields::write(area, cambio::fields::as_text(ca::business_date), "20261222");
    cambio::fields::write(area, ca::run_mode, "1");
    cambio::fields::write(area, ca::posting_context, kContext);
    cambio::fields::write(area, ca::local_currency_name, "SOLES");
    cambio::fields::write(area, ca::text_copy_switch, "N");
    cambio::fields::write(area, cambio::fields::as_text(ca::user_code), "00000101");
    cambio::fields::write(area, cambio::fields::as_text(ca::audit_code), "00000001");
    cambio::fields::write(area, ca::audit_text, "POSICION DE CAMBIO");
    cambio::fields::write(area, ca::record_manager_arg_8, 0);
    cambio::fields::write(area, ca::record_manager_arg_9, 0);
    cambio::fields::write(area, ca::create_delegate_flag, "N");
    cambio::fields::write(area, ca::fatal_report_flag, "N");
    // Long enough that a short test never breaks a page by itself. Tests about page breaks set
    // another value before they call report.
    set_page_lines("0060");

    host_.fake("Keplr974", {0, trace::kLength});
    host_.fake("Tobra04", {0, 5, trace::kLength, trace::kExtensionLength, 7, 4, 3});
    host_.fake("KEPLR31", {0, 8, 2, 2});
    host_.fake("RT_TOUPPER", {8, 2}, [](const Arguments& a) { return RT_TOUPPER(a[0], a[1]); });
    host_.fake("Keplr995", {0, 8, 44, 44});
    host_.fake("KEPLR01", {0, 8, 44, 2, 2, 2});
    host_.fake("EXIST", {44, 2}, [](const Arguments& a) {
      a.set(1, cambio::testing::exist_answer(a.bytes(0)));
      return 0;
    });
    // Looks up a file entry by the eight-character routine name at the start of the buffer. A
    // known name gets its entry and "0000000"; another name gets "0000004" and keeps its buffer as
    // it was.
    host_.fake("KEPLA02", {0, 5, 174, 7, 4, 3}, [](const Arguments& a) {
      static const std::map<std::string, std::string> kEntries = {
          {"HUSKA01 ", entry("HUSKA01 ", "C:\\QUEUE\\HUSKA01.DAT", "0256", "1024")},
          {"HUSKA02 ", entry("HUSKA02 ", "C:\\QUEUE\\HUSKA02.DAT", "0318", "4096")},
          {"HUSKA03 ", entry("HUSKA03 ", "C:\\QUEUE\\HUSKA03.DAT", "0096", "1024")}};
      const auto found = kEntries.find(std::string(a.bytes(2).substr(0, 8)));
      if (found == kEntries.end()) {
        a.set(3, "0000004");
      } else {
        a.set(2, found->second);
        a.set(3, "0000000");
      }
      return 0;
    });
    // Only currency 840 has a name. For another code the buffer stays untouched while the answer
    // is still "0000000", which is how the test with 978 comes to expect the code itself in the
    // heading.
    host_.fake("GLIRA15", {0, 5, 64, 80, 7, 4, 3}, [](const Arguments& a) {
      if (a.bytes(1) == "00005" && a.bytes(2).substr(4, 3) == "840") {
        a.set(2, padded("0001840DOLAR AMERICANO", 64));
      }
      a.set(4, "0000000");
      return 0;
    });
    // The operations file in the order of key 0.
    host_.fake("ZUVOA02", {0, 5, 149, 33, 21, 7, 4, 3}, [this](const Arguments& a) {
      const std::string op(a.bytes(1));
      // Operation 00009 places next_ on the first record whose key is not below the one passed,
      // then falls through to the read below. The forward scan needs operations_ in key order,
      // which report sees to.
      if (op == "00009") {
        const std::string key(a.bytes(2).substr(0, 21));
        next_ = 0;
        while (next_ < operations_.size() && operations_[next_].substr(0, 21) < key) ++next_;
      } else if (op != "00006") {
        a.set(5, "0000000");
        return 0;
      }
      // End of file: "0000009" tells the report that there is no further record, also when 00009
      // asked for a key above the last one.
      if (next_ >= operations_.size()) {
        a.set(5, "0000009");
        return 0;
      }
      // Hands out the record and moves on, so that the next 00006 returns the one after it.
      a.set(2, operations_[next_++]);
      a.set(5, "0000000");
      return 0;
    });
  }
  void TearDown() override { rt_clear_clock(); }

  static std::string entry(const std::string& routine, const std::string& location,
                           const std::string& length, const std::string& page) {
    // The parts come to the 174 characters that the KEPLA02 double passes: 8 for the routine, 44
    // and 44 for two paths, 70 blanks, then 4 for the length and 4 for the page size.
    return routine + padded(location, 44) + padded("", 44) + std::string(70, ' ') + length + page;
  }

  // Gives the three page limits one value, so a test does not depend on which of them the report
  // reads.
  void set_page_lines(const char* lines) {
    for (const auto& field : {ca::page_lines, ca::wide_page_lines, ca::narrow_page_lines}) {
      cambio::fields::write(common_.record(), cambio::fields::as_text(field), lines);
    }
  }

  // Runs the report for the dates from and to, both included. The period switch "S" adds the
  // summary page of the whole period, and internal "S" leaves internal operations out.
  void report(const char* from, const char* to, const char* period = "S",
              const char* internal = "S") {
    // Puts the operations in the order the ZUVOA02 double relies on. Only the 21 key characters
    // count, so tests may list operations in another order.
    std::sort(operations_.begin(), operations_.end(),
              [](const std::string& x, const std::string& y) {
                return x.substr(0, 21) < y.substr(0, 21);
              });
    // ZUVOT02A takes plain character pointers, so the arguments are copied into strings of their
    // own that it may write to.
    std::string p(period), i(internal), f(from), t(to);
    ZUVOT02A(common_.data(), p.data(), i.data(), f.data(), t.data());
  }

  // The lines of the last job, from its lines file in the order they were written (a page of
  // more than 99 lines numbers its lines again from 00): control and the first 181 characters.
  Lines printed() const {
    Lines lines;
    std::array<char, RECMGR_POSITION_BLOCK_SIZE> block{};
    std::string path = padded("C:\\QUEUE\\00000001.1", 44);
    std::string record(318, ' '), key(12, ' ');
    std::int16_t arg = 0, key_number = 0;
    // Sets status and length anew for every call, as both are passed by address. A status of -1
    // that nobody overwrites reads as a failure, not as success.
    auto call = [&](std::int16_t op, char* key_buffer) {
      std::int16_t status = -1, length = 318;
      RECMGR(&op, &status, block.data(), record.data(), &length, key_buffer, &key_number, &arg,
             &arg);
      return status;
    };
    // A lines file that cannot be opened gives an empty list. That is what the test without
    // operations in range looks for.
    if (call(RECMGR_OP_OPEN, path.data()) != 0) return lines;
    // The first record written has position 1; Step Next follows the order of writing.
    record.replace(0, 4, std::string("\x01\x00\x00\x00", 4));
    // Get Direct runs once, with the position placed in the first four bytes of the record, low
    // byte first. From then on Step Next reads until a status other than 0 ends the loop.
    for (std::int16_t op = RECMGR_OP_GET_DIRECT; call(op, key.data()) == 0;
         op = RECMGR_OP_STEP_NEXT) {
      // The record holds 12 characters in front, then the two-character control, then the line
      // image.
      lines.emplace_back(record.substr(12, 2), record.substr(14, rl::kWidth));
    }
    call(RECMGR_OP_CLOSE, path.data());
    return lines;
  }

  static Lines heading(int page, const char* date, const char* currency) {
    return {{"99", rl::heading_line_1(kContext, page)},
            {"01", rl::heading_line_2(kContext, false, "20261222")},
            {"01", rl::heading_line_3("1030")},
            {"02", rl::date_title_line(date)},
            {"02", rl::box_top_line()},
            {"01", rl::currency_heading_line(padded(currency, 20))},
            {"01", rl::box_divider_line()},
            {"01", rl::column_heading_line_1()},
            {"01", rl::column_heading_line_2()},
            {"01", rl::column_heading_line_3()},
            {"01", rl::separator_line()}};
  }
  // The figures of one totals block, as text. Quantities are in the foreign currency, valuations
  // in the local one; the difference and the profit are left out because totals works them out.
  struct Block {
    const char *purchases, *sales, *purchase_average, *purchase_valuation, *sale_average,
        *sale_valuation;
  };
  // Difference is purchases minus sales, profit is sale valuation minus purchase valuation. With
  // 1000.00 bought and 400.00 sold, valued at 3750.00 and 1520.00, that gives 600.00 and -2230.00.
  static Lines totals(const Block& b) {
    return {{"02", rl::total_line("TOTAL COMPRAS  ", d(b.purchases))},
            {"01", rl::total_line("TOTAL VENTAS   ", d(b.sales))},
            {"01", rl::total_underline()},
            {"01", rl::total_line("DIFERENCIA     ", d(b.purchases) - d(b.sales))},
            {"03", rl::profit_title_line()},
            {"01", rl::valuation_line("COMPRAS        ", d(b.purchases), d(b.purchase_average),
                                      d(b.purchase_valuation))},
            {"01", rl::valuation_line("VENTAS         ", d(b.sales), d(b.sale_average),
                                      d(b.sale_valuation))},
            {"01", rl::profit_underline()},
            {"01", rl::profit_line(d(b.sale_valuation) - d(b.purchase_valuation))}};
  }
  // What closes a date: the subtotals, the end of the box and the totals block. The arguments run
  // purchases, sales, balance, first in foreign and then in local currency. It begins with control
  // "01", so it follows the last detail line on the same page.
  static Lines date_summary(const char* fp, const char* fs, const char* fb, const char* lp,
                            const char* ls, const char* lb, const Block& block) {
    Lines lines = {{"01", rl::separator_line()},
                   {"01", rl::subtotal_line(d(fp), d(fs), d(fb), d(lp), d(ls), d(lb))},
                   {"01", rl::box_bottom_line()},
                   {"02", rl::summary_title_line()}};
    for (const Line& line : totals(block)) lines.push_back(line);
    return lines;
  }
  // The period's totals stand on a page of their own, hence the control "99", and without the box
  // and its column headings. The totals block is the same as under a date.
  static Lines period_page(int page, const char* from, const char* to, const Block& block) {
    Lines lines = {{"99", rl::heading_line_1(kContext, page)},
                   {"01", rl::heading_line_2(kContext, false, "20261222")},
                   {"01", rl::heading_line_3("1030")},
                   {"02", rl::period_title_line(from, to)},
                   {"02", rl::period_summary_title_line()}};
    for (const Line& line : totals(block)) lines.push_back(line);
    return lines;
  }
  // The amounts are given with their signs in the order purchase, sale, balance, foreign before
  // local; the unused side of an operation is "0". The balances are running ones, up to and
  // including this operation.
  static Line detail(const char* customer, const char* rate, const char* fp, const char* fs,
                     const char* fb, const char* lp, const char* ls, const char* lb) {
    return {"01", rl::detail_line(padded(customer, 30) + " ", d(rate), d(fp), d(fs), d(fb), d(lp),
                                  d(ls), d(lb))};
  }
  static void append(Lines& to, const Lines& more) {
    to.insert(to.end(), more.begin(), more.end());
  }

  cambio::testing::TempRoot root_;
  cambio::testing::CommonAreaBuffer common_;
  cambio::testing::HostDouble host_;
  std::vector<std::string> operations_;
  // Index of the next operation the ZUVOA02 double returns. Each 00009 sets it from the start
  // again, so a second report in one test needs no reset.
  std::size_t next_ = 0;
};

TEST_F(PositionReportTest, RangeWithoutOperationsPrintsNothing) {
  // The file is not empty, but its one operation lies before the first date. A report that ignored
  // the lower limit would print it.
  operations_.push_back(
      operation("20261201", "840", "01", "0001", "100.00", "3.70000", "370.00", "ANTES DEL RANGO"));
  report("20261210", "20261220");
  EXPECT_TRUE(printed().empty());
  EXPECT_EQ(host_.call_count("KEPLR31"), 0u);
}

TEST_F(PositionReportTest, OneCurrencyOverTwoDatesCarriesItsBalanceAndEndsWithThePeriod) {
  operations_ = {
      operation("20261221", "840", "01", "0001", "1000.00", "3.75000", "3750.00", "ANA PEREZ"),
      operation("20261221", "840", "02", "0002", "400.00", "3.80000", "1520.00", "LUIS GOMEZ"),
      operation("20261222", "840", "01", "0001", "100.00", "3.70000", "370.00", "EVA DIAZ"),
  };
  report("20261221", "20261222");

  Lines expected = heading(1, "20261221", "DOLAR AMERICANO");
  // The balance builds up line by line: 1000.00 and 3750.00 after the purchase, then 600.00 and
  // 2230.00 once the sale of 400.00 for 1520.00 is taken off.
  expected.push_back(
      detail("ANA PEREZ", "3.75", "1000.00", "0", "1000.00", "3750.00", "0", "3750.00"));
  expected.push_back(
      detail("LUIS GOMEZ", "3.8", "0", "400.00", "600.00", "0", "1520.00", "2230.00"));
  // Day 1: purchases 1000 at 3.750, sales 400 at 3.800.
  append(expected, date_summary("1000.00", "400.00", "600.00", "3750.00", "1520.00", "2230.00",
                                {"1000.00", "400.00", "3.750", "3750.00", "3.800", "1520.00"}));
  // The second date starts again at page 1, whereas the period page that ends the report is page
  // 2, following on from this one.
  append(expected, heading(1, "20261222", "DOLAR AMERICANO"));
  // The balances at the end of day 1 open day 2 on a line of their own, with rate, purchases and
  // sales left at zero.
  expected.push_back({"01", rl::detail_line("SALDO ANTERIOR ", Decimal{}, Decimal{}, Decimal{},
                                            d("600.00"), Decimal{}, Decimal{}, d("2230.00"))});
  // Continues from the carried balances: 600.00 + 100.00 = 700.00 and 2230.00 + 370.00 = 2600.00.
  expected.push_back(detail("EVA DIAZ", "3.7", "100.00", "0", "700.00", "370.00", "0", "2600.00"));
  // Purchases and sales are those of the day alone, while the balances include what was carried
  // over. A side without operations has average and valuation 0.
  append(expected, date_summary("100.00", "0", "700.00", "370.00", "0", "2600.00",
                                {"100.00", "0", "3.700", "370.00", "0", "0"}));
  // The period: purchases 1100 at the mean of 3.750 and 3.700, sales 400 at 3.800.
  append(expected, period_page(2, "20261221", "20261222",
                               {"1100.00", "400.00", "3.725", "4097.50", "3.800", "1520.00"}));
  // The period values quantity at the mean rate: 1100.00 x 3.725 = 4097.50, although the purchases
  // cost 3750.00 + 370.00 = 4120.00. Comparing whole lists also catches a missing, extra or
  // misplaced line.
  EXPECT_EQ(printed(), expected);
}

TEST_F(PositionReportTest, TwoCurrenciesOnOneDateAreGroupsOfTheirOwn) {
  operations_ = {
      operation("20261222", "840", "01", "0001", "100.00", "3.70000", "370.00", "ANA PEREZ"),
      operation("20261222", "978", "02", "0002", "50.00", "4.10000", "205.00", "LUIS GOMEZ"),
  };
  // The period switch is "N", so the report must end with the summary of the second currency.
  report("20261222", "20261222", "N");
  Lines expected = heading(1, "20261222", "DOLAR AMERICANO");
  expected.push_back(detail("ANA PEREZ", "3.7", "100.00", "0", "100.00", "370.00", "0", "370.00"));
  append(expected, date_summary("100.00", "0", "100.00", "370.00", "0", "370.00",
                                {"100.00", "0", "3.700", "370.00", "0", "0"}));
  append(expected, heading(1, "20261222", "978"));  // not in the currency table: its code
  // Nothing of the 840 balance reaches this group: it starts from zero, and a single sale takes it
  // to -50.00 and -205.00.
  expected.push_back(detail("LUIS GOMEZ", "4.1", "0", "50.00", "-50.00", "0", "205.00", "-205.00"));
  append(expected, date_summary("0", "50.00", "-50.00", "0", "205.00", "-205.00",
                                {"0", "50.00", "0", "0", "4.100", "205.00"}));
  EXPECT_EQ(printed(), expected);
}

TEST_F(PositionReportTest, ReversalsCountByTheirAbsoluteValues) {
  // A reversal alone in its date makes the count 1 and adds its rate; after a purchase it takes
  // the count back to 0 (then taken as 1) and leaves the rate sum at the difference.
  const struct {
    std::vector<std::string> operations;
    Lines details;
    const char *purchases, *foreign_balance, *local_purchases, *local_balance, *average, *valuation;
  } kCases[] = {
      {{operation("20261222", "840", "05", "0001", "100.00", "3.70000", "370.00", "ANA PEREZ")},
       {detail("ANA PEREZ", "-3.7", "-100.00", "0", "-100.00", "-370.00", "0", "-370.00")},
       "-100.00",
       "-100.00",
       "-370.00",
       "-370.00",
       "3.700",
       "-370.00"},
      {{operation("20261222", "840", "01", "0001", "300.00", "3.80000", "1140.00", "EVA DIAZ"),
        operation("20261222", "840", "05", "0002", "100.00", "3.70000", "370.00", "ANA PEREZ")},
       {detail("EVA DIAZ", "3.8", "300.00", "0", "300.00", "1140.00", "0", "1140.00"),
        detail("ANA PEREZ", "-3.7", "-100.00", "0", "200.00", "-370.00", "0", "770.00")},
       "200.00",
       "200.00",
       "770.00",
       "770.00",
       "0.100",
       "20.00"},
  };
  // Type "05" counts as a negative purchase. In the second case the rate sum is 3.800 - 3.700 =
  // 0.100 and the count 1, so the average is 0.100 and the 200.00 left are valued at 20.00. The
  // first case gives -100.00 x 3.700 = -370.00.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.purchases);
    // Both steps belong between two reports in one test: the record files of the run before must
    // be gone before printed() reads again, and cancelling ZUVOT02A keeps its state out of the
    // next run.
    cambio::testing::remove_record_files("C:\\", (root_.path() / "C").string());
    rt_cancel("ZUVOT02A");
    operations_ = c.operations;
    report("20261222", "20261222", "N");
    Lines expected = heading(1, "20261222", "DOLAR AMERICANO");
    append(expected, c.details);
    append(expected,
           date_summary(c.purchases, "0", c.foreign_balance, c.local_purchases, "0",
                        c.local_balance, {c.purchases, "0", c.average, c.valuation, "0", "0"}));
    EXPECT_EQ(printed(), expected);
  }
}

TEST_F(PositionReportTest, ThreePagesEndPageTwoOnlyWithTheCarriedBalances) {
  set_page_lines("0013");  // a heading ends on line 13: one detail line a page
  operations_ = {
      operation("20261222", "840", "01", "0001", "100.00", "3.70000", "370.00", "UNO"),
      operation("20261222", "840", "01", "0002", "100.00", "3.70000", "370.00", "DOS"),
      operation("20261222", "840", "01", "0003", "100.00", "3.70000", "370.00", "TRES"),
  };
  report("20261222", "20261222", "N");
  Lines expected = heading(1, "20261222", "DOLAR AMERICANO");
  // Page 1 stops right after its detail line: no separator, no carried balance and no end of the
  // box. Only page 2 is closed that way.
  expected.push_back(detail("UNO", "3.7", "100.00", "0", "100.00", "370.00", "0", "370.00"));
  append(expected, heading(2, "20261222", "DOLAR AMERICANO"));
  expected.push_back(detail("DOS", "3.7", "100.00", "0", "200.00", "370.00", "0", "740.00"));
  expected.push_back({"01", rl::separator_line()});
  // The carried balances are 300.00 and 1110.00, not the 200.00 and 740.00 of the line above. The
  // operation that causes the break, TRES, is already in them though it is printed on page 3.
  expected.push_back({"01", rl::detail_line("VAN........... ", Decimal{}, Decimal{}, Decimal{},
                                            d("300.00"), Decimal{}, Decimal{}, d("1110.00"))});
  expected.push_back({"01", rl::box_bottom_line()});
  append(expected, heading(3, "20261222", "DOLAR AMERICANO"));
  expected.push_back(detail("TRES", "3.7", "100.00", "0", "300.00", "370.00", "0", "1110.00"));
  // The summary stays on page 3 although the detail line before it has already passed the page
  // limit.
  append(expected, date_summary("300.00", "0", "300.00", "1110.00", "0", "1110.00",
                                {"300.00", "0", "3.700", "1110.00", "0", "0"}));
  EXPECT_EQ(printed(), expected);
}

TEST_F(PositionReportTest, LongDaysKeepOnePageAndAverageEveryRate) {
  // With page-lines 99 the two-digit line count wraps before it can pass them: one page. Three
  // hundred rates of 3.700 add up to 1110.000: the average is 3.700, however long the day (a sum
  // of six digits would have kept 110.000 and averaged 0.367).
  set_page_lines("0099");
  // Numbers the movements 0000 to 0299. Four digits with leading zeros keep the keys distinct and
  // their text order equal to the order of the loop.
  for (int i = 0; i < 300; ++i) {
    char movement[8];
    std::snprintf(movement, sizeof movement, "%04d", i);
    operations_.push_back(
        operation("20261222", "840", "01", movement, "1.00", "3.70000", "3.70", "CLIENTE"));
  }
  report("20261222", "20261222", "N");
  Lines expected = heading(1, "20261222", "DOLAR AMERICANO");
  for (int i = 1; i <= 300; ++i) {
    const std::string foreign = std::to_string(i) + ".00";
    // Works in whole hundredths, so the running balance is exact: for i = 300, 111000 units with
    // two decimals are 1110.00.
    const Decimal local = Decimal::from_units(370 * i, 2);
    expected.push_back(
        {"01", rl::detail_line(padded("CLIENTE", 30) + " ", d("3.7"), d("1.00"), Decimal{},
                               d(foreign.c_str()), d("3.70"), Decimal{}, local)});
  }
  append(expected, date_summary("300.00", "0", "300.00", "1110.00", "0", "1110.00",
                                {"300.00", "0", "3.700", "1110.00", "0", "0"}));
  EXPECT_EQ(printed(), expected);
}

// Rates and sums that do not fit their print fields: two purchases at 600.00000 average 600.000
// (a sum of six digits kept 200.000 and averaged 100.000) and are valued at what they cost; the
// rate itself is wider than the detail line's rate field and is marked there, never cut.
TEST_F(PositionReportTest, WideRatesAreAveragedWholeAndMarkedWhereTheyDoNotFit) {
  operations_ = {
      operation("20261222", "978", "01", "0001", "1.00", "600.00000", "600.00", "UNO"),
      operation("20261222", "978", "01", "0002", "1.00", "600.00000", "600.00", "DOS"),
  };
  report("20261222", "20261222", "N");
  // Looks for marks in the text instead of comparing whole lines, as only the treatment of the
  // wide figures matters here.
  const Lines lines = printed();
  bool marked_rate = false, valuation = false;
  for (const Line& line : lines) {
    marked_rate = marked_rate || line.second.find("********") != std::string::npos;
    // Both figures must be on one line. 1,200.00 is also the local balance after the second
    // purchase, so finding it alone would not prove the valuation.
    valuation = valuation || (line.second.find("600.000") != std::string::npos &&
                              line.second.find("1,200.00") != std::string::npos);
  }
  EXPECT_TRUE(marked_rate) << "the detail lines' rate field";
  EXPECT_TRUE(valuation) << "COMPRAS: 2.00 at an average of 600.000, valued at 1,200.00";
}

TEST_F(PositionReportTest, InternalOperationsAreSkippedUnlessTheSwitchIsN) {
  for (const char* internal : {"S", "N"}) {
    SCOPED_TRACE(internal);
    // The customer name is the only thing that sets this operation apart from the ordinary
    // purchases of the other tests, so it is what the report has to recognise.
    operations_ = {operation("20261222", "840", "01", "0001", "100.00", "3.70000", "370.00",
                             "CAMBIO OPERACIONES DE INGRESOS")};
    report("20261222", "20261222", "N", internal);
    const Lines lines = printed();
    const bool shown = std::any_of(lines.begin(), lines.end(), [](const Line& line) {
      return line.second.find("CAMBIO OPERACIONES") != std::string::npos;
    });
    EXPECT_EQ(shown, std::string(internal) == "N");
    // Clears the program and its files after the "S" run, so that lines found in the "N" run can
    // only come from that run.
    rt_cancel("ZUVOT02A");
    cambio::testing::remove_record_files("C:\\", (root_.path() / "C").string());
  }
}

// A reversal marks the stored operation "2" and adds no record: the reversed operation is left
// out of the report as an internal one is, so the report reads as if it had never been made.
TEST_F(PositionReportTest, ReversedOperationsAreLeftOut) {
  // The expected result comes from a real run with just these two operations, so the test holds
  // whatever the lines look like in detail.
  const std::vector<std::string> in_force = {
      operation("20261221", "840", "01", "0001", "1000.00", "3.75000", "3750.00", "ANA PEREZ"),
      operation("20261221", "840", "02", "0003", "400.00", "3.80000", "1520.00", "LUIS GOMEZ"),
  };
  operations_ = in_force;
  report("20261221", "20261221");
  // Read now, because the record files are removed before the second run.
  const Lines without = printed();
  rt_cancel("ZUVOT02A");
  cambio::testing::remove_record_files("C:\\", (root_.path() / "C").string());

  std::string reversed =
      operation("20261221", "840", "01", "0002", "5000.00", "3.70000", "18500.00", "EVA DIAZ");
  // Sets the state directly at its offset, as operation() leaves it blank. All else about the
  // record is an ordinary purchase within the range.
  reversed[ea::operation_state.offset] = '2';
  // The reversed purchase falls between the two others in key order. If it counted, the balance of
  // 1000.00 would go to 6000.00 before the sale, and the subtotals and averages would change as
  // well.
  operations_ = {in_force[0], reversed, in_force[1]};
  report("20261221", "20261221");
  // The period switch is at its default "S", so the equality covers the period page as well as the
  // date's own lines.
  EXPECT_EQ(printed(), without);
}

}  // namespace
