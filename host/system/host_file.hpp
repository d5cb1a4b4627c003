// Where the reference host keeps its own files: below the data root, under host paths such as
// "HOST\ERRORS.LOG", mapped and confined like every other host path. The folder is created on
// first use.
#ifndef CAMBIO_HOST_SYSTEM_HOST_FILE_HPP_
#define CAMBIO_HOST_SYSTEM_HOST_FILE_HPP_

#include <string>
#include <string_view>

namespace cambio::host {

inline constexpr std::string_view kErrorLogPath = "HOST\\ERRORS.LOG";
inline constexpr std::string_view kUsageTracePath = "HOST\\TRACE.DAT";
// The anti-money-laundering alerts of BIXUR03r, one line each.
inline constexpr std::string_view kAlertLogPath = "HOST\\ALERTS.LOG";

// The file-system path of a host file, its folder created; empty when it cannot be had.
std::string host_file(std::string_view host_path);

// Appends bytes to a host file in one write; false when it could not be done.
bool append_to_host_file(std::string_view host_path, std::string_view bytes);

}  // namespace cambio::host

#endif  // CAMBIO_HOST_SYSTEM_HOST_FILE_HPP_
