#include "module/reports/report_formats.hpp"

#include <cstddef>
#include <cstdint>

#include "module/frame/numeric_edit.hpp"

namespace cambio::fx {
namespace {

using fields::Decimal;

// Integer digits with their leading zeros (and the "," among them when grouped) left out, then
// "." and the decimals; a "-" in front when negative; right-aligned in `width`. Digits that come
// out zero print as spaces, sign and all.
std::string floating_edit(Decimal value, int integer_digits, int decimals, bool grouped,
                          std::size_t width) {
  // A figure wider than the field would print with its high digits cut, and read as another.
  if (wider_than(value, static_cast<std::size_t>(integer_digits))) return too_wide_mark(width);
  const auto integers = static_cast<std::size_t>(integer_digits);
  const std::string digits =
      unit_digits(value, decimals, integers + static_cast<std::size_t>(decimals));
  if (all_zero(digits)) return std::string(width, ' ');
  std::string text = zero_suppressed(std::string_view(digits).substr(0, integers), ' ', grouped);
  text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size()
                                                                 : text.find_first_not_of(' '));
  text += '.';
  text.append(digits, integers, std::string::npos);
  if (value.is_negative()) text.insert(text.begin(), '-');
  return std::string(width - text.size(), ' ') + text;
}

// DD/MM/YYYY from the first eight characters of a YYYYMMDD date.
std::string day_month_year(std::string_view yyyymmdd) {
  std::string d(yyyymmdd.substr(0, 8));
  // Padding a short date keeps the substr calls below in range.
  d.resize(8, ' ');
  return d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4);
}

}  // namespace

std::string amount_format(Decimal amount) { return floating_edit(amount, 12, 2, true, 20); }

std::string summary_amount_format(Decimal amount) { return amount_format(amount) + "   "; }

std::string rate_format(Decimal rate) {
  if (wider_than(rate, 1)) return too_wide_mark(8);
  const std::string digits = unit_digits(rate, 5, 6);
  if (all_zero(digits)) return std::string(8, ' ');
  std::string out;
  out += rate.is_negative() ? '-' : ' ';
  out += digits[0] == '0' ? ' ' : digits[0];
  out += '.';
  out.append(digits, 1, std::string::npos);
  return out;
}

std::string average_rate_format(Decimal rate) {
  return floating_edit(rate, 3, 3, false, 9) + "   ";
}

std::string page_format(int page) {
  const std::int64_t number = page;
  const std::string digits = unit_digits(Decimal::from_int(number), 0, 4);
  std::string out;
  bool significant = false;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    significant = significant || digits[i] != '0';
    out += significant ? digits[i] : ' ';
    // The comma's place is always filled, to keep five characters: 1234 gives "1,234", and 12
    // gives three spaces and "12".
    if (i == 0) out += significant ? ',' : ' ';
  }
  return out;
}

std::string blank_rate_format(Decimal rate) {
  if (wider_than(rate, 2)) return too_wide_mark(8);
  const std::string digits = unit_digits(rate, 5, 7);
  if (all_zero(digits)) return std::string(8, ' ');
  std::string out;
  out += digits[0] == '0' ? ' ' : digits[0];
  out += digits[0] == '0' && digits[1] == '0' ? ' ' : digits[1];
  out += '.';
  out.append(digits, 2, std::string::npos);
  return out;
}

std::string report_date(std::string_view yyyymmdd) { return day_month_year(yyyymmdd); }

std::string title_date(std::string_view yyyymmdd) {
  std::string out = day_month_year(yyyymmdd);
  for (char& c : out) {
    // Stops at the first character that is not a zero, so "05/10" becomes " 5/10" and the month
    // keeps its zeros.
    if (c != '0') break;
    c = ' ';
  }
  return out;
}

}  // namespace cambio::fx
