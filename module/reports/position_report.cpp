// ZUVOT02A, the exchange-position report: the branch's purchases and sales of a range of dates,
// read from the operations file by key 0, printed per date and currency with running balances,
// a sub-total, the date's totals and profit, and (unless the period switch is "N") a period
// summary closing each currency group.
//
// (common area, period-summary-switch, internal-operations-switch, from-date, to-date). The
// report never writes the operations file; its lines go through the report output (the text
// copy and the host's print queue).
#include "module/reports/position_report.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "cambio/module.h"
#include "cambio/runtime.h"
#include "module/frame/field_bytes.hpp"
#include "module/frame/frame.hpp"
#include "module/frame/library_load.hpp"
#include "module/frame/routine_shapes.hpp"
#include "module/reports/report_lines.hpp"
#include "module/reports/report_output.hpp"
#include "records/access_codes.hpp"
#include "records/common_area.hpp"
#include "records/currency.hpp"
#include "records/exchange_amounts.hpp"
#include "runtime/clock.hpp"
#include "runtime/fields/copy.hpp"
#include "runtime/private_data.hpp"

namespace cambio::fx {
namespace {

namespace access = records::access;
namespace ca = records::common_area;
namespace cr = records::currency;
namespace ea = records::exchange_amounts;
namespace rl = report_lines;

using fields::Decimal;
using fields::Int128;

// Compared byte for byte with the 30 characters of customer-name, so each text must stay exactly
// 30 long, trailing blanks included.
constexpr std::array<std::string_view, 4> kInternalTexts = {
    "CAMBIO OPERACIONES DE INGRESO ", "CAMBIO OPERACIONES DE EGRESO  ",
    "CAMBIO OPERACIONES DE INGRESOS", "CAMBIO OPERACIONES DE EGRESOS "};

constexpr std::size_t kCurrencyRecordLength = 64;
constexpr std::size_t kCurrencyWorkArea = 80;

// An amount accumulator, in cents. The report's working sums are as wide as a day of any size
// needs: a sum that no longer fits its print field is marked on the page, never cut (a 15-digit
// sum would have wrapped past 9,999,999,999,999.99).
Decimal as_amount(Decimal value) { return value.rescaled(2); }

// Kept once for the current date (day_) and once for the currency group (group_). purchases and
// sales are foreign amounts; the day's local sums stand apart because only the sub-total line
// prints them.
struct Totals {
  Decimal purchases, sales;
  Int128 purchase_rate_sum = 0, sale_rate_sum = 0;  // thousandths
  Int128 purchase_count = 0, sale_count = 0;
};

// run() drives the report: each kept record passes turn_extension(), follow_group_and_date() and
// report_operation(), in that order. The signs must be turned before anything is summed, and the
// old date or currency must be closed before the new operation enters the totals.
class PositionReport {
 public:
  PositionReport() {
    record_.fill(' ');
    key_2_.fill(' ');
    key_4_.fill(' ');
    currency_.fill(' ');
    currency_work_area_.fill(' ');
  }
  void release() { output_.release(); }

  int call(void* area, const char* period_switch, const char* internal_switch, const char* from,
           const char* to);

 private:
  void run(const char* internal_switch);
  bool left_out(const char* internal_switch) const;
  void turn_extension();
  void follow_group_and_date();
  void report_operation();
  bool read(std::string_view op);
  void group_start();
  void opening_balance();
  void print(std::string_view line);
  void page_heading(const std::string& pending_line);
  void date_summary();
  void group_summary();
  void totals_block(const Totals& totals);
  void write(std::string_view control, const std::string& line) {
    output_.write_line(common_, control, line);
  }
  // The balances count as well: a new date with a balance carried from earlier dates is not empty
  // even before its first operation, and that is what lets opening_balance() print.
  bool day_is_empty() const {
    return day_.purchases.is_zero() && day_.sales.is_zero() && day_purchases_local_.is_zero() &&
           day_sales_local_.is_zero() && foreign_balance_.is_zero() && local_balance_.is_zero();
  }
  // Leaves the running balances alone, since they carry over from date to date within a currency;
  // follow_group_and_date() clears them when the currency changes.
  void clear_day() {
    day_ = {};
    day_purchases_local_ = day_sales_local_ = Decimal{};
  }
  // The operations file and the currency file share these fields, so they are set again before
  // every read.
  void set_access_fields(std::string_view op) {
    std::memcpy(operation_, op.data(), 5);
    std::memcpy(key_number_, access::primary_key.data(), 4);
    std::memcpy(open_mode_, access::read_mode.data(), 3);
  }

