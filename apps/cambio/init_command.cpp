/*
 * Makes a new data root from a branch's configuration file, and reads that configuration back from
 * a root made before. run_init judges the configuration and the folder before it writes anything,
 * then writes the settings files, sets the branch up through a session and stores the
 * configuration last. A step that fails ends the command with 1 and leaves what the earlier steps
 * wrote, so once HOST exists a second attempt is refused until the folder is cleared. The reading
 * side starts from the root the run-time holds, not from an argument.
 */
#include "apps/cambio/init_command.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "apps/cambio/branch_setup.hpp"
#include "apps/cambio/demo_root.hpp"
#include "apps/cambio/session.hpp"
#include "cambio/runtime.h"
#include "runtime/host_path.hpp"

namespace cambio::app {
namespace {

namespace fs = std::filesystem;

// A root to make a branch in: missing, or holding nothing but its storage settings.
std::string refuse_used_root(const std::string& root) {
  std::error_code error;
  if (!fs::exists(root, error)) return {};
  if (!fs::is_directory(root, error)) return fmt::format("{} is not a folder", root);
  for (const auto& entry : fs::directory_iterator(root, error)) {
    if (entry.path().filename() != "recmgr.toml") {
      return fmt::format(
          "{} holds files already ({}); a branch is made in an empty folder (or one that holds "
          "only its recmgr.toml)",
          root, entry.path().filename().string());
    }
  }
  return {};
}

constexpr const char* kOneStoreSettings =
    "# Where the record manager keeps this root's record files (docs/configuration.md): every\n"
    "# file in one store, recmgr.mdb, so that a posting commits all its files at once.\n"
    "[storage]\n"
    "layout = \"one-store\"\n";

bool write_text(const fs::path& path, const std::string& text) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing comes before the test because a full disk may show only when the buffer is flushed. A
  // parent folder that could not be made shows here too, as a file that did not open.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int run_init(const std::string& root, const std::string& config_path) {
  const ParsedBranch parsed = read_branch_config(config_path);
  if (!parsed.config) {
    fmt::print(stderr, "cambio init: {}\n", parsed.problem);
    return 1;
  }
  const BranchConfig& config = *parsed.config;
  if (std::string refused = refuse_used_root(root); !refused.empty()) {
    fmt::print(stderr, "cambio init: {}\n", refused);
    return 1;
  }
  std::error_code error;
  fs::create_directories(root, error);
  if (error) {
    fmt::print(stderr, "cambio init: {} cannot be made: {}\n", root, error.message());
    return 1;
  }
  // Neither the session nor set_up_branch is handed the root, so the run-time must know it before
  // they are used.
  rt_set_root(root.c_str());
  // A branch's record files live in the root's one store, so that each posting commits whole;
  // settings an administrator wrote before (a server, or another layout) are kept.
  if (!fs::exists(fs::path(root) / "recmgr.toml", error) &&
      !write_text(fs::path(root) / "recmgr.toml", kOneStoreSettings)) {
    fmt::print(stderr, "cambio init: recmgr.toml cannot be written in {}\n", root);
    return 1;
  }
  // The host's settings first: the money-laundering threshold of the branch.
  if (!write_text(fs::path(root) / "HOST" / "SETTINGS.CFG",
                  fmt::format("# The reference host's settings (docs/configuration.md).\n"
                              "aml-threshold = {}\n",
                              config.aml_threshold))) {
    fmt::print(stderr, "cambio init: HOST/SETTINGS.CFG cannot be written in {}\n", root);
    return 1;
  }
  // The session takes its settings from the first counter; front() needs a configuration that has
  // at least one.
  Session session(session_settings(config, config.counters.front()));
  if (set_up_branch(session, config) != 0) {
    fmt::print(stderr, "cambio init: the branch could not be set up in {} (see above)\n", root);
    return 1;
  }
  // Written last, so that its presence says the steps before it succeeded: root_branch_config
  // turns away a root without it.
  if (!write_text(fs::path(root) / kBranchConfigPath, branch_config_text(config))) {
    fmt::print(stderr, "cambio init: {} cannot be written in {}\n", kBranchConfigPath, root);
    return 1;
  }
  fmt::print("branch {} {} made in {}: {} counters, {} currencies\n", config.branch_code,
             config.branch_name, root, config.counters.size(), config.currencies.size());
  return 0;
}

// The reason is said here, so a caller has nothing to print and just ends with its own exit code.
std::optional<BranchConfig> root_branch_config() {
  const std::string path = (fs::path(rt::data_root()) / kBranchConfigPath).string();
  if (!fs::exists(path)) {
    fmt::print(stderr, "cambio: {} holds no {}: make the branch with `cambio init`\n",
               rt::data_root(), kBranchConfigPath);
    return std::nullopt;
  }
  ParsedBranch parsed = read_branch_config(path);
  if (!parsed.config) {
    fmt::print(stderr, "cambio: {}\n", parsed.problem);
    return std::nullopt;
  }
  return parsed.config;
}

int run_config_show() {
  const std::optional<BranchConfig> config = root_branch_config();
  if (!config) return 1;
  // The text is made anew from the parsed configuration, not copied from the file, so it shows the
  // values as the program understood them.
  fmt::print("# {} in {}\n{}", kBranchConfigPath, rt::data_root(), branch_config_text(*config));
  return 0;
}

}  // namespace cambio::app
