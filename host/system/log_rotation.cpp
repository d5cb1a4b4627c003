#include "host/system/log_rotation.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/system/momentary_lock.hpp"
#include "runtime/root_files.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::host {
namespace {

// Another process may rename the log between this one's open and its lock: then the log at the
// name is opened again. Each rename needs a full log, so a few tries are always enough.
constexpr int kOpenAttempts = 64;

// The log opened for appending and locked, and still the file at its name; -1 when it cannot
// be had.
int open_locked(const std::string& path) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    const int fd = rt::open_output(path, O_WRONLY | O_CREAT | O_APPEND);
    if (fd < 0) return -1;
    const int locked = lock_for_a_moment(fd);
    struct stat held {};
    struct stat named {};
    if (locked == 0 && ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      return fd;
    }
    ::close(fd);
    if (locked != 0) return -1;
  }
  return -1;
}

std::string numbered(const std::string& path, int n) { return fmt::format("{}.{}", path, n); }

// NAME.keep-1 becomes NAME.keep (the one there goes), and so on down to NAME, which becomes
// NAME.1; only the rotated logs from NAME.1 on without a gap move up, so a log an administrator
// took away leaves room instead of making the others go. Runs under the log's lock. Empty when
// done, else why not.
std::string rotate(const std::string& path, int keep) {
  int last = 0;
  struct stat info {};
  while (last + 1 < keep && ::lstat(numbered(path, last + 1).c_str(), &info) == 0) ++last;
  for (int n = last; n >= 1; --n) {
    if (::rename(numbered(path, n).c_str(), numbered(path, n + 1).c_str()) != 0) {
      return fmt::format("{} cannot be renamed: {}", numbered(path, n), std::strerror(errno));
    }
  }
  if (::rename(path.c_str(), numbered(path, 1).c_str()) != 0) {
    return fmt::format("{} cannot be renamed: {}", path, std::strerror(errno));
  }
  return {};
}

// A log that cannot be rotated is told once on stderr for each reason.
void tell(const std::string& problem) {
  static auto* told = new std::string;
  if (*told == problem) return;
  *told = problem;
  fmt::print(stderr, "cambio: a log is kept past its limit: {}\n", rt::terminal_text(problem));
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The end of the line that starts at `from`.
std::size_t line_end(std::string_view lines, std::size_t from, std::size_t line_length) {
  if (line_length > 0) return std::min(lines.size(), from + line_length);
  const std::size_t newline = lines.find('\n', from);
  return newline == std::string_view::npos ? lines.size() : newline + 1;
}

// How many bytes of whole lines from the start of lines fit in room.
std::size_t lines_that_fit(std::string_view lines, std::uint64_t room, std::size_t line_length) {
  std::size_t taken = 0;
  while (taken < lines.size()) {
    const std::size_t end = line_end(lines, taken, line_length);
    if (end > room) break;
    taken = end;
  }
  return taken;
}

}  // namespace

bool append_to_bounded_log(const std::string& path, std::string_view lines, const LogBounds& bounds,
                           std::size_t line_length) {
  if (lines.empty()) return true;
  int fd = open_locked(path);
  if (fd < 0) return false;
  struct stat info {};
  std::uint64_t size = ::fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  bool rotation_refused = false;
  bool written = true;
  while (written && !lines.empty()) {
    std::size_t take =
        lines_that_fit(lines, size < bounds.limit ? bounds.limit - size : 0, line_length);
    if (take == 0 && size > 0 && !rotation_refused) {
      const std::string problem = rotate(path, std::max(bounds.keep, 1));
      if (problem.empty()) {
        // The lock goes with the file, now NAME.1; the new log is locked afresh.
        ::close(fd);
        fd = open_locked(path);
        if (fd < 0) return false;
        size = ::fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
        continue;
      }
      tell(problem);
      rotation_refused = true;
    }
    // A line longer than the limit goes whole into a log of its own.
    if (take == 0) take = line_end(lines, 0, line_length);
    written = write_all(fd, lines.substr(0, take));
    size += take;
    lines.remove_prefix(take);
  }
  const bool closed = ::close(fd) == 0;
  return written && closed;
}

}  // namespace cambio::host
