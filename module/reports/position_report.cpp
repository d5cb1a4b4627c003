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

constexpr std::array<std::string_view, 4> kInternalTexts = {
    "CAMBIO OPERACIONES DE INGRESO ", "CAMBIO OPERACIONES DE EGRESO  ",
    "CAMBIO OPERACIONES DE INGRESOS", "CAMBIO OPERACIONES DE EGRESOS "};

constexpr std::size_t kCurrencyRecordLength = 64;
constexpr std::size_t kCurrencyWorkArea = 80;

Int128 power_of_ten(int n) {
  Int128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// An amount accumulator: a signed packed number of 15 digits with 2 decimals, which loses its
// high-order digits as a move into it does.
Decimal as_amount(Decimal value) {
  const Decimal cents = value.rescaled(2);
  return Decimal::from_units(cents.units() % power_of_ten(15), 2);
}

struct Totals {
  Decimal purchases, sales;
  std::int64_t purchase_rate_sum = 0, sale_rate_sum = 0;  // thousandths, six digits
  std::int64_t purchase_count = 0, sale_count = 0;        // ten digits
};

struct PositionReport {
  UsageTrace trace;
  char operation[5] = {'0', '0', '0', '0', '0'};
  char status[7] = {'0', '0', '0', '0', '0', '0', '0'};
  char key_number[4] = {'0', '0', '0', '0'};
  char open_mode[3] = {'0', '0', '0'};
  std::array<char, ea::kLength> record{};
  std::array<char, ea::kKey2Length> key_2{};
  std::array<char, ea::kKey4Length> key_4{};
  std::array<char, kCurrencyRecordLength> currency{};
  std::array<char, kCurrencyWorkArea> currency_work_area{};
  ReportOutput output;
  LibraryLoad load;
  OperationsFileRoutine zuvoa02{"ZUVOA02"};
  FileRoutineWithWorkArea glira15{"GLIRA15"};

  // The run's working fields.
  void* common = nullptr;
  bool period_summaries = true;
  std::string current_group, current_date, from_date, to_date;
  std::string posting_context, business_date, start_time, currency_name;
  bool training = false;
  int page_number = 0;
  int line_count = 0;
  bool header_due = false;
  bool balance_line_due = false;
  int unit = 1;
  Decimal day_purchases_local, day_sales_local, foreign_balance, local_balance;
  Totals day, group;

  PositionReport() {
    record.fill(' ');
    key_2.fill(' ');
    key_4.fill(' ');
    currency.fill(' ');
    currency_work_area.fill(' ');
  }
  void release() { output.release(); }

  int call(void* area, const char* period_switch, const char* internal_switch, const char* from,
           const char* to);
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
    output.write_line(common, control, line);
  }
  bool day_is_empty() const {
    return day.purchases.is_zero() && day.sales.is_zero() && day_purchases_local.is_zero() &&
           day_sales_local.is_zero() && foreign_balance.is_zero() && local_balance.is_zero();
  }
  void clear_day() {
    day = {};
    day_purchases_local = day_sales_local = Decimal{};
  }
  void set_access_fields(std::string_view op) {
    std::memcpy(operation, op.data(), 5);
    std::memcpy(key_number, access::primary_key.data(), 4);
    std::memcpy(open_mode, access::read_mode.data(), 3);
  }
};

rt::PrivateData<PositionReport> g_position_report{"ZUVOT02A"};

// Rate sums keep the absolute value of (sum x 100 + rate in hundred-thousandths) / 100, in six
// digits; counts the absolute value of (count + unit).
std::int64_t add_rate(std::int64_t sum, Decimal rate) {
  Int128 next = Int128{sum} * 100 + rate.rescaled(5).units();
  if (next < 0) next = -next;
  return static_cast<std::int64_t>((next / 100) % 1'000'000);
}

std::int64_t add_count(std::int64_t count, int unit) {
  std::int64_t next = count + unit;
  if (next < 0) next = -next;
  return next % 10'000'000'000;
}

