// The lines of the error log HOST\ERRORS.LOG: each starts with the date and time of the run's
// clock and the user code and branch of the common area, then says what happened.
//
//   20261222 09300000 user=00000042 branch=0101 routine=ZUVOA01  ...
#ifndef CAMBIO_HOST_SYSTEM_ERROR_LOG_LINE_HPP_
#define CAMBIO_HOST_SYSTEM_ERROR_LOG_LINE_HPP_

#include <string>
#include <string_view>

#include "cambio/runtime.h"

namespace cambio::host {

// "YYYYMMDD HHMMSScc user=U branch=B"; user and branch blank when there is no common area.
std::string error_log_prefix(const void* common);

// Text fit for one log line: bytes below 0x20 and from 0x7F up become '?'.
CAMBIO_RT_API std::string printable(std::string_view text);

// Appends "<prefix> routine=<routine, 8 wide> <text>" as one line to the error log; when the log
// cannot be written, stderr says so. False then.
bool write_error_log_line(const void* common, std::string_view routine, std::string_view text);

}  // namespace cambio::host

#endif  // CAMBIO_HOST_SYSTEM_ERROR_LOG_LINE_HPP_
