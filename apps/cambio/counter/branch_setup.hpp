// A branch made ready for the counter in a fresh data root, through the host's own routines by
// name: the posting journal, the branch's accounting configuration (layout 1), the day's
// accounting rates of the dollar (840, 3.700000) and the euro (978, 4.050000), and the accounts
// of the dollar in the module's account configuration (the euro keeps the default accounts),
// and for the vouchers the operator (with a narrow voucher printer), the branch's note and its
// two narrow copies, and the branch's default printer.
// Every step is printed; running it again on the same root changes nothing.
#ifndef CAMBIO_APPS_CAMBIO_COUNTER_BRANCH_SETUP_HPP_
#define CAMBIO_APPS_CAMBIO_COUNTER_BRANCH_SETUP_HPP_

#include "apps/cambio/counter/branch_config.hpp"
#include "apps/cambio/counter/session.hpp"

namespace cambio::app {

// 0 when every step answered as expected. Without a configuration, the demonstration's branch.
int set_up_branch(Session& session);
int set_up_branch(Session& session, const BranchConfig& config);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_COUNTER_BRANCH_SETUP_HPP_
