// The demonstration of the counter, on a branch set up (counter/branch_setup.hpp): a few purchases
// and sales and the reversal of one posted through the module's entry points as a host posts them,
// and what they left in the files shown to the operator in words and amounts.
#ifndef CAMBIO_APPS_CAMBIO_DEMO_POSTING_DEMO_HPP_
#define CAMBIO_APPS_CAMBIO_DEMO_POSTING_DEMO_HPP_

#include "apps/cambio/counter/session.hpp"

namespace cambio::app {

// Posts the day's operations and lists what they stored; 0 when everything answered as expected.
int run_posting_demo(Session& session);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_DEMO_POSTING_DEMO_HPP_
