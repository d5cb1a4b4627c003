// The alerts for the branch's compliance officer, HOST\ALERTS.LOG: one line each, the date and
// time of the run's clock, the user and branch of the common area, then what raised it.
//
//   20261222 09300000 user=00000042 branch=0101 transaction=000123 amount=15000.00 ...
#ifndef CAMBIO_HOST_SYSTEM_ALERT_LOG_HPP_
#define CAMBIO_HOST_SYSTEM_ALERT_LOG_HPP_

#include <string_view>

#include "cambio/runtime.h"

namespace cambio::host {

// Appends the alert's line in one write; false when it could not be written (stderr then says
// so, naming the routine or command that raised it).
CAMBIO_RT_API bool append_alert(const void* common, std::string_view raised_by,
                                std::string_view text);

}  // namespace cambio::host

#endif  // CAMBIO_HOST_SYSTEM_ALERT_LOG_HPP_
