/*
 * Decides whether a purchase or a sale stays within three limits of the branch: the distance from
 * the day's rate, the money in the till, and repeated purchases just under the money-laundering
 * threshold. check_counter_limits runs them in that order and returns the first answer that is not
 * within, so a later limit is looked at only when the earlier ones pass or are approved. An empty
 * LimitCheck is the passing answer, also given when a limit is not configured or has nothing to
 * compare with. Nothing is posted here, but the last check writes an alert when it refuses.
 */
#include "apps/cambio/counter/counter_limits.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "apps/cambio/counter/amount_text.hpp"
#include "apps/cambio/counter/operations_walk.hpp"
#include "apps/cambio/counter/till.hpp"
#include "cambio/recmgr.h"
#include "host/operations/day_rates.hpp"
#include "host/printing/code_page.hpp"
#include "host/system/alert_log.hpp"
#include "host/system/host_file.hpp"
#include "host/system/host_settings.hpp"
#include "host/system/record_manager_names.hpp"
#include "records/exchange_amounts.hpp"

namespace cambio::app {
namespace {

namespace ea = records::exchange_amounts;
using fields::Decimal;
using Result = LimitCheck::Result;

constexpr std::string_view kChecker = "cambio";

LimitCheck beyond(CounterLimit limit, std::string reason) {
  return {Result::kBeyond, limit, std::move(reason)};
}

// Kept apart from beyond so that a caller can tell a limit that was exceeded from one that could
// not be checked because a read failed.
LimitCheck unreadable(CounterLimit limit, std::string reason) {
  return {Result::kUnreadable, limit, std::move(reason)};
}

Decimal parsed(const std::string& text) { return Decimal::parse(text).value_or(Decimal{}); }

LimitCheck rate_spread(Session& session, const BranchConfig& branch,
                       const CounterOperation& operation, const std::string& today) {
  // An empty percentage turns the limit off, and the day's rates are not read at all.
  if (branch.rate_spread_percent.empty()) return {};
  const Decimal foreign = parsed(operation.foreign_amount);
  Decimal rate = parsed(operation.exchange_rate);
  // A zero rate means it is to be worked out from the amounts: 3756.00 local for 1000.00 foreign
  // gives 3.75600. With a zero foreign amount as well the rate stays zero, which avoids a division
  // by zero.
  if (rate.is_zero() && !foreign.is_zero()) {
    rate = Decimal::divide(Counter::local_value(operation), foreign, 5);
  }
  std::vector<host::day_rates::DayRate> rates;
  const int status =
      host::day_rates::rates_of_day(session.common(), branch.branch_code, today, &rates);
  // A rates file that does not exist passes, as there is no rate to compare with; any other bad
  // status is reported as unreadable.
  if (status == RECMGR_STATUS_FILE_NOT_FOUND) return {};
  if (status != RECMGR_STATUS_OK) {
    return unreadable(
        CounterLimit::kRateSpread,
        fmt::format("the day's rates cannot be read from {}: status {}",
                    host::day_rates::kFile.host_path, host::status_with_name(status)));
  }
  const bool sale = operation.type == "02";
  for (const host::day_rates::DayRate& of_day : rates) {
    if (of_day.currency != operation.currency) continue;
    const Decimal day_rate = sale ? of_day.sell : of_day.buy;
    // A rate of zero for this side gives nothing to measure against and could not be divided by,
    // so the operation passes.
    if (day_rate.is_zero()) return {};
    const Decimal distance = rate > day_rate ? rate - day_rate : day_rate - rate;
    // The distance counts the same in both directions. A rate of 3.85 against 3.70 is 0.15 away,
    // which is 4.05 percent: refused at a limit of 4, allowed at 5. A distance equal to the limit
    // passes.
    const Decimal percent = Decimal::divide(distance * Decimal::from_int(100), day_rate, 2);
    if (percent <= parsed(branch.rate_spread_percent)) return {};
    return beyond(
        CounterLimit::kRateSpread,
        fmt::format("the rate {} is {}% from the day's {} rate {} of {}, and the branch "
                    "allows {}% (rate_spread_percent in branch.toml)",
                    rate.rescaled(5).to_string(), percent.to_string(), sale ? "selling" : "buying",
                    day_rate.rescaled(5).to_string(), branch.currency_shown(operation.currency),
                    branch.rate_spread_percent));
  }
  // Reached when the day's rates do not contain the operation's currency, which passes like a
  // missing file.
  return {};
}

LimitCheck till(Session& session, const BranchConfig& branch, const CounterConfig& counter,
                const CounterOperation& operation, const std::string& today) {
  // A sale pays out the foreign currency; a purchase pays out local currency.
  const bool sale = operation.type == "02";
  // The code 000 stands for local currency in the till, so a purchase is checked against the local
  // money and a sale against the foreign currency it hands out.
  const std::string paid_in = sale ? operation.currency : std::string("000");
  // A counter with no opening float for this currency is not checked, and its balances are not
  // read.
  if (counter.float_of(paid_in) == nullptr) return {};
  const Decimal payment = sale ? parsed(operation.foreign_amount) : Counter::local_value(operation);
  int status = RECMGR_STATUS_OK;
  const std::optional<TillLine> line =
      till_line(session.common(), branch, counter, today, paid_in, &status);
  if (!line) {
    return unreadable(CounterLimit::kTill,
                      fmt::format("the teller's cash balances cannot be read: status {}",
                                  host::status_with_name(status)));
  }
  // Paying out exactly what the till holds is allowed; only a larger payment is refused.
  if (payment <= line->net()) return {};
  return beyond(
      CounterLimit::kTill,
      fmt::format("the {} pays out {} {}, and {}'s till holds {} {} (opening float {}, "
                  "received {}, paid {})",
                  sale ? "sale" : "purchase", amount_text(payment), branch.currency_shown(paid_in),
                  host::host_text_to_utf8(counter.teller), amount_text(line->net()),
                  branch.currency_shown(paid_in), amount_text(*line->opening),
                  amount_text(line->received), amount_text(line->paid)));
}

LimitCheck structuring(Session& session, const BranchConfig& branch,
                       const CounterOperation& operation, const std::string& today) {
  // A count of zero or less turns the limit off, and sales are never counted.
  if (branch.structuring_count <= 0 || operation.type != "01") return {};
  const Decimal threshold = host::read_host_settings(session.common(), kChecker).aml_threshold;
  // The share is a percentage of the threshold: with a threshold of 10000 and a share of 90 the
  // floor is 9000.00. Both ends belong to the range, so 9000.00 and 10000.00 each count as just
  // under.
  const Decimal floor =
      Decimal::divide(threshold * parsed(branch.structuring_share), Decimal::from_int(100), 2);
  const auto just_under = [&](const Decimal& local) {
    return local >= floor && local <= threshold;
  };
  const Decimal local = Counter::local_value(operation);
  // A purchase outside the range passes at once, however many earlier ones were inside it.
  if (!just_under(local)) return {};
  const auto trimmed = [](std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
  };
  const std::string document = trimmed(operation.document_number);
  std::vector<std::string> earlier;
  // Collects the transaction numbers of the document's operations that are purchases, have state 1
  // and fall in the same range. The walk gets the document number as entered; the trimmed copy is
  // only for the messages.
  const std::string walked = walk_document_operations(
      session, operation.document_type, operation.document_number, today,
      [&](const std::string& record) {
        const fields::ConstRecord r(record.data(), record.size());
        if (record.compare(ea::operation_type.offset, 2, "01") == 0 &&
            record[ea::operation_state.offset] == '1' &&
            just_under(fields::read(r, ea::local_amount))) {
          earlier.push_back(record.substr(ea::transaction_number.offset, 6));
        }
        return true;
      });
  // These two answers are accepted as the end of the walk. Any other may mean the count is
  // incomplete, so the check reports unreadable instead of passing on it.
  if (walked != "0000009" && walked != "0000000") {
    return unreadable(CounterLimit::kStructuring,
                      "the day's operations cannot be read: ZUVOA02 answered " + walked);
  }
  // The present purchase counts too: with a limit of 3, two earlier ones are enough to refuse this
  // one.
  if (static_cast<int>(earlier.size()) + 1 < branch.structuring_count) return {};
  // The numbers have the same width, so sorting them as text also puts them in numeric order for
  // the messages.
  std::sort(earlier.begin(), earlier.end());
  std::string numbers;
  for (const std::string& number : earlier) numbers += (numbers.empty() ? "" : ",") + number;
  // The alert is written before the refusal is returned, so each refused attempt leaves its own
  // entry. When the limit is approved beforehand this function is not called, and no alert comes
  // from here.
  host::append_alert(
      session.common(), kChecker,
      fmt::format("document={} {} amount={} threshold={} earlier={} purchase {} of the day just "
                  "under the threshold by one document (structuring): the operation is refused",
                  operation.document_type, document, local.to_string(), threshold.to_string(),
                  numbers, earlier.size() + 1));
  return beyond(CounterLimit::kStructuring,
                fmt::format("this is purchase {} today by document {} {} just under the "
                            "money-laundering threshold of {} (transactions {}): a possible "
                            "structuring; the alert is in {}",
                            earlier.size() + 1, operation.document_type, document,
                            amount_text(threshold), numbers, host::kAlertLogPath));
}

}  // namespace

// The switch has no default case, so a compiler that warns about unhandled enumerators can point
// out a new limit without a name. The question mark covers values outside the enumeration.
const char* limit_name(CounterLimit limit) {
  switch (limit) {
    case CounterLimit::kRateSpread:
      return "rate-spread";
    case CounterLimit::kTill:
      return "till";
    case CounterLimit::kStructuring:
      return "structuring";
  }
  return "?";
}

// Only types 01 and 02 are checked, so reversals pass without any file being read.
LimitCheck check_counter_limits(Session& session, const BranchConfig& branch,
                                const CounterConfig& counter, const CounterOperation& operation,
                                const std::string& today, const std::set<CounterLimit>& approved) {
  if (operation.type != "01" && operation.type != "02") return {};
  // An approved limit is skipped as a whole, so a failed read behind it cannot stop the operation
  // either.
  if (!approved.contains(CounterLimit::kRateSpread)) {
    if (LimitCheck c = rate_spread(session, branch, operation, today); c.result != Result::kWithin)
      return c;
  }
  if (!approved.contains(CounterLimit::kTill)) {
    if (LimitCheck c = till(session, branch, counter, operation, today);
        c.result != Result::kWithin)
      return c;
  }
  // This check comes last because it can write an alert: an operation already refused for its rate
  // or its till does not get that far.
  if (!approved.contains(CounterLimit::kStructuring)) {
    if (LimitCheck c = structuring(session, branch, operation, today); c.result != Result::kWithin)
      return c;
  }
  return {};
}

}  // namespace cambio::app