  UsageTrace trace_;
  char operation_[5] = {'0', '0', '0', '0', '0'};
  char status_[7] = {'0', '0', '0', '0', '0', '0', '0'};
  char key_number_[4] = {'0', '0', '0', '0'};
  char open_mode_[3] = {'0', '0', '0'};
  std::array<char, ea::kLength> record_{};
  std::array<char, ea::kKey2Length> key_2_{};
  std::array<char, ea::kKey4Length> key_4_{};
  std::array<char, kCurrencyRecordLength> currency_{};
  std::array<char, kCurrencyWorkArea> currency_work_area_{};
  ReportOutput output_;
  LibraryLoad load_;
  OperationsFileRoutine zuvoa02_{"ZUVOA02"};
  FileRoutineWithWorkArea glira15_{"GLIRA15"};

  // The run's working fields.
  void* common_ = nullptr;
  bool period_summaries_ = true;
  std::string current_group_, current_date_, from_date_, to_date_;
  std::string posting_context_, business_date_, start_time_, currency_name_;
  bool training_ = false;
  int page_number_ = 0;
  int line_count_ = 0;
  // Says that the next detail or balance line needs a new page. print() acts on it, so no such
  // heading is written until there is a line to put under it.
  bool header_due_ = false;
  bool balance_line_due_ = false;
  int unit_ = 1;
  Decimal day_purchases_local_, day_sales_local_, foreign_balance_, local_balance_;
  Totals day_, group_;
};

rt::PrivateData<PositionReport> g_position_report{"ZUVOT02A"};

// Rate sums keep the absolute value of (sum x 100 + rate in hundred-thousandths) / 100 (each rate
// truncated to thousandths); counts the absolute value of (count + unit). Six digits of
// thousandths, as the sums once kept, hold less than two rates of 600.00000: two purchases at
// that rate averaged 100.000.
Int128 add_rate(Int128 sum, Decimal rate) {
  // With sum 600000 (600.000) and rate 601.23456 this gives 60000000 + 60123456 = 120123456, kept
  // as 1201234. The negated rate of an extension takes its share out again: 1201234 and -600.00000
  // leave 601234.
  Int128 next = sum * 100 + rate.rescaled(5).units();
  if (next < 0) next = -next;
  return next / 100;
}

Int128 add_count(Int128 count, int unit) {
  Int128 next = count + unit;
  if (next < 0) next = -next;
  return next;
}

// The plain mean of the rates, in thousandths, rounded half up.
Int128 average_rate(Int128 rate_sum, Int128 count) {
  // A count of 0 divides by 1, so a side without operations averages 0. Rates of 600, 601 and 601
  // make 1802000 over 3: 6006666 with one extra digit, plus 5, over 10, is 600667, or 600.667.
  // Adding 5 rounds correctly only for sums not below zero, which add_rate() ensures.
  const Int128 divisor = count == 0 ? 1 : count;
  return ((rate_sum * 10) / divisor + 5) / 10;
}

int PositionReport::call(void* area, const char* period_switch, const char* internal_switch,
                         const char* from, const char* to) {
  common_ = area;
  Frame frame(area, trace_, "Zuvot02a", operation_);
  const fields::Record a(area, ca::kLength);
  fields::write(a, ca::current_routine, "ZUVOT02");
  fields::write(a, ca::host_caller_name, "Zuvot02");
  fields::write(a, fields::as_text(ca::host_counter), "000000000");

  const char* c = static_cast<const char*>(area);
  period_summaries_ = *period_switch != 'N';
  from_date_.assign(from, 8);
  to_date_.assign(to, 8);
  posting_context_.assign(c + ca::posting_context.offset, ca::posting_context.length);
  business_date_.assign(c + ca::business_date.offset, 8);
  training_ = c[ca::run_mode.offset] == '2';
  char now[8];
  // The clock is read once, so every heading of the run bears the same time, cut to its first four
  // characters.
  rt::current_time(now);
  start_time_.assign(now, 4);

  output_.set_up(area);
  // Group keys begin with "0", so "9999" matches none and the first kept record starts a group.
  // The summaries this triggers print nothing, because the totals and balances are still zero.
  current_group_ = "9999";
  current_date_ = "00000000";
  page_number_ = 0;
  line_count_ = 0;
  clear_day();
  foreign_balance_ = local_balance_ = Decimal{};
  group_ = {};
  header_due_ = true;
  balance_line_due_ = false;

  run(internal_switch);

  // run() returns from several places, so the closes stand here, where they are reached whether it
  // ended at another branch, at the end of the file or at a failed read.
  std::memcpy(operation_, access::close.data(), 5);
  zuvoa02_(area, operation_, record_.data(), key_2_.data(), key_4_.data(), status_, key_number_,
           open_mode_);
  std::memcpy(operation_, access::close.data(), 5);
  glira15_(area, operation_, currency_.data(), currency_work_area_.data(), status_, key_number_,
           open_mode_);
  output_.close_down(area);
  return frame.exit(operation_, status_, key_number_, open_mode_);
}

bool PositionReport::read(std::string_view op) {
  load_(kThisLibrary);
  set_access_fields(op);
  zuvoa02_(common_, operation_, record_.data(), key_2_.data(), key_4_.data(), status_, key_number_,
           open_mode_);
  return equals(status_, access::done);
}

void PositionReport::run(const char* internal_switch) {
  const char* area = static_cast<const char*>(common_);
  const std::string_view branch(area + ca::branch_code.offset, 4);
  // The start key is the branch, from-date and nine "0" characters from currency-code on, so the
  // first read lands on that point of key 0 or the next record after it. If that read fails, no
  // page is written.
  std::memcpy(record_.data() + ea::operation_branch.offset, branch.data(), 4);
  std::memcpy(record_.data() + ea::operation_date.offset, from_date_.data(), 8);
  std::memset(record_.data() + ea::currency_code.offset, '0', 3 + 2 + 4);
  if (!read(access::get_greater_or_equal)) return;

  for (;;) {
    // A record that is left out does not end the loop, not even one dated after to-date: reading
    // goes on until a kept record of another branch turns up or a read fails.
    if (!left_out(internal_switch)) {
      turn_extension();
      if (std::string_view(record_.data() + ea::operation_branch.offset, 4) != branch) {
        date_summary();
        group_summary();
        return;
      }
      follow_group_and_date();
      report_operation();
    }
    if (!read(access::get_next)) {
      // The end of the file closes the last date and group as a change of branch does. After a
      // read that fails with another status neither summary is printed.
      if (equals(status_, access::end_of_file)) {
        date_summary();
        group_summary();
      }
      return;
    }
  }
}

// An internal operation (unless the switch is "N"), one outside the period, and a reversed one
// are left out. A reversed operation is marked on its record ("2") and has no reversal record
// of its own: it is left out as an internal operation is, or it would still count.
bool PositionReport::left_out(const char* internal_switch) const {
  const std::string_view customer(record_.data() + ea::customer_name.offset, 30);
  const std::string_view date(record_.data() + ea::operation_date.offset, 8);
  if (*internal_switch != 'N') {
    for (std::string_view text : kInternalTexts) {
      if (customer == text) return true;
    }
  }
  // Both bounds belong to the period. The dates are compared as text, character by character.
  if (date < from_date_ || date > to_date_) return true;
  return record_[ea::operation_state.offset] == '2';
}

// An extension ("05", "06") counts as the purchase or sale it takes back, with its amounts and
// rate negated and a count of -1.
void PositionReport::turn_extension() {
  const fields::Record r(record_.data(), record_.size());
  // Set back for each record, or the -1 of an extension would stick to the operations after it.
  unit_ = 1;
  char* type = record_.data() + ea::operation_type.offset;
  if (equals(type, "05") || equals(type, "06")) {
    fields::write(r, ea::foreign_amount, -fields::read(r, ea::foreign_amount));
    fields::write(r, ea::exchange_rate, -fields::read(r, ea::exchange_rate));
    fields::write(r, ea::local_amount, -fields::read(r, ea::local_amount));
    unit_ = -1;
    // The new type lets report_operation() treat the record as an ordinary one: a "05" of 100.00
    // at 600.00000 becomes an "01" of -100.00 at -600.00000, and adding it lowers the purchases,
    // their rate sum and the balance.
    type[1] = type[1] == '5' ? '1' : '2';
  }
}

// A new currency closes the day and the group before it and starts its own; a new date closes
// the day. Either starts a page and owes the opening balance line.
void PositionReport::follow_group_and_date() {
  const std::string group_of_record =
      "0" + std::string(record_.data() + ea::currency_code.offset, 3);
  if (group_of_record != current_group_) {
    // The order matters: the sub-total prints the running balances, so date_summary() must run
    // before they are cleared. The date is then set to "00000000" so that the test below also
    // takes the first record of the new currency as a new date; its second date_summary() finds
    // the day empty and prints nothing.
    date_summary();
    group_summary();
    current_group_ = group_of_record;
    group_start();
    clear_day();
    foreign_balance_ = local_balance_ = Decimal{};
    current_date_ = "00000000";
    balance_line_due_ = true;
    header_due_ = true;
  }
  const std::string date(record_.data() + ea::operation_date.offset, 8);
  if (date != current_date_) {
    date_summary();
    current_date_ = date;
    balance_line_due_ = true;
    day_.purchase_rate_sum = day_.sale_rate_sum = 0;
    day_.purchase_count = day_.sale_count = 0;
    // Pages are numbered anew for each date. The 0 also keeps page_heading() from writing the
    // carried balances under a date that date_summary() has already closed.
    page_number_ = 0;
    header_due_ = true;
  }
  if (balance_line_due_) {
    opening_balance();
    balance_line_due_ = false;
  }
}

// The operation's amounts go into the day's and the group's totals and the running balances,
// and its detail line is printed.
void PositionReport::report_operation() {
  const fields::ConstRecord r(record_.data(), record_.size());
  const char* type = record_.data() + ea::operation_type.offset;
  const Decimal foreign = fields::read(r, ea::foreign_amount);
  const Decimal local = fields::read(r, ea::local_amount);
  const Decimal rate = fields::read(r, ea::exchange_rate);
  const bool purchase = equals(type, "01") || equals(type, "03");
  const bool sale = equals(type, "02") || equals(type, "04");
  // The side that does not apply stays zero on the detail line. A purchase of 100.00 for 60,000.00
  // and then a sale of 40.00 for 24,400.00 leave balances of 60.00 and 35,600.00. A type that is
  // neither purchase nor sale prints zero amounts and changes no total.
  Decimal fp, fs, lp, ls;
  if (purchase) {
    fp = foreign;
    lp = local;
    day_.purchases = as_amount(day_.purchases + foreign);
    group_.purchases = as_amount(group_.purchases + foreign);
    day_purchases_local_ = as_amount(day_purchases_local_ + local);
    foreign_balance_ = as_amount(foreign_balance_ + foreign);
    local_balance_ = as_amount(local_balance_ + local);
    day_.purchase_rate_sum = add_rate(day_.purchase_rate_sum, rate);
    group_.purchase_rate_sum = add_rate(group_.purchase_rate_sum, rate);
    day_.purchase_count = add_count(day_.purchase_count, unit_);
    group_.purchase_count = add_count(group_.purchase_count, unit_);
  } else if (sale) {
    fs = foreign;
    ls = local;
    day_.sales = as_amount(day_.sales + foreign);
    group_.sales = as_amount(group_.sales + foreign);
    day_sales_local_ = as_amount(day_sales_local_ + local);
    foreign_balance_ = as_amount(foreign_balance_ - foreign);
    local_balance_ = as_amount(local_balance_ - local);
    day_.sale_rate_sum = add_rate(day_.sale_rate_sum, rate);
    group_.sale_rate_sum = add_rate(group_.sale_rate_sum, rate);
    day_.sale_count = add_count(day_.sale_count, unit_);
    group_.sale_count = add_count(group_.sale_count, unit_);
  }
  const std::string_view customer(record_.data() + ea::customer_name.offset, 30);
  // Printed after the totals are updated, so the line shows the balances with this operation in
  // them.
  print(rl::detail_line(std::string(customer) + " ", rate, fp, fs, foreign_balance_, lp, ls,
                        local_balance_));
}

void PositionReport::group_start() {
  const std::string_view code(record_.data() + ea::currency_code.offset, 3);
  // The code "000" takes its name from the common area and needs no read of the currency file.
  if (code == "000") {
    currency_name_.assign(static_cast<const char*>(common_) + ca::local_currency_name.offset, 20);
    return;
  }
  std::memcpy(currency_.data() + cr::operation_branch.offset,
              record_.data() + ea::operation_branch.offset, 4);
  std::memcpy(currency_.data() + cr::currency_code.offset, code.data(), 3);
  // The code, padded with blanks, stands in the name field before the read. The status of the read
  // is not tested, so the heading shows whatever the field holds afterwards.
  std::memset(currency_.data() + cr::currency_name.offset, ' ', 20);
  std::memcpy(currency_.data() + cr::currency_name.offset, code.data(), 3);
  set_access_fields(access::get_equal);
  glira15_(common_, operation_, currency_.data(), currency_work_area_.data(), status_, key_number_,
           open_mode_);
  currency_name_.assign(currency_.data() + cr::currency_name.offset, 20);
}

// Called after clear_day(), so only the balances can make the day not empty: the first date of a
// currency gets no opening line, a later one gets it when a balance is carried.
void PositionReport::opening_balance() {
  if (day_is_empty()) return;
  print(rl::detail_line("SALDO ANTERIOR ", Decimal{}, Decimal{}, Decimal{}, foreign_balance_,
                        Decimal{}, Decimal{}, local_balance_));
}

// The only way to a detail or balance line that counts toward the page length. The summaries use
// write() directly and are not counted; after them either a new page is due or the run ends.
void PositionReport::print(std::string_view line) {
  if (header_due_) {
    page_heading(std::string(line));
    header_due_ = false;
  }
  write("01", std::string(line));
  line_count_ = (line_count_ + 1) % 100;
  const std::string_view page_lines(static_cast<const char*>(common_) + ca::page_lines.offset, 4);
  const char counted[4] = {'0', '0', static_cast<char>('0' + line_count_ / 10),
                           static_cast<char>('0' + line_count_ % 10)};
  // Both sides are four digits, so comparing them as text orders them as numbers. With page-lines
  // "0060" the heading falls due once "0061" is counted. The count stays below 100, so page-lines
  // of "0099" or more never causes a break.
  if (page_lines < std::string_view(counted, 4)) header_due_ = true;
}

void PositionReport::page_heading(const std::string& /*pending_line*/) {
  if (page_number_ > 1) {
    // The page ends with the balances carried to the next, the waiting operation included.
    write("01", rl::separator_line());
    write("01", rl::detail_line("VAN........... ", Decimal{}, Decimal{}, Decimal{},
                                foreign_balance_, Decimal{}, Decimal{}, local_balance_));
    write("01", rl::box_bottom_line());
  }
  page_number_ = (page_number_ + 1) % 10000;
  write("99", rl::heading_line_1(posting_context_, page_number_));
  write("01", rl::heading_line_2(posting_context_, training_, business_date_));
  write("01", rl::heading_line_3(start_time_));
  write("02", rl::date_title_line(current_date_));
  write("02", rl::box_top_line());
  write("01", rl::currency_heading_line(currency_name_));
  write("01", rl::box_divider_line());
  write("01", rl::column_heading_line_1());
  write("01", rl::column_heading_line_2());
  write("01", rl::column_heading_line_3());
  write("01", rl::separator_line());
  // The heading sets the count to 13 rather than adding to it. With page-lines "0060" that leaves
  // 48 printed lines before the next heading falls due.
  line_count_ = 13;
}

// Closes the date with its sub-total and profit block. The day's sums are cleared even when
// nothing was printed, and the running balances are left for the caller to keep or clear.
void PositionReport::date_summary() {
  if (!day_is_empty()) {
    write("01", rl::separator_line());
    write("01", rl::subtotal_line(day_.purchases, day_.sales, foreign_balance_,
                                  day_purchases_local_, day_sales_local_, local_balance_));
    write("01", rl::box_bottom_line());
    write("02", rl::summary_title_line());
    totals_block(day_);
  }
  clear_day();
}

// Prints on a page of its own, numbered on from the last date's pages: after page 3 the summary is
// page 4. The group's totals are cleared whether or not they were printed, so the next currency
// starts from zero even with the period switch at "N".
void PositionReport::group_summary() {
  if (period_summaries_ && !(group_.purchases.is_zero() && group_.sales.is_zero())) {
    page_number_ = (page_number_ + 1) % 10000;
    write("99", rl::heading_line_1(posting_context_, page_number_));
    write("01", rl::heading_line_2(posting_context_, training_, business_date_));
    write("01", rl::heading_line_3(start_time_));
    write("02", rl::period_title_line(from_date_, to_date_));
    write("02", rl::period_summary_title_line());
    totals_block(group_);
  }
  group_ = {};
}

// Serves both the date and the period summary, so it may use nothing but the totals it is given.
// It writes no page heading; group_summary() writes one first, while date_summary() continues on
// the current page.
void PositionReport::totals_block(const Totals& totals) {
  write("02", rl::total_line("TOTAL COMPRAS  ", totals.purchases));
  write("01", rl::total_line("TOTAL VENTAS   ", totals.sales));
  write("01", rl::total_underline());
  write("01", rl::total_line("DIFERENCIA     ", as_amount(totals.purchases - totals.sales)));
  write("03", rl::profit_title_line());
  const Decimal purchase_average =
      Decimal::from_units(average_rate(totals.purchase_rate_sum, totals.purchase_count), 3);
  const Decimal sale_average =
      Decimal::from_units(average_rate(totals.sale_rate_sum, totals.sale_count), 3);
  // Values the whole amount at the plain mean rate, so it can differ from the local sums of the
  // sub-total: 100.00 at 600 and 300.00 at 610 average 605.000 and are valued at 242,000.00, while
  // their local amounts add up to 243,000.00.
  const Decimal purchase_valuation = as_amount(totals.purchases * purchase_average);
  const Decimal sale_valuation = as_amount(totals.sales * sale_average);
  write("01", rl::valuation_line("COMPRAS        ", totals.purchases, purchase_average,
                                 purchase_valuation));
  write("01", rl::valuation_line("VENTAS         ", totals.sales, sale_average, sale_valuation));
  write("01", rl::profit_underline());
  // Sales of 100.00 at 610.000 against purchases of 100.00 at 600.000 give 61,000.00 - 60,000.00,
  // a profit of 1,000.00; the result is negative when the purchases are valued higher.
  write("01", rl::profit_line(as_amount(sale_valuation - purchase_valuation)));
}

}  // namespace
}  // namespace cambio::fx

// Each switch is read as a single character and each date as exactly eight, so the caller's fields
// need no terminator.
extern "C" CAMBIO_RT_API int ZUVOT02A(void* common, void* period_summary_switch,
                                      void* internal_operations_switch, void* from_date,
                                      void* to_date) {
  return cambio::fx::g_position_report.run([&](cambio::fx::PositionReport& report) {
    return report.call(common, static_cast<const char*>(period_summary_switch),
                       static_cast<const char*>(internal_operations_switch),
                       static_cast<const char*>(from_date), static_cast<const char*>(to_date));
  });
}
