/*
 * Posts one counter operation as a single record-manager transaction and prints its voucher once
 * that has committed. post() does what must precede the transaction, then repeats attempt() while
 * other writers get in its way, up to a time bound. attempt() checks the days, takes a number,
 * checks the limits, runs the module's posting and reads the result back before it commits; a
 * check that fails on the way aborts the transaction. day_end_ is set in post() and read in
 * attempt(), so post() must run first.
 */
#include "apps/cambio/counter/posting_act.hpp"

#include <fmt/format.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

#include "apps/cambio/counter/module_files.hpp"
#include "apps/cambio/counter/operation_lookup.hpp"
#include "apps/cambio/counter/record_manager_transaction.hpp"
#include "apps/cambio/counter/voucher_printing.hpp"
#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "host/operations/closed_days.hpp"
#include "host/operations/posting_files.hpp"
#include "host/operations/reversals.hpp"
#include "host/operations/transaction_numbers.hpp"
#include "host/printing/unprinted_vouchers.hpp"
#include "host/system/noted_problems.hpp"
#include "host/system/record_manager_names.hpp"
#include "records/common_area.hpp"
#include "records/exchange_amounts.hpp"
#include "runtime/fields/copy.hpp"

namespace cambio::app {
namespace {

namespace ca = records::common_area;
namespace ea = records::exchange_amounts;
namespace numbers = host::transaction_numbers;

constexpr std::string_view kDayEndRun = "CIERRE AUTOMATICO";
constexpr std::chrono::milliseconds kFirstPause{2};
constexpr std::chrono::milliseconds kLongestPause{100};

// A reversal names the operation it undoes in reversed_date and reversed_transaction; attempt()
// reads those two fields for types 05 and 06 alone.
bool is_reversal(const CounterOperation& operation) {
  return operation.type == "05" || operation.type == "06";
}

std::string described(const host::NotedProblem& problem) {
  return problem.routine.empty() ? problem.text : problem.routine + ": " + problem.text;
}

// A signal ends nanosleep early with a nonzero result and the time left in its second argument, so
// the loop sleeps the remainder. 1500 ms becomes 1 second and 500,000,000 nanoseconds.
void pause_for(std::chrono::milliseconds length) {
  timespec nap{static_cast<time_t>(length.count() / 1000),
               static_cast<long>(length.count() % 1000) * 1'000'000};
  while (::nanosleep(&nap, &nap) != 0) {
  }
}

}  // namespace

PostingAct::PostingAct(Session& session, const BranchConfig& config, const CounterConfig& counter,
                       std::chrono::milliseconds busy_bound)
    : session_(session),
      config_(config),
      counter_config_(counter),
      counter_(session, config, counter.number),
      busy_bound_(busy_bound) {}

// The operation is taken by value because each attempt writes the number it took into it; the
// caller learns the number from the result.
PostingResult PostingAct::post(CounterOperation operation) {
  PostingResult result;
  // An amount the books cannot hold would be stored cut: refused before anything is done.
  if (std::string beyond = Counter::amounts_beyond_the_books(operation); !beyond.empty()) {
    result.status = PostingStatus::kRefused;
    result.reason = std::move(beyond);
    return result;
  }
  // The text must fill the start of the field and be followed by blanks alone: a longer
  // description that merely begins with it is an ordinary run, held to the limits.
  day_end_ = session_.field(ca::run_description.offset, kDayEndRun.size()) == kDayEndRun &&
             session_.field(ca::run_description.offset + kDayEndRun.size(),
                            ca::run_description.length - kDayEndRun.size())
                     .find_first_not_of(' ') == std::string_view::npos;
  // The posting's files, before its transaction: the host's for the routing letter it goes
  // with (the day-end close's "Z" moves no cash), then the module's.
  std::string problem;
  if (host::prepare_posting_files(session_.common(), day_end_ ? 'Z' : ' ', &problem) != 0) {
    result.reason = "the posting's files cannot be made: " + problem;
    return result;
  }
  for (const char* access_module : kPostingModuleFiles) {
    std::string status;
    if (!make_module_file(session_, access_module, &status)) {
      result.reason = fmt::format("the module's file of {} cannot be used: {} answered {}",
                                  access_module, access_module, status);
      return result;
    }
  }

  // Counted from here, so making the files uses up none of the bound. The steady clock is not
  // moved by a change of the system's time.
  const auto deadline = std::chrono::steady_clock::now() + busy_bound_;
  // Seeded from the process number and the clock, so that two processes that collide are unlikely
  // to wait equally long and collide again.
  std::minstd_rand jitter(
      static_cast<unsigned>(::getpid()) ^
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  // The pause runs 2, 4, 8, 16, 32, 64 and then 100 ms, and a random 0 to pause is added to it:
  // the first wait is 2 to 4 ms, the longest 200 ms.
  for (std::chrono::milliseconds pause = kFirstPause;; pause = std::min(pause * 2, kLongestPause)) {
    if (attempt(operation, result) == Attempt::kDone) break;
    // Another posting of the counter was first: its turn ends with its transaction.
    const std::chrono::milliseconds wait =
        pause + std::chrono::milliseconds(jitter() % static_cast<unsigned>(pause.count() + 1));
    // Tested before sleeping, so no wait runs past the deadline; the first attempt is made even
    // when the bound is zero. The last attempt has aborted its transaction, so nothing of it is
    // held here.
    if (std::chrono::steady_clock::now() + wait > deadline) {
      result.status = PostingStatus::kBusy;
      result.reason = fmt::format(
          "counter {}'s transaction numbers were held by other writers (another posting, a "
          "merge) for more than {} seconds",
          counter_config_.number, std::chrono::duration<double>(busy_bound_).count());
      return result;
    }
    pause_for(wait);
  }
  // Printing comes after the commit, so other postings of the counter do not wait for the printer.
  if (result.status == PostingStatus::kPosted) print_voucher(result);
  return result;
}

// Answers kAgain only after a collision with another writer, with the transaction aborted; success
// and every other failure are kDone, told apart by the result. It starts from a fresh result, so
// nothing of an earlier attempt shows in it.
PostingAct::Attempt PostingAct::attempt(CounterOperation& operation, PostingResult& result) {
  void* common = session_.common();
  const std::string branch(session_.field(ca::branch_code.offset, ca::branch_code.length));
  const std::string today(session_.field(ca::business_date.offset, 8));
  result = PostingResult{};
  // For use between Begin and End Transaction only: the abort undoes what the attempt wrote. It
  // answers kDone because trying again would not help.
  auto refuse = [&](PostingStatus status, std::string reason) {
    transaction_call(session_, RECMGR_OP_ABORT_TRANSACTION);
    result.status = status;
    result.reason = std::move(reason);
    return Attempt::kDone;
  };

  const int began = transaction_call(session_, RECMGR_OP_BEGIN_TRANSACTION);
  // No transaction is open here, so this returns without the abort that refuse would send.
  if (began != RECMGR_STATUS_OK) {
    result.reason = fmt::format("the record manager's transaction cannot begin: status {}",
                                began < 0 ? "RECMGR not found" : host::status_with_name(began));
    return Attempt::kDone;
  }
  // A closed day takes no posting, and none that would change what its report showed.
  for (const std::string& day :
       {today, is_reversal(operation) ? operation.reversed_date : std::string()}) {
    // The second day is empty unless this is a reversal. Reversing yesterday's operation today
    // needs both days open.
    if (day.empty()) continue;
    bool closed = false;
    std::string problem;
    if (host::closed_days::day_closed(common, branch, day, &closed, &problem) != 0) {
      return refuse(PostingStatus::kNotPosted, problem);
    }
    if (closed) {
      return refuse(PostingStatus::kRefused,
                    fmt::format("the day {} is closed: nothing is posted for it until it is "
                                "opened again (cambio day reopen --date {})",
                                day, day));
    }
  }
  const numbers::TakenNumber taken =
      numbers::take_transaction_number(common, branch, today, counter_config_.number);
  // Tested before the empty number below: a collision is worth another attempt, while a number
  // missing for another reason ends the posting.
  if (numbers::taken_meanwhile(taken.status)) {
    transaction_call(session_, RECMGR_OP_ABORT_TRANSACTION);
    return Attempt::kAgain;
  }
  if (taken.transaction.empty()) return refuse(PostingStatus::kNotPosted, taken.problem);
  operation.transaction = taken.transaction;

  // The counter's limits: the day-end close's postings and reversals are held to none.
  if (!day_end_) {
    const LimitCheck limits =
        check_counter_limits(session_, config_, counter_config_, operation, today, approved_);
    // A limit that could not be checked stops the posting as surely as one gone beyond, but as not
    // posted rather than refused.
    if (limits.result == LimitCheck::Result::kUnreadable) {
      return refuse(PostingStatus::kNotPosted, limits.reason);
    }
    if (limits.result == LimitCheck::Result::kBeyond) {
      // The answer of refuse is dropped so that the limit can be added to the result it filled in;
      // the caller can then tell which limit an approval would have to lift.
      refuse(PostingStatus::kRefused, limits.reason);
      result.limit_beyond = limits.limit;
      return Attempt::kDone;
    }
  }

  if (is_reversal(operation)) {
    // Read again inside the transaction: another posting may have reversed it since the
    // caller looked.
    const FoundOperations original = find_operations(
        session_, {operation.currency}, operation.reversed_date, operation.reversed_transaction);
    if (original.status != "0000000") {
      return refuse(PostingStatus::kNotPosted,
                    "the operations file cannot be read: ZUVOA02 answered " + original.status);
    }
    // State '1' is an operation in force, '2' a reversed one. The search used the reversal's own
    // currency, so an operation made in another currency counts as not there.
    const bool in_force =
        std::any_of(original.records.begin(), original.records.end(),
                    [](const std::string& r) { return r[ea::operation_state.offset] == '1'; });
    if (!in_force) {
      return refuse(PostingStatus::kRefused,
                    original.records.empty()
                        ? fmt::format("there is no operation {} of {} to reverse",
                                      operation.reversed_transaction, operation.reversed_date)
                        : fmt::format("the operation {} of {} is reversed already",
                                      operation.reversed_transaction, operation.reversed_date));
    }
    // The operation is this reversal's: another counter's reversal of it meets this record.
    std::string problem;
    const int recorded = host::reversals::record_reversal(common, branch, operation.reversed_date,
                                                          operation.reversed_transaction, today,
                                                          taken.transaction, &problem);
    // The next attempt reads the original again, and refuses if the other reversal has committed
    // and marked it reversed.
    if (numbers::taken_meanwhile(recorded)) {
      transaction_call(session_, RECMGR_OP_ABORT_TRANSACTION);
      return Attempt::kAgain;
    }
    if (recorded != RECMGR_STATUS_OK) return refuse(PostingStatus::kNotPosted, problem);
  }

  // Marked just before the posting, so that problems noted by earlier steps are not held against
  // it.
  const std::uint64_t problems_mark = host::problems_noted();
  fields::write(fields::Record(common, ca::kLength), ca::error_flag, "0");
  const PostingOutcome outcome = counter_.post(operation);
  if (!outcome.loaded) {
    return refuse(PostingStatus::kNotPosted, "the module's posting routines cannot be called");
  }
  const std::vector<host::NotedProblem> problems = host::problems_noted_since(problems_mark);
  // The whole list is searched for a refusal first: an error followed by a refusal is reported as
  // the refusal. Without one, the first problem noted is the reason.
  for (const host::NotedProblem& problem : problems) {
    if (problem.kind == host::ProblemKind::kRefusal) {
      return refuse(PostingStatus::kRefused, described(problem));
    }
  }
  // Any problem noted stops the commit, even when the module left its error flag at "0".
  if (!problems.empty()) return refuse(PostingStatus::kNotPosted, described(problems.front()));
  if (outcome.error_flag != "0") {
    return refuse(PostingStatus::kNotPosted,
                  "the module ended the posting with the error flag set (see HOST\\ERRORS.LOG)");
  }

  // The operation as the transaction holds it: the purchase or sale in force under its new
  // number, or the reversed one marked reversed.
  const bool reversal = is_reversal(operation);
  const FoundOperations stored =
      find_operations(session_, {operation.currency}, reversal ? operation.reversed_date : today,
                      reversal ? operation.reversed_transaction : operation.transaction);
  if (stored.status != "0000000") {
    return refuse(PostingStatus::kNotPosted,
                  "the operations file cannot be read back: ZUVOA02 answered " + stored.status);
  }
  // For a reversal the record read back is the original, whose type is not the reversal's, so its
  // state alone is compared. A purchase or sale must be in force and have the type that was
  // posted.
  const bool posted =
      std::any_of(stored.records.begin(), stored.records.end(), [&](const std::string& r) {
        return r[ea::operation_state.offset] == (reversal ? '2' : '1') &&
               (reversal || r.compare(ea::operation_type.offset, 2, operation.type) == 0);
      });
  if (!posted) {
    return refuse(PostingStatus::kNotPosted,
                  "NOT RECORDED: the operations file does not hold it after the posting");
  }

  const int ended = transaction_call(session_, RECMGR_OP_END_TRANSACTION);
  if (ended == RECMGR_STATUS_DISK_FULL) {
    // The record manager kept nothing of it: no file had committed when the disk was full.
    result.status = PostingStatus::kNotPosted;
    result.reason =
        fmt::format("the record manager could not commit it: End Transaction answered {}",
                    host::status_with_name(ended));
    return Attempt::kDone;
  }
  // Kept apart from kNotPosted, because this status does not tell that nothing was kept.
  if (ended != RECMGR_STATUS_OK) {
    result.status = PostingStatus::kCommitFailed;
    result.reason =
        fmt::format("the record manager could not commit it: End Transaction answered {}",
                    host::status_with_name(ended));
    return Attempt::kDone;
  }
  result.status = PostingStatus::kPosted;
  result.transaction = taken.transaction;
  result.posted = outcome;
  result.first_number_from_ledger = taken.from_ledger;
  return Attempt::kDone;
}

void PostingAct::print_voucher(PostingResult& result) {
  // The app:: is needed: inside the class the bare name finds this member function, not the free
  // one.
  const PrintedVoucher printed = app::print_voucher(counter_, result.posted);
  result.vouchers = printed.documents;
  if (printed.problem.empty()) return;
  // The posting is committed and stands: the status changes, but the transaction number and the
  // posted records stay in the result.
  result.status = PostingStatus::kVoucherNotPrinted;
  result.reason = printed.problem;
  // The voucher's records wait, so that `cambio reprint` prints it as this posting would have.
  const std::string branch(session_.field(ca::branch_code.offset, ca::branch_code.length));
  const std::string today(session_.field(ca::business_date.offset, 8));
  namespace uv = host::unprinted_vouchers;
  // True only when the records were kept; if keeping them fails too, the caller sees an unprinted
  // voucher with voucher_kept false.
  result.voucher_kept =
      uv::keep_unprinted_voucher(session_.common(), branch, today, result.transaction,
                                 {result.posted.context, result.posted.movement,
                                  result.posted.currency, result.posted.amounts}) == 0;
}

}  // namespace cambio::app
