// Names of record-manager operations and statuses, for messages a person reads.
#ifndef CAMBIO_HOST_SYSTEM_RECORD_MANAGER_NAMES_HPP_
#define CAMBIO_HOST_SYSTEM_RECORD_MANAGER_NAMES_HPP_

#include <string>
#include <string_view>

#include "cambio/runtime.h"

namespace cambio::host {

// "Get Equal" for 5; "unknown operation" for a code that is none.
std::string_view operation_name(int operation);

// "key not found" for 4; "" for a status without a name of its own.
CAMBIO_RT_API std::string_view status_name(int status);

// "4 (key not found)"; "99" for a status without a name.
CAMBIO_RT_API std::string status_with_name(int status);

}  // namespace cambio::host

#endif  // CAMBIO_HOST_SYSTEM_RECORD_MANAGER_NAMES_HPP_
