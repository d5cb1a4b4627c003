/*
 * Opens a counter for a command in a fixed order: the branch configuration, the counter, the two
 * libraries, the session and, where the branch keeps one, the posting journal. A step that fails
 * ends in nullopt, so a caller given a Teller has all of them ready.
 */
#include "apps/cambio/teller.hpp"

#include <fmt/format.h>

#include "apps/cambio/init_command.hpp"
#include "cambio/runtime.h"

namespace cambio::app {
namespace {

using Prepare = int (*)(void*);

}  // namespace

std::optional<Teller> open_teller(int number) {
  std::optional<BranchConfig> config = root_branch_config();
  if (!config) return std::nullopt;
  // No number: the branch's first counter.
  const CounterConfig* counter = number == 0 ? &config->counters.front() : config->counter(number);
  if (counter == nullptr) {
    fmt::print(stderr, "cambio: the branch has no counter {}\n", number);
    return std::nullopt;
  }
  if (rt_load_library("keplservice.dll") == nullptr ||
      rt_load_library("trevandolimaxeur-01.dll") == nullptr) {
    fmt::print(stderr, "cambio: the module or the host library cannot be loaded\n");
    return std::nullopt;
  }
  Teller teller{*config, *counter, Session(session_settings(*config, *counter))};
  if (config->journal) {
    auto* prepare = reinterpret_cast<Prepare>(rt_resolve("CAMBIO_HOST_PREPARE_JOURNAL"));
    // The entry is found by name only after the libraries are loaded, and works on the new
    // session's common area; an answer other than 0 gives up the teller.
    if (prepare == nullptr || prepare(teller.session.common()) != 0) {
      fmt::print(stderr, "cambio: the posting journal HOST\\JOURNAL.DAT cannot be prepared\n");
      return std::nullopt;
    }
  }
  return teller;
}

}  // namespace cambio::app
