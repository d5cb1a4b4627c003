// The line images of the exchange-position report: 181 characters each (columns 0 to 180), the
// box characters as single bytes of code page 437, every column not named a space. Each
// function builds its line whole from the values the run gives; a blank value is zero.
#ifndef CAMBIO_MODULE_REPORTS_REPORT_LINES_HPP_
#define CAMBIO_MODULE_REPORTS_REPORT_LINES_HPP_

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/fields/decimal.hpp"

namespace cambio::fx::report_lines {

inline constexpr std::size_t kWidth = 181;

using fields::Decimal;

// posting_context: the common area's 88 characters; business_date, from and to: YYYYMMDD;
// hhmm: hour and minute of the start of the run.
std::string heading_line_1(std::string_view posting_context, int page_number);
std::string heading_line_2(std::string_view posting_context, bool training,
                           std::string_view business_date);
std::string heading_line_3(std::string_view hhmm);
std::string date_title_line(std::string_view current_date);
std::string period_title_line(std::string_view from_date, std::string_view to_date);

std::string box_top_line();
std::string currency_heading_line(std::string_view currency_name);  // 20 characters, spaced
std::string box_divider_line();
std::string column_heading_line_1();
std::string column_heading_line_2();
std::string column_heading_line_3();
std::string separator_line();
std::string box_bottom_line();

// description: 31 characters (shorter is padded with spaces).
std::string detail_line(std::string_view description, Decimal rate, Decimal foreign_purchases,
                        Decimal foreign_sales, Decimal foreign_balance, Decimal local_purchases,
                        Decimal local_sales, Decimal local_balance);
std::string subtotal_line(Decimal foreign_purchases, Decimal foreign_sales, Decimal foreign_balance,
                          Decimal local_purchases, Decimal local_sales, Decimal local_balance);

std::string summary_title_line();
std::string period_summary_title_line();
std::string total_line(std::string_view label, Decimal amount);  // total-line-1 and -2
std::string total_underline();
std::string profit_title_line();
// valuation-line-1 and -2: average in thousandths as a decimal of scale 3.
std::string valuation_line(std::string_view label, Decimal foreign, Decimal average,
                           Decimal valuation);
std::string profit_underline();
std::string profit_line(Decimal profit);

}  // namespace cambio::fx::report_lines

#endif  // CAMBIO_MODULE_REPORTS_REPORT_LINES_HPP_
