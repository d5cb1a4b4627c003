// A teller's till on one day, per currency: the cash it opened with (the counter's opening
// float in branch.toml), what the teller received and paid (the cash balances the posting keeps
// in HOST\CASHBAL.DAT and HOST\CASHBALC.DAT, by user, box, day and currency) and what it holds
// now. `cambio till` shows it; the posting act holds a payment against it.
#ifndef CAMBIO_APPS_CAMBIO_COUNTER_TILL_HPP_
#define CAMBIO_APPS_CAMBIO_COUNTER_TILL_HPP_

#include <optional>
#include <string>
#include <vector>

#include "apps/cambio/counter/branch_config.hpp"
#include "runtime/fields/decimal.hpp"

namespace cambio::app {

struct TillLine {
  std::string currency;                    // the currency's code, "000" for the local currency
  std::optional<fields::Decimal> opening;  // none when the counter has no float for it
  fields::Decimal received;
  fields::Decimal paid;

  // opening + received - paid; received - paid when there is no float.
  fields::Decimal net() const;
};

struct Till {
  std::vector<TillLine> lines;  // ordered by currency code
  int status = 0;               // the record manager's status when a balance could not be read
};

// The till of the counter's teller (its user code and box) on `date` in the branch: one line
// for every currency with a float or a movement. common is the session's common area; inside
// a transaction the balances read are the transaction's.
Till till_of(void* common, const BranchConfig& branch, const CounterConfig& counter,
             const std::string& date);

// The line of one currency, read by the balance's key only (for the posting act).
std::optional<TillLine> till_line(void* common, const BranchConfig& branch,
                                  const CounterConfig& counter, const std::string& date,
                                  const std::string& currency, int* status);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_COUNTER_TILL_HPP_