// The plain mean of the rates, in thousandths, rounded half up, six digits.
std::int64_t average_rate(std::int64_t rate_sum, std::int64_t count) {
  const std::int64_t divisor = count == 0 ? 1 : count;
  return ((rate_sum * 10) / divisor + 5) / 10 % 1'000'000;
}

int PositionReport::call(void* area, const char* period_switch, const char* internal_switch,
                         const char* from, const char* to) {
  common = area;
  Frame frame(area, trace, "Zuvot02a", operation);
  const fields::Record a(area, ca::kLength);
  fields::write(a, ca::current_routine, "ZUVOT02");
  fields::write(a, ca::host_caller_name, "Zuvot02");
  fields::write(a, fields::as_text(ca::host_counter), "000000000");

  const char* c = static_cast<const char*>(area);
  period_summaries = *period_switch != 'N';
  from_date.assign(from, 8);
  to_date.assign(to, 8);
  posting_context.assign(c + ca::posting_context.offset, ca::posting_context.length);
  business_date.assign(c + ca::business_date.offset, 8);
  training = c[ca::run_mode.offset] == '2';
  char now[8];
  rt::current_time(now);
  start_time.assign(now, 4);

  output.set_up(area);
  current_group = "9999";
  current_date = "00000000";
  page_number = 0;
  line_count = 0;
  clear_day();
  foreign_balance = local_balance = Decimal{};
  group = {};
  header_due = true;
  balance_line_due = false;

  run(internal_switch);

  std::memcpy(operation, access::close.data(), 5);
  zuvoa02(area, operation, record.data(), key_2.data(), key_4.data(), status, key_number,
          open_mode);
  std::memcpy(operation, access::close.data(), 5);
  glira15(area, operation, currency.data(), currency_work_area.data(), status, key_number,
          open_mode);
  output.close_down(area);
  return frame.exit(operation, status, key_number, open_mode);
}

bool PositionReport::read(std::string_view op) {
  load(kThisLibrary);
  set_access_fields(op);
  zuvoa02(common, operation, record.data(), key_2.data(), key_4.data(), status, key_number,
          open_mode);
  return equals(status, access::done);
}

