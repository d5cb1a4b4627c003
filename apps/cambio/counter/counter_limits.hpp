// The limits a purchase or sale at the counter is held to before it is posted, in one place so
// that a supervisor's approval can lift one of them for one operation:
//
//   rate spread   a rate further from the day's rate (buying for a purchase, selling for a
//                 sale) than [limits] rate_spread_percent of branch.toml; no limit when the
//                 branch sets none or the day has no rate for the currency;
//   till          a payment beyond what the teller's till holds of the currency it is paid in
//                 (a sale pays foreign currency, a purchase local): the counter's opening float
//                 and the day's cash balances; a currency without an opening float is not held
//                 to it;
//   structuring   the [compliance] structuring_count-th purchase of the day by one document
//                 whose local amount is just under the money-laundering threshold (at least
//                 structuring_share percent of it, not above it): an alert for the compliance
//                 officer is written to HOST\ALERTS.LOG.
//
// Reversals and the day-end close's postings are held to none of them. The posting act checks
// them inside its transaction, after the counter's transaction number is taken: another posting
// of the counter waits for this one, so what the till holds cannot change between the check and
// the posting.
#ifndef CAMBIO_APPS_CAMBIO_COUNTER_COUNTER_LIMITS_HPP_
#define CAMBIO_APPS_CAMBIO_COUNTER_COUNTER_LIMITS_HPP_

#include <set>
#include <string>

#include "apps/cambio/counter/branch_config.hpp"
#include "apps/cambio/counter/counter.hpp"
#include "apps/cambio/counter/session.hpp"

namespace cambio::app {

enum class CounterLimit { kRateSpread, kTill, kStructuring };

// The limit's name as a supervisor's approval names it: "rate-spread", "till", "structuring".
const char* limit_name(CounterLimit limit);

struct LimitCheck {
  enum class Result { kWithin, kBeyond, kUnreadable } result = Result::kWithin;
  CounterLimit limit = CounterLimit::kRateSpread;  // the limit gone beyond
  std::string reason;  // for a person: the limit and the figures; or what could not be read
};

// Checks the operation of the counter on `today` against every limit not in `approved`.
LimitCheck check_counter_limits(Session& session, const BranchConfig& branch,
                                const CounterConfig& counter, const CounterOperation& operation,
                                const std::string& today,
                                const std::set<CounterLimit>& approved = {});

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_COUNTER_COUNTER_LIMITS_HPP_
