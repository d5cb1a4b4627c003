// `cambio till`: each teller's till on one day, per currency (counter/till.hpp), and the day's
// totals per currency over the tellers shown. One table, so that --csv and --json stay one: the
// totals are its last rows, with no counter and the teller "all tellers". Only reads: it runs on a
// root its user cannot write.
#ifndef CAMBIO_APPS_CAMBIO_TELLER_TILL_COMMAND_HPP_
#define CAMBIO_APPS_CAMBIO_TELLER_TILL_COMMAND_HPP_

#include <string>

#include "apps/cambio/teller/listing.hpp"

namespace cambio::app {

struct TillQuery {
  std::string teller;  // empty: every counter of the branch
  std::string date;    // empty: today
  ListFormat format = ListFormat::text;
};

// 0 listed; 1 the branch or its balances cannot be read; 2 a teller the branch does not have.
int run_till(const TillQuery& query);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_TELLER_TILL_COMMAND_HPP_
