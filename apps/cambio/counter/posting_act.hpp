// The counter's posting act: one purchase, sale, reversal or posting of the day-end close, posted
// whole or not at all under a transaction number of its own, and the voucher it printed. `cambio
// buy`, `sell` and `reverse` post through it, and so does the counter screen.
//
// post() does, in this order:
//   1. makes the files the posting writes when they are missing -- the host's
//      (host/operations/posting_files.hpp) and the module's, through its access modules -- before
//      any transaction, since a file is never created inside one;
//   2. begins the record manager's transaction (Begin Transaction, RECMGR called by name);
//   3. takes the counter's next transaction number of the day inside it
//      (host/operations/transaction_numbers.hpp); a reversal then reads the operation it reverses
//      again, which must still be in force, and records it as reversed
//      (host/operations/reversals.hpp), so that a reversal of it on another counter at the same
//      moment waits, then finds it reversed;
//      a purchase or sale is then held to the counter's limits (counter_limits.hpp: the rate's
//      spread, the till, structuring) but those approved for it;
//   4. has the module post the operation (Counter::post: ZUVOR02 or ZUVOR03);
//   5. reads the operation back by key, inside the transaction;
//   6. ends the transaction only when the module ended without the common area's error flag, no
//      host routine noted a problem meanwhile (host/system/noted_problems.hpp) and the operation
//      reads back as posted (the purchase or sale in force, the reversed operation reversed);
//      aborts it on anything else, so nothing of the operation is in any file, and the result says
//      what failed. A number another posting of the counter took, or holds, meanwhile (or the
//      operation a reversal reverses) aborts and tries again after a short pause, for at most
//      busy_bound in all;
//   7. once committed, prints the voucher and names the spool documents it went to
//      (voucher_printing.hpp); a voucher that could not be printed whole keeps its records for
//      `cambio reprint` (host/printing/unprinted_vouchers.hpp).
//
// The act must not run inside a transaction of the caller's (Begin would answer 37: not
// posted). The session's run description says whether the posting belongs to the day-end close.
#ifndef CAMBIO_APPS_CAMBIO_COUNTER_POSTING_ACT_HPP_
#define CAMBIO_APPS_CAMBIO_COUNTER_POSTING_ACT_HPP_

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "apps/cambio/counter/branch_config.hpp"
#include "apps/cambio/counter/counter.hpp"
#include "apps/cambio/counter/counter_limits.hpp"
#include "apps/cambio/counter/session.hpp"

namespace cambio::app {

enum class PostingStatus {
  kPosted,             // committed, and its voucher printed whole
  kVoucherNotPrinted,  // committed, but its voucher could not be written (reason says why)
  kRefused,            // the host did not accept it; nothing was stored
  kNotPosted,          // a step failed; nothing was stored (reason says which)
  kBusy,               // the counter's numbers stayed held by other postings; nothing was stored
  kCommitFailed,       // End Transaction failed: what the record manager kept is its own
};

struct PostingResult {
  PostingStatus status = PostingStatus::kNotPosted;
  std::string transaction;  // the number it was posted under; empty when it was not posted
  std::string reason;       // for a person: what failed, why it was refused, why no voucher
  std::vector<std::string> vouchers;      // host paths of the spool documents printed, in order
  PostingOutcome posted;                  // the records as the module left them
  bool first_number_from_ledger = false;  // the counter's day was numbered on from the ledger
  // A voucher not printed whose records wait in HOST\UNPRINT.DAT
  // (host/printing/unprinted_vouchers.hpp), so that `cambio reprint` prints it.
  bool voucher_kept = false;
  // The counter's limit the operation went beyond, when that is why it was refused: a
  // supervisor's approval of it lets the operation be posted (PostingAct::approve).
  std::optional<CounterLimit> limit_beyond;
};

inline constexpr std::chrono::milliseconds kBusyBound{10'000};

class PostingAct {
 public:
  // The counter of the branch whose session this is.
  PostingAct(Session& session, const BranchConfig& config, const CounterConfig& counter,
             std::chrono::milliseconds busy_bound = kBusyBound);

  // operation.transaction is set by the act; for a reversal, reversed_date and
  // reversed_transaction name the operation reversed.
  PostingResult post(CounterOperation operation);

  // Lifts one of the counter's limits for the operations this act posts.
  void approve(CounterLimit limit) { approved_.insert(limit); }

 private:
  enum class Attempt { kDone, kAgain };
  Attempt attempt(CounterOperation& operation, PostingResult& result);
  void print_voucher(PostingResult& result);

  Session& session_;
  const BranchConfig& config_;
  const CounterConfig& counter_config_;
  Counter counter_;
  std::chrono::milliseconds busy_bound_;
  std::set<CounterLimit> approved_;
  bool day_end_ = false;
};

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_COUNTER_POSTING_ACT_HPP_
