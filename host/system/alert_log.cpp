#include "host/system/alert_log.hpp"

#include <fmt/format.h>

#include <string>

#include "host/system/error_log_line.hpp"
#include "host/system/host_file.hpp"

namespace cambio::host {

bool append_alert(const void* common, std::string_view raised_by, std::string_view text) {
  const std::string line = fmt::format("{} {}\n", error_log_prefix(common), text);
  if (append_to_host_file(kAlertLogPath, line)) return true;
  fmt::print(stderr, "cambio: {}: the alert log {} could not be written\n", raised_by,
             kAlertLogPath);
  return false;
}

}  // namespace cambio::host
