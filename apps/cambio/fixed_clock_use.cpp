/*
 * Decides whether a command may run with a fixed clock. given_clock settles which clock is meant,
 * and the admitting functions weigh it against the root: one not marked for demonstration or tests
 * refuses it, and a marked one gets a line in its log. Without a clock they let the command pass
 * and touch nothing. The demonstration has a check of its own, since its root may not exist yet,
 * and its use is logged apart, through log_clock_use.
 */
#include "apps/cambio/fixed_clock_use.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "runtime/clock.hpp"
#include "runtime/fixed_clock_root.hpp"

namespace cambio::app {
namespace {

constexpr int kRefused = 2;
constexpr int kNotDone = 1;

// The commands that only read the root: they run where their user cannot write.
constexpr std::array<std::string_view, 14> kReadingCommands = {
    "cambio operations", "cambio till",           "cambio journal",   "cambio balances",
    "cambio ledger",     "cambio rates show",     "cambio spool",     "cambio spool show",
    "cambio queue",      "cambio queue show",     "cambio queue pdf", "cambio config show",
    "cambio locations",  "cambio report position"};

// The commands that use no root, and those that check the clock in the root they make.
constexpr std::array<std::string_view, 4> kCommandsOfTheirOwn = {"cambio help", "cambio check",
                                                                 "cambio init", "cambio demo"};

bool is_one_of(const auto& commands, const std::string& path) {
  return std::find(commands.begin(), commands.end(), path) != commands.end();
}

// A root the demonstration makes from nothing: missing, empty, or holding only its storage
// settings.
bool holds_nothing_yet(const std::string& root) {
  namespace fs = std::filesystem;
  std::error_code error;
  // A folder that is merely missing leaves the error clear, so a root that cannot be looked at
  // does not pass for a new one.
  if (!fs::exists(root, error)) return !error;
  if (!fs::is_directory(root, error)) return false;
  for (const auto& entry : fs::directory_iterator(root, error)) {
    if (entry.path().filename() != "recmgr.toml") return false;
  }
  // A folder that cannot be opened gives the loop nothing to look at; the error keeps it from
  // passing for an empty one.
  return !error;
}

}  // namespace

std::optional<GivenClock> given_clock(const std::string& clock_option) {
  if (!clock_option.empty()) return GivenClock{clock_option, "--clock " + clock_option};
  const char* value = std::getenv("CAMBIO_CLOCK");
  if (value == nullptr || !rt::is_valid_clock(value)) return std::nullopt;
  return GivenClock{value, std::string("CAMBIO_CLOCK=") + value};
}

int admit_clock(const std::optional<GivenClock>& clock, const std::string& root,
                const std::string& command_path) {
  if (!clock || is_one_of(kCommandsOfTheirOwn, command_path)) return 0;
  if (!rt::is_root_for_demo_and_tests(root)) {
    fmt::print(stderr, "cambio: {}\n", rt::fixed_clock_refusal(root, clock->given));
    return kRefused;
  }
  const std::string unlogged = rt::log_fixed_clock_use(root, clock->given);
  // The line is tried for the reading commands too; they are just forgiven its failure.
  if (unlogged.empty() || is_one_of(kReadingCommands, command_path)) return 0;
  fmt::print(stderr, "cambio: {}\n", unlogged);
  return kNotDone;
}

int admit_clock_for_demo(const std::optional<GivenClock>& clock, const std::string& root) {
  // Either is enough: a new root carries no mark yet, and a used one must have it.
  if (!clock || holds_nothing_yet(root) || rt::is_root_for_demo_and_tests(root)) return 0;
  fmt::print(stderr, "cambio: {}\n", rt::fixed_clock_refusal(root, clock->given));
  return kRefused;
}

std::string log_clock_use(const std::optional<GivenClock>& clock, const std::string& root) {
  return clock ? rt::log_fixed_clock_use(root, clock->given) : std::string();
}

}  // namespace cambio::app
