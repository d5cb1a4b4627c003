/*
 * Tells whether a day is closed, and closes or reopens it, through the closed-days record of the
 * host, kept by branch and date. Closing is in two calls: check_day_not_closed before the report
 * is made, and mark_day_closed once it is written. Reopening does its own check and change in one
 * call. A change is stored with the moment it was made.
 */
#include "apps/cambio/teller/day_state_commands.hpp"

#include <fmt/format.h>

#include <optional>

#include "apps/cambio/counter/branch_config.hpp"
#include "apps/cambio/counter/operations_walk.hpp"
#include "apps/cambio/counter/session.hpp"
#include "apps/cambio/teller/command_input.hpp"
#include "apps/cambio/teller/init_command.hpp"
#include "host/operations/closed_days.hpp"
#include "records/exchange_amounts.hpp"
#include "runtime/clock.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::app {
namespace {

namespace ea = records::exchange_amounts;

// The stamp is 16 characters, date and then time; both buffers lack a terminating zero, hence the
// explicit lengths.
std::string now_stamp() {
  char date[8];
  char time[8];
  rt::current_date(date);
  rt::current_time(time);
  return std::string(date, 8) + std::string(time, 8);
}

// The day's operations on file (in force or reversed); -1 when they cannot be read.
long operations_of(Session& session, const std::string& date) {
  long count = 0;
  const std::string status = walk_operations(session, [&](const std::string& record) {
    // Compares the eight date characters inside the record, so operations of other days are walked
    // but not counted.
    if (record.compare(ea::operation_date.offset, 8, date) == 0) ++count;
    return true;
  });
  // Only these two statuses count as a walk that ended well; with another one the count could be
  // too low, so -1 is given instead.
  return status == "0000009" || status == "0000000" ? count : -1;
}

}  // namespace

int check_day_not_closed(const std::string& date) {
  const std::optional<BranchConfig> config = root_branch_config();
  if (!config) return 1;
  bool closed = false;
  std::string problem;
  // A state that cannot be read also answers 1, with its own message, so a day is not taken for
  // open merely because the look failed.
  if (host::closed_days::day_closed(nullptr, config->branch_code, date, &closed, &problem) != 0) {
    fmt::print(stderr, "cambio: {}\n", rt::terminal_text(problem));
    return 1;
  }
  if (closed) {
    fmt::print(stderr,
               "cambio: the day {} is closed already; open it again first (cambio day reopen "
               "--date {})\n",
               date, date);
    return 1;
  }
  return 0;
}

int mark_day_closed(const std::string& date, const std::string& report) {
  const std::optional<BranchConfig> config = root_branch_config();
  if (!config) return 1;
  Session session;
  // The count serves only the wording of the message. If it is -1 the day is still closed, with
  // the ordinary message, since only an exact 0 may claim that there were no operations.
  const long operations = operations_of(session, date);
  std::string problem;
  if (host::closed_days::set_day(session.common(), config->branch_code, date, true, now_stamp(),
                                 &problem) != 0) {
    fmt::print(stderr, "cambio: the day {} is not closed: {}\n", date, rt::terminal_text(problem));
    return 1;
  }
  if (operations == 0) {
    fmt::print("the day {} had no operations; it is closed: its position report is {}\n", date,
               report);
  } else {
    fmt::print("the day {} is closed: its position report is {}\n", date, report);
  }
  return 0;
}

int run_day_reopen(const std::string& date_option) {
  const std::string date = date_option.empty() ? today() : date_option;
  // An impossible date answers 2 before the configuration is read; the failures after it answer 1.
  if (!is_date(date)) {
    fmt::print(stderr, "cambio: the date '{}' is no date YYYYMMDD\n", rt::terminal_text(date));
    return 2;
  }
  const std::optional<BranchConfig> config = root_branch_config();
  if (!config) return 1;
  Session session;
  bool closed = false;
  std::string problem;
  if (host::closed_days::day_closed(session.common(), config->branch_code, date, &closed,
                                    &problem) != 0) {
    fmt::print(stderr, "cambio: {}\n", rt::terminal_text(problem));
    return 1;
  }
  // A day that is not closed is refused, so no change is stored for a reopening that changes
  // nothing.
  if (!closed) {
    fmt::print(stderr, "cambio: the day {} is not closed\n", date);
    return 1;
  }
  // The same call that closes a day, with false for the state. If it fails, the message says that
  // the day stays closed.
  if (host::closed_days::set_day(session.common(), config->branch_code, date, false, now_stamp(),
                                 &problem) != 0) {
    fmt::print(stderr, "cambio: the day {} stays closed: {}\n", date, rt::terminal_text(problem));
    return 1;
  }
  fmt::print(
      "the day {} is open again: it takes postings; its report must be made again when it "
      "is closed (HOST\\DAYS.LOG keeps the change)\n",
      date);
  return 0;
}

}  // namespace cambio::app
