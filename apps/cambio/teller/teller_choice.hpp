// The teller an operator names on a listing (`--teller`): by the counter's number (1 to 9), the
// teller's user code (8 digits) or the teller's name as branch.toml has it, in any case. And the
// other way round: the teller a record's user code stands for.
#ifndef CAMBIO_APPS_CAMBIO_TELLER_TELLER_CHOICE_HPP_
#define CAMBIO_APPS_CAMBIO_TELLER_TELLER_CHOICE_HPP_

#include <string>
#include <string_view>

#include "apps/cambio/counter/branch_config.hpp"

namespace cambio::app {

struct TellerChoice {
  const CounterConfig* counter = nullptr;  // the counter named; nullptr when refused
  std::string refusal;  // why not, with the branch's tellers named, for a line on stderr
};

TellerChoice choose_teller(const BranchConfig& branch, const std::string& typed);

// The branch's counter whose teller has this user code (8 digits), or nullptr.
const CounterConfig* counter_of_user(const BranchConfig& branch, std::string_view user_code);

// The name (UTF-8) of the teller whose user code this is; the user code itself when no counter
// of the branch has it.
std::string teller_of_user(const BranchConfig& branch, std::string_view user_code);

// The counter's teller in UTF-8.
std::string teller_name(const CounterConfig& counter);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_TELLER_TELLER_CHOICE_HPP_
