#include "module/vouchers/voucher_formats.hpp"

#include "module/frame/numeric_edit.hpp"

namespace cambio::fx {
namespace {

using fields::Decimal;

// A space (0x20) gives '0' and 'A' (0x41) gives '1'; the remainder brings half-bytes 10 to 15 back
// to 0 to 5.
char digit(char c) { return static_cast<char>('0' + (static_cast<unsigned char>(c) & 0x0F) % 10); }

std::string digits_of(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = digit(c);
  return out;
}

// Integer digits grouped by three with ",", those left of the first significant digit (and the
// commas among them) replaced by fill; `keep` low-order digits always print.
std::string grouped(std::string_view digits, char fill, std::size_t keep) {
  return zero_suppressed(digits, fill, true, keep);
}

}  // namespace

std::string voucher_date(std::string_view yyyymmdd) {
  const std::string d = digits_of(yyyymmdd.substr(0, 8));
  std::string out = d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4);
  if (out[0] == '0') out[0] = ' ';
  return out;
}

std::string voucher_time(std::string_view hhmmsscc) {
  const std::string t = digits_of(hhmmsscc.substr(0, 4));
  std::string out = t.substr(0, 2) + ":" + t.substr(2, 2);
  if (out[0] == '0') out[0] = ' ';
  return out;
}

std::string transaction_short(std::string_view six_digits) {
  return grouped(digits_of(six_digits.substr(1, 5)), ' ', 0);
}

std::string transaction_long(std::string_view six_digits) {
  return grouped(digits_of(six_digits.substr(0, 6)), ' ', 0) + " ";
}

// 1234.50 becomes "000000000123450": 13 integer digits, then two decimals. 0.50 is not all zeros,
// so its decimals print after 17 asterisks.
std::string voucher_amount(Decimal amount) {
  const std::string digits = unit_digits(amount, 2, 15);
  if (digits.find_first_not_of('0') == std::string::npos) return std::string(17, '*') + ".**";
  return grouped(std::string_view(digits).substr(0, 13), '*', 0) + "." + digits.substr(13);
}

std::string voucher_rate(Decimal rate, char fill) {
  // A rate wider than the voucher's six integer digits would print cut: 999,999.99999 at most.
  if (wider_than(rate, 6)) return too_wide_mark(13);
  const std::string digits = unit_digits(rate, 5, 11);
  return grouped(std::string_view(digits).substr(0, 6), fill, 1) + "." + digits.substr(6);
}

}  // namespace cambio::fx
