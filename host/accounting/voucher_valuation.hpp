// The totals of an accounting voucher in local currency, as GLIRR96 closes it. Each line of the
// voucher is valued by the first rule that fits it:
//
//   - a line in local currency ("000"): its amount;
//   - a foreign line with an exchange rate: amount x rate;
//   - a foreign line whose rate is zero: amount x the accounting rate of the line's branch and
//     currency (the accounting rates of GLIRA16, accounting_rate_record.hpp);
//
// each product truncated to 2 decimals, and goes to the debit or the credit total by its
// debit-credit mark. A line that cannot be valued -- a foreign line with no rate on the line nor
// a rate other than zero in the accounting rates, an amount or rate that is no packed decimal,
// a value of more than 13 digits before the point, a mark that is neither debit nor credit --
// counts among the voucher's lines but in neither total, and its reason is given. The voucher
// is balanced when every line was valued and the two totals are equal; a voucher without lines
// is balanced, at zero.
#ifndef CAMBIO_HOST_ACCOUNTING_VOUCHER_VALUATION_HPP_
#define CAMBIO_HOST_ACCOUNTING_VOUCHER_VALUATION_HPP_

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/fields/decimal.hpp"

namespace cambio::host {

struct AccountingRate {
  std::optional<fields::Decimal> rate;  // nullopt: none is kept for the branch and currency
  std::string problem;                  // the rates could not be read: why
};

// The accounting rate of a branch (4 characters) and currency (3 digits).
using AccountingRates =
    std::function<AccountingRate(std::string_view branch, std::string_view currency)>;

struct VoucherTotals {
  int lines = 0;
  fields::Decimal debit = fields::Decimal::from_units(0, 2);
  fields::Decimal credit = fields::Decimal::from_units(0, 2);
  std::vector<std::string> problems;  // "line 002: ...", one per line that was not valued
  bool balanced() const { return problems.empty() && debit == credit; }
};

// ledger_records: the voucher's records of the ledger (ledger_record.hpp), in line order.
VoucherTotals value_voucher(std::span<const std::string> ledger_records,
                            const AccountingRates& rates);

}  // namespace cambio::host

#endif  // CAMBIO_HOST_ACCOUNTING_VOUCHER_VALUATION_HPP_
