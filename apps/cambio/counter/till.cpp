/*
 * Works out a teller's cash per currency from the counter's opening float and the balances kept in
 * two files. till_of() walks both files whole and sorts the matching records by currency, while
 * till_line() reads a single key in each. Both start from opened_line() and sum through
 * add_balance(), so they count alike. A missing file means no movement; another failure is
 * reported as the record manager's status.
 */
#include "apps/cambio/counter/till.hpp"

#include <algorithm>
#include <map>

#include "cambio/recmgr.h"
#include "host/cash/cash_balance_record.hpp"
#include "host/files/record_walk.hpp"
#include "records/cash_balance.hpp"

namespace cambio::app {
namespace {

namespace cb = records::cash_balance;

constexpr const host::HostFileLayout* kBalanceFiles[] = {&host::cash_balance::kFile,
                                                         &host::cash_balance::kModuleCFile};

// The balance's key: branch, user, "00000", box, day, currency.
std::string balance_key(const BranchConfig& branch, const CounterConfig& counter,
                        const std::string& date, const std::string& currency) {
  // The parts are joined without separators, so each must already have the full width of its
  // field.
  return branch.branch_code + counter.user_code + "00000" + counter.box + date + currency;
}

// Adds to the line instead of setting it, since both files may hold a balance for the same
// currency.
void add_balance(TillLine& line, std::span<const char> record) {
  const fields::ConstRecord r(record.data(), record.size());
  line.received = line.received + fields::read(r, cb::side_1_total);
  line.paid = line.paid + fields::read(r, cb::side_2_total);
}

TillLine opened_line(const CounterConfig& counter, const std::string& currency) {
  TillLine line;
  line.currency = currency;
  // Without a float the opening stays empty, which keeps "no float" apart from a float of zero.
  if (const std::string* opening = counter.float_of(currency)) {
    line.opening = fields::Decimal::parse(*opening);
  }
  line.received = fields::Decimal::from_units(0, 2);
  line.paid = fields::Decimal::from_units(0, 2);
  return line;
}

}  // namespace

fields::Decimal TillLine::net() const {
  // An opening of 1000.00 with 200.00 received and 350.00 paid gives 850.00; with no float the
  // same movements give -150.00.
  return opening.value_or(fields::Decimal::from_units(0, 2)) + received - paid;
}

std::optional<TillLine> till_line(void* common, const BranchConfig& branch,
                                  const CounterConfig& counter, const std::string& date,
                                  const std::string& currency, int* status) {
  *status = RECMGR_STATUS_OK;
  TillLine line = opened_line(counter, currency);
  const std::string key = balance_key(branch, counter, date, currency);
  for (const host::HostFileLayout* layout : kBalanceFiles) {
    std::string record(cb::kLength, ' ');
    const int answered = host::cash_balance::read_balance(common, *layout, key, record);
    if (answered == RECMGR_STATUS_OK) {
      add_balance(line, record);
    } else if (answered != RECMGR_STATUS_KEY_NOT_FOUND &&
               answered != RECMGR_STATUS_FILE_NOT_FOUND) {
      *status = answered;
      // No line at all, since a sum that lacks one file's balance would look like a valid till.
      return std::nullopt;
    }
  }
  return line;
}

Till till_of(void* common, const BranchConfig& branch, const CounterConfig& counter,
             const std::string& date) {
  std::map<std::string, TillLine> lines;
  // The floats go in first, so a currency that had no movement still gets its line.
  for (const auto& [currency, amount] : counter.opening_float) {
    lines.emplace(currency, opened_line(counter, currency));
  }
  const std::string prefix = branch.branch_code + counter.user_code + "00000" + counter.box + date;
  Till till;
  for (const host::HostFileLayout* layout : kBalanceFiles) {
    const int status = host::for_each_record(common, *layout, 0, [&](std::span<const char> r) {
      // The prefix is balance_key() without the currency. Returning true for a record of another
      // teller or day keeps the walk going.
      if (std::string_view(r.data(), prefix.size()) != prefix) return true;
      const std::string currency(r.data() + cb::currency.offset, 3);
      auto at = lines.find(currency);
      if (at == lines.end()) at = lines.emplace(currency, opened_line(counter, currency)).first;
      add_balance(at->second, r);
      return true;
    });
    if (status != RECMGR_STATUS_OK && status != RECMGR_STATUS_FILE_NOT_FOUND) {
      // The lines are copied only after both files are read, so a failed walk returns its status
      // with no lines.
      till.status = status;
      return till;
    }
  }
  for (auto& [currency, line] : lines) till.lines.push_back(line);
  return till;
}

}  // namespace cambio::app
