// The counter program of the reference host: what a teller's workstation does to hand one
// foreign-currency operation to the module. It fills the host's records (operation-context,
// exchange-movement, exchange-amounts, the rate record), reads the accounting rate through
// GLIRA16, places the local amount in context-amount for the anti-money-laundering check, and
// calls ZUVOR02 (purchases and their reversals) or ZUVOR03 (sales and theirs) by name, exactly
// as a bank's own host would; then, when asked, ZUVOR08 for the customer's voucher.
#ifndef CAMBIO_APPS_CAMBIO_COUNTER_COUNTER_HPP_
#define CAMBIO_APPS_CAMBIO_COUNTER_COUNTER_HPP_

#include <string>

#include "apps/cambio/counter/branch_config.hpp"
#include "apps/cambio/counter/session.hpp"
#include "runtime/fields/decimal.hpp"

namespace cambio::app {

struct CounterOperation {
  std::string type;            // "01" purchase, "02" sale, "05"/"06" their reversals
  std::string currency;        // "840"
  std::string foreign_amount;  // "1000.00"
  std::string exchange_rate;   // "3.75600"; "0" lets the module work it out from the amounts
  std::string local_amount;    // empty: foreign amount times rate, truncated to cents
  std::string transaction;     // six digits
  std::string document_type;
  std::string document_number;
  std::string customer;
  // A reversal names the operation it reverses by its date and transaction number.
  std::string reversed_date;
  std::string reversed_transaction;
};

struct PostingOutcome {
  bool loaded = false;     // the module and its routine were found
  std::string error_flag;  // as the host routines left it: "0" accepted
  std::string amounts;     // exchange-amounts as the routine gave it back
  char routing_letter = ' ';
  // The host's records of the operation, as the posting left them, for its voucher.
  std::string context, movement, currency;
};

class Counter {
 public:
  // The counter of a branch: its teller, box and the names of the branch's currencies.
  explicit Counter(Session& session, BranchConfig config = demo_branch(), int number = 1)
      : session_(session),
        config_(std::move(config)),
        counter_(config_.counter(number) != nullptr ? *config_.counter(number) : CounterConfig{}) {}

  PostingOutcome post(const CounterOperation& operation);
  // Why the operation's amounts cannot be posted: the foreign amount, the rate or the value in
  // local currency (amount times rate) has more digits than the operations record and the
  // ledger hold, and would be stored cut. Empty when they fit.
  static std::string amounts_beyond_the_books(const CounterOperation& operation);
  // The operation's value in local currency: its local amount when it has one, else the
  // foreign amount times the rate, truncated to cents.
  static fields::Decimal local_value(const CounterOperation& operation);
  // Prints the customer's voucher of a posted operation through ZUVOR08 (which prints the
  // narrow voucher first for an operator with a narrow voucher printer); false when the module
  // cannot be called.
  bool print_voucher(const PostingOutcome& posted);

  Session& session() { return session_; }

 private:
  Session& session_;
  BranchConfig config_;
  CounterConfig counter_;
};

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_COUNTER_COUNTER_HPP_
