// The demonstration of the module's data access: two operations stored in the operations file
// through ZUVOA02, found again by key 4 (branch, currency, date, transaction number) and by a
// walk of key 0, then the file closed. Everything goes through the run-time by name, as a
// host's own program would: the module library is loaded, the access module resolved, and the
// access module finds its file through the reference host's file-location table.
#ifndef CAMBIO_APPS_CAMBIO_ACCESS_DEMO_HPP_
#define CAMBIO_APPS_CAMBIO_ACCESS_DEMO_HPP_

#include "apps/cambio/session.hpp"

namespace cambio::app {

// Prints what it does; 0 when every step answered as expected.
int run_access_demo(Session& session);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_ACCESS_DEMO_HPP_
