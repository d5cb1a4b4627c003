// What a branch reads back at the end of a day: the position report on demand, the teller's
// cash balances and the ledger.
#ifndef CAMBIO_APPS_CAMBIO_TELLER_BOOKS_COMMANDS_HPP_
#define CAMBIO_APPS_CAMBIO_TELLER_BOOKS_COMMANDS_HPP_

#include <string>

#include "apps/cambio/teller/teller_commands.hpp"

namespace cambio::app {

struct ReportRequest {
  std::string branch, from, to, pdf;
  bool text = false;
  bool internal = false;  // the branch's internal operations as well
  bool no_period_totals = false;
};
// ZUVOT02A over the period, then its print job shown as text or written as a PDF.
int run_position_report(const ReportRequest& request);

// The end of a branch's day: the day's position report written as a PDF below the root,
// HOST/REPORTS/POSITION-YYYYMMDD.PDF (an earlier one of the same day is replaced).
int run_day_close(const std::string& date);

int run_balances(ListFormat format);
int run_ledger(const std::string& date, ListFormat format);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_TELLER_BOOKS_COMMANDS_HPP_
