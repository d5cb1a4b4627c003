/*
 * Checks and normalizes what an operator types: dates, periods, transactions and branches. The
 * refusal functions return the reason as text, empty when the input is good, and leave printing
 * and exit codes to the caller. Dates all go through parse_date, so the yes-or-no check and the
 * refusal cannot disagree.
 */
#include "apps/cambio/teller/command_input.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "cambio/runtime.h"
#include "runtime/terminal_text.hpp"

namespace cambio::app {
namespace {

constexpr const char* kDateForm = "a date is written YYYYMMDD, such as 20261222";

bool eight_digits(const std::string& text) {
  // The cast matters: isdigit is undefined for a negative char, which a byte above 127 can be.
  return text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) {
           return std::isdigit(static_cast<unsigned char>(c)) != 0;
         });
}

const char* month_name(unsigned month) {
  constexpr std::array<const char*, 12> kNames = {"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};
  // Expects 1 to 12; at() throws for anything else.
  return kNames.at(month - 1);
}

}  // namespace

std::string today() {
  char date[8];
  rt_date(date);
  // The length is given because the buffer has no room for a terminating zero.
  return std::string(date, 8);
}

std::optional<std::chrono::year_month_day> parse_date(const std::string& text) {
  // With eight digits assured, stoi below can neither throw nor accept a sign or a blank.
  if (!eight_digits(text)) return std::nullopt;
  const std::chrono::year_month_day day{
      std::chrono::year(std::stoi(text.substr(0, 4))),
      std::chrono::month(static_cast<unsigned>(std::stoi(text.substr(4, 2)))),
      std::chrono::day(static_cast<unsigned>(std::stoi(text.substr(6, 2))))};
  if (!day.ok()) return std::nullopt;
  return day;
}

bool is_date(const std::string& text) { return parse_date(text).has_value(); }

std::string date_refusal(const std::string& text) {
  if (parse_date(text)) return {};
  if (!eight_digits(text)) return fmt::format("'{}' is no date: {}", text, kDateForm);
  const unsigned month = static_cast<unsigned>(std::stoi(text.substr(4, 2)));
  const unsigned day = static_cast<unsigned>(std::stoi(text.substr(6, 2)));
  // Tested before the day, so month_name gets a valid month. What remains is a bad day: 20260431
  // is told that April 2026 has no day 31.
  if (month < 1 || month > 12) {
    return fmt::format("'{}' is no date: there is no month {}; {}", text, month, kDateForm);
  }
  return fmt::format("'{}' is no date: {} {} has no day {}; {}", text, month_name(month),
                     text.substr(0, 4), day, kDateForm);
}

std::string transaction_refusal(const std::string& text) {
  if (text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
      })) {
    return {};
  }
  return fmt::format(
      "'{}' is no transaction: a transaction is six digits, such as --transaction 100001",
      rt::terminal_text(text));
}

std::string period_refusal(const std::string& from, const std::string& to) {
  // Dates of equal width sort as text in calendar order: 20261231 is below 20270101. Equal ends
  // make a one-day period.
  if (from.empty() || to.empty() || from <= to) return {};
  return fmt::format(
      "the period from {} to {} ends before it starts: --from is its first day and --to its "
      "last, such as --from {} --to {}",
      from, to, to, from);
}

std::string branch_code(const std::string& typed) {
  // 12 becomes 0012, while an empty text, 12345 or 1A comes back unchanged for the caller to
  // compare or refuse.
  if (typed.empty() || typed.size() > 4 || !std::all_of(typed.begin(), typed.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
      })) {
    return typed;
  }
  return std::string(4 - typed.size(), '0') + typed;
}

}  // namespace cambio::app
