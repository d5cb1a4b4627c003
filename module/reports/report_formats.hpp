// The edit formats of the exchange-position report, as pure functions (no sign nibble or bad
// byte reaches them: they take decimals and digit strings).
//
//   amount_format            20  up to 12 integer digits grouped by ",", a point, 2 decimals,
//                                right-aligned; a minus just left of the leftmost printed
//                                character; zero is 20 spaces
//   summary_amount_format    23  amount_format and 3 spaces
//   rate_format               8  sign, the units digit (a space for 0), ".", five decimals;
//                                zero is 8 spaces
//   average_rate_format      12  up to 3 integer digits, ".", 3 decimals in 9 characters,
//                                right-aligned, then 3 spaces; zero is 12 spaces
//   page_format               5  up to 4 digits right-aligned, a "," after the thousands digit
//   blank_rate_format         8  5 decimals and 2 integer digits, every digit suppressed at zero
//   report_date              10  DD/MM/YYYY
//   title_date               10  DD/MM/YYYY with its leading zero digits as spaces
#ifndef CAMBIO_MODULE_REPORTS_REPORT_FORMATS_HPP_
#define CAMBIO_MODULE_REPORTS_REPORT_FORMATS_HPP_

#include <string>
#include <string_view>

#include "runtime/fields/decimal.hpp"

namespace cambio::fx {

std::string amount_format(fields::Decimal amount);
std::string summary_amount_format(fields::Decimal amount);
std::string rate_format(fields::Decimal rate);
std::string average_rate_format(fields::Decimal rate);
std::string page_format(int page);
std::string blank_rate_format(fields::Decimal rate);
std::string report_date(std::string_view yyyymmdd);
std::string title_date(std::string_view yyyymmdd);

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_REPORTS_REPORT_FORMATS_HPP_
