// What the commands check an operator's dates and periods against, and today by the run-time's
// clock. Every option that takes a date reads it here, so a date is refused the same way, with
// the same words, whichever command it is given to.
#ifndef CAMBIO_APPS_CAMBIO_TELLER_COMMAND_INPUT_HPP_
#define CAMBIO_APPS_CAMBIO_TELLER_COMMAND_INPUT_HPP_

#include <chrono>
#include <optional>
#include <string>

namespace cambio::app {

// Today, YYYYMMDD, by the run-time's clock (CAMBIO_CLOCK, --clock).
std::string today();

// The day text names, when it is eight digits YYYYMMDD of a day the calendar has (20270230 is
// none: February 2027 has 28 days).
std::optional<std::chrono::year_month_day> parse_date(const std::string& text);

// Whether text is a date YYYYMMDD of a day the calendar has.
bool is_date(const std::string& text);

// Why text is no date, with an example of one ("'20270230' is no date: February 2027 has no day
// 30; a date is written YYYYMMDD, such as 20261222"); empty when it is one.
std::string date_refusal(const std::string& text);

// Why a period from..to is refused (it ends before it starts), with an example of one; empty
// when either end is not given or the period is one. Both ends are dates.
std::string period_refusal(const std::string& from, const std::string& to);

// Why text is no transaction number (six digits), with an example of one; empty when it is one.
std::string transaction_refusal(const std::string& text);

// A branch as an operator types it, as the files hold it: 1 to 4 digits, zero-filled to four
// ("1" is 0001); any other text as typed.
std::string branch_code(const std::string& typed);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_TELLER_COMMAND_INPUT_HPP_
