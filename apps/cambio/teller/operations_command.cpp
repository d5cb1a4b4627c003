/*
 * Builds one table from two sources and prints it sorted by date and transaction number. Period
 * and transaction number are checked before the branch is opened; currency and teller need its
 * configuration and are resolved after. The walk over the operations makes a row of each record
 * the filters keep and remembers the reversed ones. The posted reversals must come second, since
 * their rows take currency, amounts and customer from those remembered records. No row is printed
 * until both sources have been read, so a failure leaves no partial list.
 */
#include "apps/cambio/teller/operations_command.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <vector>

#include "apps/cambio/counter/operations_walk.hpp"
#include "apps/cambio/teller/command_input.hpp"
#include "apps/cambio/teller/operation_type_name.hpp"
#include "apps/cambio/teller/reversals_posted.hpp"
#include "apps/cambio/teller/teller.hpp"
#include "apps/cambio/teller/teller_choice.hpp"
#include "apps/cambio/teller/text_case.hpp"
#include "apps/cambio/teller/time_text.hpp"
#include "host/printing/code_page.hpp"
#include "records/exchange_amounts.hpp"
#include "runtime/fields/fields.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::app {
namespace {

namespace ea = records::exchange_amounts;

// Each row built below has its twelve cells in this order, and the final sort relies on date and
// transaction being the first two.
const std::vector<std::string> kColumns = {"date",     "transaction", "type",   "currency",
                                           "amount",   "rate",        "local",  "state",
                                           "customer", "time",        "teller", "reverses"};

std::string trimmed_right(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// What a row shows of the operation it is about (for a reversal's row: the operation reversed),
// and what the filters look at.
struct Operation {
  std::string currency;  // three digits
  std::string amount, rate, local;
  std::string customer;  // UTF-8, without trailing spaces
  std::string document;  // without trailing spaces
  std::string type;      // "01"...
};

// The initializers follow the member order of Operation, so a member moved there must be moved
// here too. Currency and type are cut straight from the record's bytes, while the amounts go
// through the field reader to become text.
Operation operation_of(const std::string& record) {
  const fields::ConstRecord r(record.data(), record.size());
  return {record.substr(ea::currency_code.offset, 3),
          fields::read(r, ea::foreign_amount).to_string(),
          fields::read(r, ea::exchange_rate).to_string(),
          fields::read(r, ea::local_amount).to_string(),
          host::host_text_to_utf8(trimmed_right(fields::read(r, ea::customer_name))),
          trimmed_right(fields::read(r, ea::document_number)),
          record.substr(ea::operation_type.offset, 2)};
}

// The filters of the query, each kept when not given.
struct Filters {
  // Both ends belong to the period, and an empty one leaves it open. Dates are compared as text,
  // which needs the fixed-width form of the records.
  std::string from, to;
  std::string currency_code;  // three digits
  std::string transaction;
  std::string customer_text;  // upper-cased
  std::string document;
  // Compared by address, so it has to come from the same branch configuration as the counters of
  // the rows.
  const CounterConfig* teller = nullptr;

  // The operation is null for a reversal whose original was not found, and row_teller is null when
  // no counter is known for the row; a teller filter then drops it.
  bool keeps(const std::string& date, const std::string& transaction_number,
             const Operation* operation, const CounterConfig* row_teller) const {
    if ((!from.empty() && date < from) || (!to.empty() && date > to)) return false;
    if (!transaction.empty() && transaction_number != transaction) return false;
    if (teller != nullptr && row_teller != teller) return false;
    // Without an operation there is no currency, customer or document to compare, so a filter on
    // one of them drops the row.
    if (operation == nullptr) {
      return currency_code.empty() && customer_text.empty() && document.empty();
    }
    if (!currency_code.empty() && operation->currency != currency_code) return false;
    // The filter text was upper-cased once when the filters were set; the name is converted here,
    // so both sides have the same case.
    if (!customer_text.empty() &&
        upper_case(operation->customer).find(customer_text) == std::string::npos) {
      return false;
    }
    return document.empty() || operation->document == document;
  }
};

}  // namespace

int run_operations(const OperationsQuery& query) {
  if (const std::string refused = period_refusal(query.from, query.to); !refused.empty()) {
    fmt::print(stderr, "cambio: {}\n", rt::terminal_text(refused));
    return 2;
  }
  // An empty number means no filter and must not reach the check for six digits.
  if (const std::string refused =
          query.transaction.empty() ? std::string() : transaction_refusal(query.transaction);
      !refused.empty()) {
    fmt::print(stderr, "cambio: {}\n", refused);
    return 2;
  }
  std::optional<Teller> teller = open_teller(0, TellerUse::kReading);
  if (!teller) return 1;
  const BranchConfig& config = teller->config;
  Filters filters;
  // A single date replaces both ends: with date 20240315 and from 20240301, the period is 20240315
  // to 20240315.
  filters.from = !query.date.empty() ? query.date : query.from;
  filters.to = !query.date.empty() ? query.date : query.to;
  filters.transaction = query.transaction;
  filters.customer_text = upper_case(query.customer);
  filters.document = query.document;
  if (!query.currency.empty()) {
    const CurrencyConfig* currency = config.currency(query.currency);
    if (currency == nullptr) {
      fmt::print(stderr, "cambio: the branch changes no currency '{}'\n",
                 rt::terminal_text(query.currency));
      return 1;
    }
    // Records hold the code, so the filter compares that and not the text given in the query.
    filters.currency_code = currency->code;
  }
  if (!query.teller.empty()) {
    const TellerChoice chosen = choose_teller(config, query.teller);
    if (chosen.counter == nullptr) {
      fmt::print(stderr, "cambio: {}\n", rt::terminal_text(chosen.refusal));
      return 2;
    }
    filters.teller = chosen.counter;
  }

  std::vector<std::vector<std::string>> rows;
  // The reversed operations of every day, for the reversals' rows: a reversal of today may
  // reverse an operation of a day before the period.
  std::map<std::string, std::string> reversed;
  const std::string walked = walk_operations(teller->session, [&](const std::string& record) {
    const std::string date = record.substr(ea::operation_date.offset, 8);
    const std::string number = record.substr(ea::transaction_number.offset, 6);
    // This comes before the filters, because an operation they drop may still be the original of a
    // reversal they keep. Date and number have fixed widths, so 20240315 and 000123 join to the
    // unambiguous key 20240315000123.
    if (record[ea::operation_state.offset] == '2') reversed.emplace(date + number, record);
    const fields::ConstRecord r(record.data(), record.size());
    // Padded with zeros to eight digits for the user lookups: 42 becomes 00000042.
    const std::string user = fmt::format("{:08}", fields::read(r, ea::user_code).to_int64());
    const Operation operation = operation_of(record);
    if (!filters.keeps(date, number, &operation, counter_of_user(config, user))) return true;
    rows.push_back({date, number, operation_type_name(operation.type),
                    config.currency_shown(operation.currency), operation.amount, operation.rate,
                    operation.local,
                    record[ea::operation_state.offset] == '2' ? "reversed" : "in force",
                    operation.customer, time_text(fields::read(r, ea::posting_time).to_int64()),
                    teller_of_user(config, user), ""});
    return true;
  });
  // Only these two answers count as a finished walk; after another one the rows gathered so far
  // are discarded.
  if (walked != "0000009" && walked != "0000000") {
    fmt::print(stderr, "cambio: the operations file cannot be read (ZUVOA02 answered {})\n",
               walked);
    return 1;
  }

  // The period limits the reversals' own dates, not those of the operations they reversed. The
  // other filters wait for keeps() below, which needs the original operation.
  const PostedReversals posted =
      reversals_posted(teller->session.common(), config.branch_code, filters.from, filters.to);
  if (posted.status != 0) {
    fmt::print(stderr,
               "cambio: the reversals cannot be read (record manager status {}): the operations "
               "are not listed, since a reversal's row would be missing\n",
               posted.status);
    return 1;
  }
  for (const PostedReversal& reversal : posted.reversals) {
    // The reversal's teller is the counter whose number its own number starts with.
    const CounterConfig* counter = config.counter(reversal.transaction[0] - '0');
    const auto original = reversed.find(reversal.reversed_date + reversal.reversed_transaction);
    // Stays empty when the original is not among the remembered records. The row can still be
    // listed, with the type "reversal" and blank currency, amounts and customer.
    std::optional<Operation> operation;
    if (original != reversed.end()) {
      operation = operation_of(original->second);
    } else {
      fmt::print(stderr,
                 "cambio: the reversal {} of {} reversed the operation {} of {}, which the "
                 "operations file does not hold as reversed: its row shows what is known\n",
                 rt::terminal_text(reversal.transaction), rt::terminal_text(reversal.date),
                 rt::terminal_text(reversal.reversed_transaction),
                 rt::terminal_text(reversal.reversed_date));
    }
    // Date, number and teller tested here are the reversal's own, while currency, customer and
    // document are those of the operation it reversed. A filter on number 000123 therefore does
    // not bring up a reversal numbered 000200 that reversed 000123.
    if (!filters.keeps(reversal.date, reversal.transaction, operation ? &*operation : nullptr,
                       counter)) {
      continue;
    }
    std::string teller_shown;
    // The counter found from the number goes first; the user code from the movement legs is the
    // fallback, and with neither the cell stays blank.
    if (counter != nullptr) {
      teller_shown = teller_name(*counter);
    } else if (!reversal.user_code.empty()) {
      teller_shown = teller_of_user(config, reversal.user_code);
    }
    const Operation shown = operation.value_or(Operation{});
    // The type follows from the original's: a reversed "02" gives a sale reversal, another known
    // original a purchase reversal.
    const char* type = !operation                ? "reversal"
                       : operation->type == "02" ? "sale reversal"
                                                 : "purchase reversal";
    rows.push_back({reversal.date, reversal.transaction, type,
                    operation ? config.currency_shown(shown.currency) : "", shown.amount,
                    shown.rate, shown.local, "in force", shown.customer, time_text(reversal.time),
                    teller_shown, reversal.reversed_transaction});
  }
  // A stable sort keeps rows of equal date and number in the order they were added, operations
  // before reversals.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return std::tie(a[0], a[1]) < std::tie(b[0], b[1]);
  });
  print_rows(kColumns, rows, query.format);
  return 0;
}

}  // namespace cambio::app
