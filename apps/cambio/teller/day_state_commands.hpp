// Whether a business day of the root's branch is closed, as `cambio day close` and `cambio day
// reopen` change it (host/operations/closed_days.hpp): a closed day takes no posting, so its
// position report stays true.
#ifndef CAMBIO_APPS_CAMBIO_TELLER_DAY_STATE_COMMANDS_HPP_
#define CAMBIO_APPS_CAMBIO_TELLER_DAY_STATE_COMMANDS_HPP_

#include <string>

namespace cambio::app {

// Before the day's close: 0 when the day may be closed; 1 (said on stderr) when it is closed
// already or its state cannot be read.
int check_day_not_closed(const std::string& date);

// Marks the day closed once its report is written and says so, and whether the day had any
// operation. 0, or 1 when the mark cannot be written (the report stays).
int mark_day_closed(const std::string& date, const std::string& report);

// `cambio day reopen --date D`: the day takes postings again; logged in HOST\DAYS.LOG. 0; 1 when
// the day is not closed or its state cannot be changed; 2 for a date that is none.
int run_day_reopen(const std::string& date_option);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_TELLER_DAY_STATE_COMMANDS_HPP_
