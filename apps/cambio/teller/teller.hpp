// A counter of the root's branch (the branch `cambio init` made, HOST\BRANCH.TOML), with its
// session ready to post and print: the module and the host library loaded, and the posting
// journal prepared when the branch keeps one. The counter commands and the reprint of a voucher
// start from it.
#ifndef CAMBIO_APPS_CAMBIO_TELLER_TELLER_HPP_
#define CAMBIO_APPS_CAMBIO_TELLER_TELLER_HPP_

#include <optional>

#include "apps/cambio/counter/branch_config.hpp"
#include "apps/cambio/counter/session.hpp"

namespace cambio::app {

struct Teller {
  BranchConfig config;
  CounterConfig counter;
  Session session;
};

// What a teller's session is opened for: a command that posts needs the posting journal; one
// that only reads goes on without it on a root its user cannot write (an auditor's).
enum class TellerUse { kPosting, kReading };

// number 0: the branch's first counter. nullopt, with the reason on stderr, when the root has no
// branch, the branch no such counter, or the libraries or (for posting) the journal cannot be
// had.
std::optional<Teller> open_teller(int number, TellerUse use = TellerUse::kPosting);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_TELLER_TELLER_HPP_
