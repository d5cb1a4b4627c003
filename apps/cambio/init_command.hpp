// `cambio init ROOT --config branch.toml`: a branch's data root made from its configuration,
// through the host's routines; `cambio config show`: the configuration a root holds.
#ifndef CAMBIO_APPS_CAMBIO_INIT_COMMAND_HPP_
#define CAMBIO_APPS_CAMBIO_INIT_COMMAND_HPP_

#include <optional>
#include <string>

#include "apps/cambio/branch_config.hpp"

namespace cambio::app {

// Where a root keeps the configuration it was made from, as a host path below it.
inline constexpr const char* kBranchConfigPath = "HOST/BRANCH.TOML";

int run_init(const std::string& root, const std::string& config_path);
int run_config_show();

// The configuration of the current root; nullopt with the reason said on stderr.
std::optional<BranchConfig> root_branch_config();

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_INIT_COMMAND_HPP_
