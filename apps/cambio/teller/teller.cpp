#include "apps/cambio/teller/teller.hpp"

#include <fmt/format.h>

#include "apps/cambio/record_files_access.hpp"
#include "apps/cambio/teller/init_command.hpp"
#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "host/system/record_manager_names.hpp"

namespace cambio::app {
namespace {

using Prepare = int (*)(void*);

}  // namespace

std::optional<Teller> open_teller(int number, TellerUse use) {
  if (use == TellerUse::kReading ? !record_files_readable() : !record_files_not_held()) {
    return std::nullopt;
  }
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
    const int status = prepare == nullptr ? -1 : prepare(teller.session.common());
    // A command that only reads needs no journal: a root it may not write (46) is read as it
    // is; any other failure (a damaged store) is said before anything is read.
    const bool reads_a_read_only_root =
        use == TellerUse::kReading && status == RECMGR_STATUS_READ_ONLY;
    if (status != 0 && !reads_a_read_only_root) {
      fmt::print(stderr, "cambio: the posting journal HOST\\JOURNAL.DAT cannot be prepared{}\n",
                 status < 0 ? std::string(": the host library has no CAMBIO_HOST_PREPARE_JOURNAL")
                            : ": record manager status " + host::status_with_name(status));
      return std::nullopt;
    }
  }
  return teller;
}

}  // namespace cambio::app
