#include "runtime/fixed_clock_root.hpp"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "runtime/root_files.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::rt {
namespace {

std::string below(const std::string& root, const char* name) {
  if (root.empty() || root.back() == '/') return root + name;
  return root + "/" + name;
}

// The mode of a file the root makes, from the root folder's own mode as root_files.hpp reads
// it: read here, as the data root's own answer may be what is being checked.
mode_t file_mode_in(const std::string& root) {
  struct stat info {};
  const bool group = ::stat(root.c_str(), &info) == 0 && (info.st_mode & S_ISGID) != 0;
  return group ? kGroupModes.file : kOwnerModes.file;
}

// Opens a plain file below the root without following a link at its name and without waiting
// on a FIFO, a file it makes with `mode` whatever the umask; -1 (errno set) for anything else.
int open_plain(const std::string& path, int flags, mode_t mode = 0) {
  const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      ((flags & O_CREAT) != 0 && (info.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string reason(int error) {
  switch (error) {
    case EROFS:
      return "this root is read-only";
    case EACCES:
    case EPERM:
      return "this user may not write it";
    case ENOSPC:
      return "the disk is full";
    case ELOOP:   // a link
    case ENXIO:   // a FIFO no one reads, a device
    case EISDIR:  // a folder
    case EINVAL:  // anything else that is no plain file
      return "it is no plain file";
    default:
      return std::strerror(error);
  }
}

// The length of the UTF-8 character text starts with when it is printable (no C1 control);
// 0 for any other byte.
std::size_t printable_character(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(0);
  if (first >= 0x20 && first < 0x7F) return 1;
  std::size_t length = first >= 0xC2 && first <= 0xDF   ? 2
                       : first >= 0xE0 && first <= 0xEF ? 3
                       : first >= 0xF0 && first <= 0xF4 ? 4
                                                        : 0;
  if (length == 0 || text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  if (first == 0xC2 && byte(1) < 0xA0) return 0;  // C1 controls
  if (first == 0xE0 && byte(1) < 0xA0) return 0;  // overlong
  if (first == 0xF0 && byte(1) < 0x90) return 0;  // overlong
  if (first == 0xF4 && byte(1) > 0x8F) return 0;  // beyond U+10FFFF
  if (first == 0xED && byte(1) > 0x9F) return 0;  // surrogates
  return length;
}

// One argument as a shell takes it back: quoted when it holds more than plain characters,
// anything that is no printable text as \xNN.
void append_argument(std::string& line, std::string_view argument) {
  const bool plain =
      !argument.empty() && argument.find_first_not_of(
                               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop"
                               "qrstuvwxyz0123456789_@%+=:,./-") == std::string_view::npos;
  if (!plain) line += '\'';
  while (!argument.empty()) {
    const std::size_t length = printable_character(argument);
    if (length == 0) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(argument[0]));
      line += escaped;
      argument.remove_prefix(1);
      continue;
    }
    if (argument[0] == '\'' || argument[0] == '\\') line += '\\';
    line.append(argument.substr(0, length));
    argument.remove_prefix(length);
  }
  if (!plain) line += '\'';
}

// The process's command line, bounded so that one line of the log stays short.
std::string command_line() {
  constexpr std::size_t kLongest = 4000;
  std::string arguments;
  if (std::FILE* file = std::fopen("/proc/self/cmdline", "rb")) {
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0 &&
           arguments.size() <= kLongest) {
      arguments.append(buffer, read);
    }
    std::fclose(file);
  }
  if (arguments.empty()) return "(the command line cannot be read)";
  if (arguments.back() == '\0') arguments.pop_back();
  std::string line;
  std::size_t start = 0;
  while (start <= arguments.size() && line.size() < kLongest) {
    const std::size_t end = std::min(arguments.find('\0', start), arguments.size());
    if (!line.empty()) line += ' ';
    append_argument(line, std::string_view(arguments).substr(start, end - start));
    start = end + 1;
  }
  if (start <= arguments.size() || line.size() > kLongest) {
    line.resize(std::min(line.size(), kLongest));
    line += " ... (cut short)";
  }
  return line;
}

std::string user_of(uid_t uid) {
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
    std::string name;
    append_argument(name, found->pw_name);
    return name;
  }
  return "?";
}

// The real time, whatever clock the run is given.
std::string real_time() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
  return text;
}

}  // namespace

bool is_root_for_demo_and_tests(const std::string& root) {
  const int fd = open_plain(below(root, kDemoAndTestsMarkName), O_RDONLY);
  if (fd < 0) return false;
  const std::string_view line = kDemoAndTestsMarkLine;
  std::string start(line.size() + 1, '\0');
  std::size_t have = 0;
  while (have < start.size()) {
    const ssize_t read = ::read(fd, start.data() + have, start.size() - have);
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) break;
    have += static_cast<std::size_t>(read);
  }
  ::close(fd);
  return have == start.size() && start.compare(0, line.size(), line) == 0 && start.back() == '\n';
}

std::string mark_root_for_demo_and_tests(const std::string& root) {
  const std::string path = below(root, kDemoAndTestsMarkName);
  const int fd = open_plain(path, O_WRONLY | O_CREAT | O_TRUNC, file_mode_in(root));
  if (fd < 0) return path + " cannot be written: " + reason(errno);
  const std::string text = std::string(kDemoAndTestsMarkLine) +
                           "\n"
                           "A fixed clock (--clock, CAMBIO_CLOCK) may be given to commands in "
                           "this root, and every use is a line of " +
                           kFixedClockLogName +
                           ".\n"
                           "A branch's own root never holds this file.\n";
  const bool written = write_all(fd, text);
  const int error = errno;
  ::close(fd);
  if (!written) return path + " cannot be written: " + reason(error);
  return {};
}

std::string fixed_clock_refusal(const std::string& root, std::string_view given) {
  return "a fixed clock (" + terminal_text(given) + ") is refused: " + terminal_text(root) +
         " was not made for demonstration or tests, and any other root keeps the real time; "
         "such a root is made by `cambio init ROOT --config branch.toml --for-demo-and-tests` "
         "(or `cambio demo`)";
}

std::string log_fixed_clock_use(const std::string& root, std::string_view given) {
  std::string line =
      real_time() + " user=" + user_of(::getuid()) + " uid=" + std::to_string(::getuid());
  if (::geteuid() != ::getuid()) line += " euid=" + std::to_string(::geteuid());
  line += " ";
  line += given;
  line += " command: " + command_line() + "\n";
  const std::string path = below(root, kFixedClockLogName);
  const auto unlogged = [&](int error) {
    return "a fixed clock (" + std::string(given) +
           ") is refused: its use cannot be logged: " + path +
           " cannot be written: " + reason(error);
  };
  const int fd = open_plain(path, O_WRONLY | O_APPEND | O_CREAT, file_mode_in(root));
  if (fd < 0) return unlogged(errno);
  const bool written = write_all(fd, line) && ::fdatasync(fd) == 0;
  const int error = errno;
  ::close(fd);
  if (!written) return unlogged(error);
  return {};
}

}  // namespace cambio::rt
