// The commands a teller runs at a counter of a branch made with `cambio init`: the day's rates,
// a purchase or a sale through ZUVOR02/ZUVOR03 with its voucher and the reversal of an
// operation.
#ifndef CAMBIO_APPS_CAMBIO_TELLER_TELLER_COMMANDS_HPP_
#define CAMBIO_APPS_CAMBIO_TELLER_TELLER_COMMANDS_HPP_

#include <string>

#include "apps/cambio/teller/listing.hpp"

namespace cambio::app {

struct RateRequest {
  std::string currency, buy, sell, accounting, date;
};
int run_rates_set(const RateRequest& request);
int run_rates_show(const std::string& date, ListFormat format);

// The exit code of a purchase, sale or reversal that is posted but whose voucher could not be
// written (0: posted with its voucher; 1: refused or not posted, nothing stored; 2: a mistaken
// command line).
inline constexpr int kPostedWithoutVoucher = 3;

struct ExchangeRequest {
  bool sale = false;
  std::string currency, amount, rate, customer, document_type, document;
  int counter = 0;  // 0: the branch's first counter
  // Posted as part of the automatic day-end close: its accounting lines only, no movement and
  // no cash balance (the posting recognises the close by the run description).
  bool day_end = false;
};
int run_exchange(const ExchangeRequest& request);

// The operation a reversal names: its transaction number, on its date (empty: today) at its
// branch (empty: the root's). counter 0: the branch's first counter.
struct ReversalRequest {
  std::string transaction, date, branch;
  int counter = 0;
};
int run_reverse(const ReversalRequest& request);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_TELLER_TELLER_COMMANDS_HPP_
