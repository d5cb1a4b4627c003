#include "host/system/host_log.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "host/system/host_file.hpp"
#include "host/system/host_settings.hpp"

namespace cambio::host {

LogBounds log_bounds(const void* common, std::string_view routine) {
  const std::string path = host_file(kSettingsPath);
  struct stat info {};
  // The settings are read (and their problems told) before the log is locked: telling them
  // writes to the error log.
  if (!path.empty() && ::lstat(path.c_str(), &info) != 0 && errno == ENOENT) return {};
  const HostSettings settings = read_host_settings(common, routine);
  return {settings.log_limit, settings.log_keep};
}

bool append_to_host_log(std::string_view host_path, std::string_view lines, const void* common,
                        std::string_view routine, std::size_t line_length) {
  const LogBounds bounds = log_bounds(common, routine);
  const std::string path = host_file(host_path);
  if (path.empty()) return false;
  return append_to_bounded_log(path, lines, bounds, line_length);
}

}  // namespace cambio::host