void PositionReport::run(const char* internal_switch) {
  const char* area = static_cast<const char*>(common);
  const std::string_view branch(area + ca::branch_code.offset, 4);
  std::memcpy(record.data() + ea::operation_branch.offset, branch.data(), 4);
  std::memcpy(record.data() + ea::operation_date.offset, from_date.data(), 8);
  std::memset(record.data() + ea::currency_code.offset, '0', 3 + 2 + 4);
  if (!read(access::get_greater_or_equal)) return;

  for (;;) {
    if (!left_out(internal_switch)) {
      turn_extension();
      if (std::string_view(record.data() + ea::operation_branch.offset, 4) != branch) {
        date_summary();
        group_summary();
        return;
      }
      follow_group_and_date();
      report_operation();
    }
    if (!read(access::get_next)) {
      if (equals(status, access::end_of_file)) {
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
  const std::string_view customer(record.data() + ea::customer_name.offset, 30);
  const std::string_view date(record.data() + ea::operation_date.offset, 8);
  if (*internal_switch != 'N') {
    for (std::string_view text : kInternalTexts) {
      if (customer == text) return true;
    }
  }
  if (date < from_date || date > to_date) return true;
  return record[ea::operation_state.offset] == '2';
}

// An extension ("05", "06") counts as the purchase or sale it takes back, with its amounts and
// rate negated and a count of -1.
void PositionReport::turn_extension() {
  const fields::Record r(record.data(), record.size());
  unit = 1;
  char* type = record.data() + ea::operation_type.offset;
  if (equals(type, "05") || equals(type, "06")) {
    fields::write(r, ea::foreign_amount, -fields::read(r, ea::foreign_amount));
    fields::write(r, ea::exchange_rate, -fields::read(r, ea::exchange_rate));
    fields::write(r, ea::local_amount, -fields::read(r, ea::local_amount));
    unit = -1;
    type[1] = type[1] == '5' ? '1' : '2';
  }
}

// A new currency closes the day and the group before it and starts its own; a new date closes
// the day. Either starts a page and owes the opening balance line.
void PositionReport::follow_group_and_date() {
  const std::string group_of_record =
      "0" + std::string(record.data() + ea::currency_code.offset, 3);
  if (group_of_record != current_group) {
    date_summary();
    group_summary();
    current_group = group_of_record;
    group_start();
    clear_day();
    foreign_balance = local_balance = Decimal{};
    current_date = "00000000";
    balance_line_due = true;
    header_due = true;
  }
  const std::string date(record.data() + ea::operation_date.offset, 8);
  if (date != current_date) {
    date_summary();
    current_date = date;
    balance_line_due = true;
    day.purchase_rate_sum = day.sale_rate_sum = 0;
    day.purchase_count = day.sale_count = 0;
    page_number = 0;
    header_due = true;
  }
  if (balance_line_due) {
    opening_balance();
    balance_line_due = false;
  }
}

// The operation's amounts go into the day's and the group's totals and the running balances,
// and its detail line is printed.
void PositionReport::report_operation() {
  const fields::ConstRecord r(record.data(), record.size());
  const char* type = record.data() + ea::operation_type.offset;
  const Decimal foreign = fields::read(r, ea::foreign_amount);
  const Decimal local = fields::read(r, ea::local_amount);
  const Decimal rate = fields::read(r, ea::exchange_rate);
  const bool purchase = equals(type, "01") || equals(type, "03");
  const bool sale = equals(type, "02") || equals(type, "04");
  Decimal fp, fs, lp, ls;
  if (purchase) {
    fp = foreign;
    lp = local;
    day.purchases = as_amount(day.purchases + foreign);
    group.purchases = as_amount(group.purchases + foreign);
    day_purchases_local = as_amount(day_purchases_local + local);
    foreign_balance = as_amount(foreign_balance + foreign);
    local_balance = as_amount(local_balance + local);
    day.purchase_rate_sum = add_rate(day.purchase_rate_sum, rate);
    group.purchase_rate_sum = add_rate(group.purchase_rate_sum, rate);
    day.purchase_count = add_count(day.purchase_count, unit);
    group.purchase_count = add_count(group.purchase_count, unit);
  } else if (sale) {
    fs = foreign;
    ls = local;
    day.sales = as_amount(day.sales + foreign);
    group.sales = as_amount(group.sales + foreign);
    day_sales_local = as_amount(day_sales_local + local);
    foreign_balance = as_amount(foreign_balance - foreign);
    local_balance = as_amount(local_balance - local);
    day.sale_rate_sum = add_rate(day.sale_rate_sum, rate);
    group.sale_rate_sum = add_rate(group.sale_rate_sum, rate);
    day.sale_count = add_count(day.sale_count, unit);
    group.sale_count = add_count(group.sale_count, unit);
  }
  const std::string_view customer(record.data() + ea::customer_name.offset, 30);
  print(rl::detail_line(std::string(customer) + " ", rate, fp, fs, foreign_balance, lp, ls,
                        local_balance));
}

void PositionReport::group_start() {
  const std::string_view code(record.data() + ea::currency_code.offset, 3);
  if (code == "000") {
    currency_name.assign(static_cast<const char*>(common) + ca::local_currency_name.offset, 20);
    return;
  }
  std::memcpy(currency.data() + cr::operation_branch.offset,
              record.data() + ea::operation_branch.offset, 4);
  std::memcpy(currency.data() + cr::currency_code.offset, code.data(), 3);
  std::memset(currency.data() + cr::currency_name.offset, ' ', 20);
  std::memcpy(currency.data() + cr::currency_name.offset, code.data(), 3);
  set_access_fields(access::get_equal);
  glira15(common, operation, currency.data(), currency_work_area.data(), status, key_number,
          open_mode);
  currency_name.assign(currency.data() + cr::currency_name.offset, 20);
}

void PositionReport::opening_balance() {
  if (day_is_empty()) return;
  print(rl::detail_line("SALDO ANTERIOR ", Decimal{}, Decimal{}, Decimal{}, foreign_balance,
                        Decimal{}, Decimal{}, local_balance));
}

void PositionReport::print(std::string_view line) {
  if (header_due) {
    page_heading(std::string(line));
    header_due = false;
  }
  write("01", std::string(line));
  line_count = (line_count + 1) % 100;
  const std::string_view page_lines(static_cast<const char*>(common) + ca::page_lines.offset, 4);
  const char counted[4] = {'0', '0', static_cast<char>('0' + line_count / 10),
                           static_cast<char>('0' + line_count % 10)};
  if (page_lines < std::string_view(counted, 4)) header_due = true;
}

void PositionReport::page_heading(const std::string& /*pending_line*/) {
  if (page_number > 1) {
    // The page ends with the balances carried to the next, the waiting operation included.
    write("01", rl::separator_line());
    write("01", rl::detail_line("VAN........... ", Decimal{}, Decimal{}, Decimal{}, foreign_balance,
                                Decimal{}, Decimal{}, local_balance));
    write("01", rl::box_bottom_line());
  }
  page_number = (page_number + 1) % 10000;
  write("99", rl::heading_line_1(posting_context, page_number));
  write("01", rl::heading_line_2(posting_context, training, business_date));
  write("01", rl::heading_line_3(start_time));
  write("02", rl::date_title_line(current_date));
  write("02", rl::box_top_line());
  write("01", rl::currency_heading_line(currency_name));
  write("01", rl::box_divider_line());
  write("01", rl::column_heading_line_1());
  write("01", rl::column_heading_line_2());
  write("01", rl::column_heading_line_3());
  write("01", rl::separator_line());
  line_count = 13;
}

void PositionReport::date_summary() {
  if (!day_is_empty()) {
    write("01", rl::separator_line());
    write("01", rl::subtotal_line(day.purchases, day.sales, foreign_balance, day_purchases_local,
                                  day_sales_local, local_balance));
    write("01", rl::box_bottom_line());
    write("02", rl::summary_title_line());
    totals_block(day);
  }
  clear_day();
}

void PositionReport::group_summary() {
  if (period_summaries && !(group.purchases.is_zero() && group.sales.is_zero())) {
    page_number = (page_number + 1) % 10000;
    write("99", rl::heading_line_1(posting_context, page_number));
    write("01", rl::heading_line_2(posting_context, training, business_date));
    write("01", rl::heading_line_3(start_time));
    write("02", rl::period_title_line(from_date, to_date));
    write("02", rl::period_summary_title_line());
    totals_block(group);
  }
  group = {};
}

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
  const Decimal purchase_valuation = as_amount(totals.purchases * purchase_average);
  const Decimal sale_valuation = as_amount(totals.sales * sale_average);
  write("01", rl::valuation_line("COMPRAS        ", totals.purchases, purchase_average,
                                 purchase_valuation));
  write("01", rl::valuation_line("VENTAS         ", totals.sales, sale_average, sale_valuation));
  write("01", rl::profit_underline());
  write("01", rl::profit_line(as_amount(sale_valuation - purchase_valuation)));
}

}  // namespace
}  // namespace cambio::fx

extern "C" CAMBIO_RT_API int ZUVOT02A(void* common, void* period_summary_switch,
                                      void* internal_operations_switch, void* from_date,
                                      void* to_date) {
  return cambio::fx::g_position_report.run([&](cambio::fx::PositionReport& report) {
    return report.call(common, static_cast<const char*>(period_summary_switch),
                       static_cast<const char*>(internal_operations_switch),
                       static_cast<const char*>(from_date), static_cast<const char*>(to_date));
  });
}
