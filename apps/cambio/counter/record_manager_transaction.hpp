// Begin (19), End (20) and Abort (21) Transaction, called through RECMGR by name as every host
// calls it, with the session's common-area arguments 8 and 9.
#ifndef CAMBIO_APPS_CAMBIO_COUNTER_RECORD_MANAGER_TRANSACTION_HPP_
#define CAMBIO_APPS_CAMBIO_COUNTER_RECORD_MANAGER_TRANSACTION_HPP_

#include "apps/cambio/counter/session.hpp"

namespace cambio::app {

// The record manager's status; -1 when RECMGR cannot be called.
int transaction_call(Session& session, int operation);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_COUNTER_RECORD_MANAGER_TRANSACTION_HPP_
