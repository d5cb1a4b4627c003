#include "host/locations/configuration_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/locations/default_locations.hpp"
#include "host/system/host_file.hpp"

namespace cambio::host::file_location {
namespace {

bool write_all(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes the default configuration at path unless a file is there; an error text, or empty.
std::string write_default(const std::string& path) {
  const std::string temporary = fmt::format("{}.B{}", path, ::getpid());
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return std::strerror(errno);
  const bool written = write_all(fd, default_configuration()) && ::fsync(fd) == 0;
  const int write_error = errno;
  const bool closed = ::close(fd) == 0;
  std::string problem;
  if (!written || !closed) {
    problem = std::strerror(written ? errno : write_error);
  } else if (::link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST) {
    problem = std::strerror(errno);
  }
  ::unlink(temporary.c_str());
  return problem;
}

}  // namespace

ConfigurationText read_configuration_file() {
  ConfigurationText result;
  const std::string path = host_file(kConfigurationPath);
  if (path.empty()) {
    result.problem = fmt::format("{} cannot be had below the data root", kConfigurationPath);
    return result;
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) {
    const std::string problem = write_default(path);
    if (!problem.empty()) {
      result.problem = fmt::format("{} is missing and the default cannot be written there: {}",
                                   kConfigurationPath, problem);
      return result;
    }
    result.wrote_default = true;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const bool is_file = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  bool read_whole = is_file;
  char buffer[4096];
  while (read_whole) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) read_whole = false;
    if (n <= 0) break;
    result.text.append(buffer, static_cast<std::size_t>(n));
  }
  if (fd >= 0) ::close(fd);
  if (!read_whole) {
    result.text.clear();
    result.problem = fmt::format("{} cannot be read{}", kConfigurationPath,
                                 fd >= 0 && !is_file ? ": it is not a plain file" : "");
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace cambio::host::file_location
