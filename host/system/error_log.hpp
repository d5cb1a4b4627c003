// KEPLR31, the module's error path on the host's side (error_log.cpp): a record-manager failure
// shown to the operator, on the terminal and in the error log HOST\ERRORS.LOG.
#ifndef CAMBIO_HOST_SYSTEM_ERROR_LOG_HPP_
#define CAMBIO_HOST_SYSTEM_ERROR_LOG_HPP_

#include <cstdint>

#include "cambio/runtime.h"

namespace cambio::host {

// How many failures KEPLR31 has shown in this process. A command that runs a routine of the
// module compares the count before and after: a run that met one did not do all it was asked
// to, whatever it left in the files, and the command must not say it did.
CAMBIO_RT_API std::uint64_t record_manager_failures_shown();

}  // namespace cambio::host

#endif  // CAMBIO_HOST_SYSTEM_ERROR_LOG_HPP_
