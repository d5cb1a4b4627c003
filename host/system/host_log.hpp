// The logs of the reference host that are kept to a size, HOST\ERRORS.LOG and HOST\TRACE.DAT:
// appended to as log_rotation.hpp says, within the bounds HOST\SETTINGS.CFG sets (log-limit,
// log-keep). Without a settings file the defaults are used, and none is written: a log line
// never makes one.
#ifndef CAMBIO_HOST_SYSTEM_HOST_LOG_HPP_
#define CAMBIO_HOST_SYSTEM_HOST_LOG_HPP_

#include <cstddef>
#include <string_view>

#include "host/system/log_rotation.hpp"

namespace cambio::host {

// The bounds the settings give; common and routine name the error log's lines about problems
// in the settings file, as read_host_settings (host_settings.hpp) takes them.
LogBounds log_bounds(const void* common, std::string_view routine);

// Appends lines (line_length as append_to_bounded_log takes it) to the log at a host path;
// false when they could not all be written.
bool append_to_host_log(std::string_view host_path, std::string_view lines, const void* common,
                        std::string_view routine, std::size_t line_length = 0);

}  // namespace cambio::host

#endif  // CAMBIO_HOST_SYSTEM_HOST_LOG_HPP_
