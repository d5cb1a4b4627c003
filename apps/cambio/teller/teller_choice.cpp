/*
 * Matches what an operator typed against the counters of a branch's configuration, and turns a
 * user code back into a teller's name. choose_teller sorts the text by its shape first: digits are
 * compared with counter numbers or user codes, anything else with names, and the first counter
 * that matches is taken. The counter pointers handed back point into the BranchConfig passed in,
 * so they must not outlive it or a change to its counters.
 */
#include "apps/cambio/teller/teller_choice.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "apps/cambio/teller/text_case.hpp"
#include "host/printing/code_page.hpp"

namespace cambio::app {
namespace {

bool all_digits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

std::string known_tellers(const BranchConfig& branch) {
  std::string known;
  for (const CounterConfig& counter : branch.counters) {
    known += fmt::format("{}{} {} ({})", known.empty() ? "" : ", ", counter.number,
                         teller_name(counter), counter.user_code);
  }
  return known;
}

}  // namespace

std::string teller_name(const CounterConfig& counter) {
  // The configuration holds the name in the host's code page; what is typed and printed is UTF-8.
  return host::host_text_to_utf8(counter.teller);
}

TellerChoice choose_teller(const BranchConfig& branch, const std::string& typed) {
  TellerChoice choice;
  // Digits are a counter's number or a user code; any other length of digits is a slip.
  if (all_digits(typed) && typed.size() != 1 && typed.size() != 8) {
    choice.refusal = fmt::format(
        "'{}' is no teller: a teller is named by the counter's number (1 to 9), the teller's user "
        "code (8 digits) or name, such as --teller 2; the branch's tellers are {}",
        typed, known_tellers(branch));
    return choice;
  }
  const std::string name = upper_case(typed);
  for (const CounterConfig& counter : branch.counters) {
    // For '2', typed[0] - '0' gives 2, compared as a number; eight digits are compared as text, so
    // leading zeros count.
    const bool named = !all_digits(typed)  ? name == upper_case(teller_name(counter))
                       : typed.size() == 1 ? typed[0] - '0' == counter.number
                                           : typed == counter.user_code;
    if (named) {
      choice.counter = &counter;
      return choice;
    }
  }
  choice.refusal = fmt::format("the branch has no teller '{}': its tellers are {}", typed,
                               known_tellers(branch));
  return choice;
}

const CounterConfig* counter_of_user(const BranchConfig& branch, std::string_view user_code) {
  for (const CounterConfig& counter : branch.counters) {
    if (counter.user_code == user_code) return &counter;
  }
  return nullptr;
}

std::string teller_of_user(const BranchConfig& branch, std::string_view user_code) {
  const CounterConfig* counter = counter_of_user(branch, user_code);
  return counter != nullptr ? teller_name(*counter) : std::string(user_code);
}

}  // namespace cambio::app
