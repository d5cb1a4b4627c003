/*
 * Adds up a voucher's debits and credits in local currency. value_voucher takes the posting line
 * out of each ledger record, value_of turns it into a local amount or a problem, and the result
 * lands in one total or in the problem list. The rates callback is asked only for foreign lines
 * whose own rate is zero.
 */
#include "host/accounting/voucher_valuation.hpp"

#include <fmt/format.h>

#include "host/accounting/ledger_record.hpp"
#include "host/accounting/posting_line.hpp"
#include "host/system/error_log_line.hpp"

namespace cambio::host {
namespace {

namespace pl = posting_line;
namespace rpl = cambio::records::posting_line;

constexpr int kDecimals = 2;
constexpr int kWholeDigits = 13;

bool is_packed(fields::ConstRecord line, fields::Packed field) {
  return fields::packed::is_clean(line.field(field.offset, field.width()), field.digits);
}

// The limit is 10^15 hundredths, so 9999999999999.99 fits and 10000000000000.00 does not; the sign
// is ignored. Rescaling first makes units() count hundredths.
bool fits(fields::Decimal value) {
  fields::Int128 limit = 1;
  for (int i = 0; i < kWholeDigits + kDecimals; ++i) limit *= 10;
  const fields::Int128 units = value.rescaled(kDecimals).units();
  return (units < 0 ? -units : units) < limit;
}

struct LineValue {
  fields::Decimal local;
  std::string problem;  // set when the line has no value
};

// Both fields are tested before either is decoded, so even a local line, whose rate is not used,
// fails on a malformed rate. 1500.00 at 3.450 gives 5175.00; 1.11 at 3.450 is 3.8295 and gives
// 3.82.
LineValue value_of(fields::ConstRecord line, const AccountingRates& rates) {
  if (!is_packed(line, rpl::amount)) return {{}, "the amount is no packed decimal"};
  if (!is_packed(line, rpl::rate)) return {{}, "the exchange rate is no packed decimal"};
  const fields::Decimal amount = fields::read(line, rpl::amount);
  const std::string_view currency = fields::read(line, fields::as_text(rpl::currency_code));
  if (currency == pl::kLocalCurrency) return {amount, {}};

  fields::Decimal rate = fields::read(line, rpl::rate);
  if (rate.is_zero()) {
    const AccountingRate kept = rates(fields::read(line, rpl::operation_branch), currency);
    // A failure to read the rates is reported as itself, not as a missing rate.
    if (!kept.problem.empty()) return {{}, kept.problem};
    if (!kept.rate || kept.rate->is_zero()) {
      return {{},
              fmt::format("currency {} has no rate on the line nor in the accounting rates",
                          printable(currency))};
    }
    rate = *kept.rate;
  }
  const fields::Decimal local = (amount * rate).rescaled(kDecimals);
  if (!fits(local)) {
    return {{},
            fmt::format("its value {} has more than {} digits", local.to_string(), kWholeDigits)};
  }
  return {local, {}};
}

}  // namespace

VoucherTotals value_voucher(std::span<const std::string> ledger_records,
                            const AccountingRates& rates) {
  VoucherTotals totals;
  for (const std::string& record : ledger_records) {
    ++totals.lines;
    const fields::ConstRecord line(ledger::posting_line_of(record));
    const std::string_view number =
        fields::read(fields::ConstRecord(record), fields::as_text(ledger::kLineNumber));
    const std::string_view side = fields::read(line, rpl::debit_credit);
    LineValue value = value_of(line, rates);
    // The mark is tested only when the value is good, so a line gives one problem at most; past
    // this test, a line with no problem that is not a debit must be a credit.
    if (value.problem.empty() && side != pl::kDebit && side != pl::kCredit) {
      value.problem = "it is neither a debit nor a credit";
    }
    if (!value.problem.empty()) {
      totals.problems.push_back(fmt::format("line {}: {}", printable(number), value.problem));
    } else if (side == pl::kDebit) {
      totals.debit = totals.debit + value.local;
    } else {
      totals.credit = totals.credit + value.local;
    }
  }
  return totals;
}

}  // namespace cambio::host
