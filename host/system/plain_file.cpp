/*
 * Reads a small file whole into memory, and creates one with given bytes where none exists.
 * Reading reports through flags and a reason in its result, while placing returns an empty string
 * for success. Placing writes and syncs a temporary file before linking it to the final name.
 */
#include "host/system/plain_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "runtime/root_files.hpp"

namespace cambio::host {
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

}  // namespace

PlainFileText read_plain_file(const std::string& path) {
  PlainFileText result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.missing = errno == ENOENT;
    result.problem = std::strerror(errno);
    return result;
  }
  struct stat info {};
  // Opening a folder read-only succeeds too, so the type is checked on the open descriptor, and
  // anything but a regular file skips the read loop.
  const bool is_file = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  bool read_whole = is_file;
  char buffer[4096];
  while (read_whole) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) read_whole = false;
    if (n <= 0) break;
    result.text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!read_whole) {
    // A read that fails midway drops what was gathered, so the caller gets no fragment.
    result.text.clear();
    result.not_plain_file = !is_file;
    result.problem = is_file ? "it cannot be read" : "it is not a plain file";
    return result;
  }
  result.ok = true;
  return result;
}

std::string place_new_file(const std::string& path, std::string_view bytes) {
  // The folder first: a root that cannot be written says why (a read-only file system, no
  // permission), not that the file's folder is missing.
  if (const int error = rt::make_folders(std::filesystem::path(path).parent_path().string());
      error != 0) {
    return "its folder cannot be made: " + std::string(rt::output_error_text(error));
  }
  const std::string temporary = fmt::format("{}.B{}", path, ::getpid());
  ::unlink(temporary.c_str());
  // O_EXCL refuses an existing name, which is why a leftover under the same process id is unlinked
  // first.
  const int fd = rt::open_output(temporary, O_WRONLY | O_CREAT | O_EXCL);
  if (fd < 0) return rt::output_error_text(errno);
  const bool written = write_all(fd, bytes) && ::fsync(fd) == 0;
  // Saved here because close may overwrite errno.
  const int write_error = errno;
  const bool closed = ::close(fd) == 0;
  std::string problem;
  // Unlike rename, link does not replace an existing file, so EEXIST counts as success and the
  // file already there stays.
  if (!written || !closed) {
    problem = std::strerror(written ? errno : write_error);
  } else if (::link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST) {
    problem = std::strerror(errno);
  }
  ::unlink(temporary.c_str());
  return problem;
}

}  // namespace cambio::host
