// `cambio init ROOT --config branch.toml`: a branch's data root made from its configuration,
// through the host's routines; `cambio config show`: the configuration a root holds.
#ifndef CAMBIO_APPS_CAMBIO_TELLER_INIT_COMMAND_HPP_
#define CAMBIO_APPS_CAMBIO_TELLER_INIT_COMMAND_HPP_

#include <optional>
#include <string>

#include "apps/cambio/counter/branch_config.hpp"
#include "apps/cambio/fixed_clock_use.hpp"

namespace cambio::app {

// Where a root keeps the configuration it was made from, as a host path below it.
inline constexpr const char* kBranchConfigPath = "HOST/BRANCH.TOML";

// for_demo_and_tests marks the root as one for demonstration and tests, the one kind that takes
// a fixed clock; given one, init makes no other kind, and logs the clock's use in the new root.
int run_init(const std::string& root, const std::string& config_path, bool for_demo_and_tests,
             const std::optional<GivenClock>& clock);
int run_config_show();

// The configuration of the current root; nullopt with the reason said on stderr.
std::optional<BranchConfig> root_branch_config();

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_TELLER_INIT_COMMAND_HPP_
