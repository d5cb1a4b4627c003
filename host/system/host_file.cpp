/*
 * Turns a host path into a file-system path with its folder made, and appends bytes to the file
 * there. The append relies on an empty path as the sign of failure and stops before it opens
 * anything.
 */
#include "host/system/host_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "runtime/host_path.hpp"
#include "runtime/root_files.hpp"

namespace cambio::host {

std::string host_file(std::string_view host_path) {
  const auto mapped = rt::map_host_path(host_path);
  if (!mapped.ok()) return {};
  // Walked from the root without following a link, as the file itself is opened.
  if (rt::make_folders(std::filesystem::path(mapped.path).parent_path().string()) != 0) return {};
  return mapped.path;
}

bool append_to_host_file(std::string_view host_path, std::string_view bytes) {
  const std::string path = host_file(host_path);
  if (path.empty()) return false;
  const int fd = rt::open_output(path, O_WRONLY | O_CREAT | O_APPEND);
  if (fd < 0) return false;
  std::size_t written = 0;
  // A write may take fewer bytes than asked, so each pass goes on from the count so far.
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // Runs after a failed write too, and a failed close alone makes the result false.
  const bool closed = ::close(fd) == 0;
  return written == bytes.size() && closed;
}

}  // namespace cambio::host
