/*
 * Maps host paths to file-system paths and appends bytes to the files there. append_to_host_file
 * gets its path from host_file, where an empty string means that the host path was refused.
 */
#include "host/system/host_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "runtime/host_path.hpp"

namespace cambio::host {

std::string host_file(std::string_view host_path) {
  const auto mapped = rt::map_host_path(host_path);
  if (!mapped.ok()) return {};
  std::error_code error;
  // A failure is not reported here; it shows when the caller opens the file.
  std::filesystem::create_directories(std::filesystem::path(mapped.path).parent_path(), error);
  return mapped.path;
}

bool append_to_host_file(std::string_view host_path, std::string_view bytes) {
  const std::string path = host_file(host_path);
  if (path.empty()) return false;
  // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < bytes.size()) {
    // One write may take only part of the bytes; the next goes on from there.
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const bool closed = ::close(fd) == 0;
  return written == bytes.size() && closed;
}

}  // namespace cambio::host
