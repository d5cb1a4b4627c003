#include "host/printing/spool_document.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/printing/spool_name.hpp"
#include "runtime/clock.hpp"
#include "runtime/host_path.hpp"

namespace cambio::host::spool {
namespace {

// Names tried for one document before it gives up: each taken name costs a sequence number.
constexpr int kNameAttempts = 100;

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

std::string error_text(int error) {
  return error == 0 || error == ENOSPC ? "the disk is full" : std::strerror(error);
}

// The next sequence number of the spool, from its sequence file; 0 with problem set when the
// file cannot be used.
int next_sequence(std::string& problem) {
  const rt::MappedPath mapped = rt::map_host_path(kSequencePath);
  if (!mapped.ok()) {
    problem = fmt::format("{} cannot be used: {}", kSequencePath, rt::describe(mapped.error));
    return 0;
  }
  const int fd = ::open(mapped.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    problem = fmt::format("{} cannot be opened: {}", kSequencePath, error_text(errno));
    return 0;
  }
  int locked = -1;
  do {
    locked = ::flock(fd, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  char text[8] = {};
  const ssize_t got = locked == 0 ? ::pread(fd, text, sizeof text, 0) : -1;
  int last = 0;
  for (ssize_t i = 0; i < got && i < 6 && text[i] >= '0' && text[i] <= '9'; ++i) {
    last = last * 10 + (text[i] - '0');
  }
  const int next = last >= kMaxSequence ? 1 : last + 1;
  const std::string stored = fmt::format("{:06}\n", next);
  errno = 0;
  const bool kept =
      got >= 0 &&
      ::pwrite(fd, stored.data(), stored.size(), 0) == static_cast<ssize_t>(stored.size()) &&
      ::ftruncate(fd, static_cast<off_t>(stored.size())) == 0;
  const int error = errno;
  ::close(fd);  // lets go of the lock
  if (!kept) {
    problem = fmt::format("{} cannot be used: {}", kSequencePath, error_text(error));
    return 0;
  }
  return next;
}

}  // namespace

std::string spool_line(std::string_view line) {
  std::string text(line);
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

SpoolDocument::~SpoolDocument() {
  if (fd_ >= 0) ::close(fd_);
}

bool SpoolDocument::begin(std::string_view station, std::string_view business_date,
                          std::string_view document_code, std::string& problem) {
  std::string ignored;
  end(ignored);
  file_name_.clear();
  host_path_.clear();
  path_.clear();
  sequence_ = 0;
  lines_ = 0;
  const rt::MappedPath folder = rt::map_host_path(kFolder);
  if (!folder.ok()) {
    problem =
        fmt::format("the spool folder {} cannot be used: {}", kFolder, rt::describe(folder.error));
    return false;
  }
  std::error_code error;
  std::filesystem::create_directories(folder.path, error);
  if (error || !std::filesystem::is_directory(folder.path, error)) {
    problem = fmt::format("the spool folder {} cannot be made: {}", kFolder,
                          error ? error.message() : "something else is there");
    return false;
  }
  char time[8];
  rt::current_time(time);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const int sequence = next_sequence(problem);
    if (sequence == 0) return false;
    const std::string name = spool::file_name(station, business_date, std::string_view(time, 8),
                                              document_code, sequence);
    const std::string host_path = std::string(kFolder) + name;
    const rt::MappedPath mapped = rt::map_host_path(host_path);
    if (!mapped.ok()) {
      problem = fmt::format("{} cannot be used: {}", host_path, rt::describe(mapped.error));
      return false;
    }
    const int fd =
        ::open(mapped.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      fd_ = fd;
      file_name_ = name;
      host_path_ = host_path;
      path_ = mapped.path;
      sequence_ = sequence;
      lines_ = 0;
      return true;
    }
    if (errno != EEXIST) {
      problem = fmt::format("{} cannot be made: {}", host_path, error_text(errno));
      return false;
    }
  }
  problem = fmt::format("no free name in {} after {} sequence numbers", kFolder, kNameAttempts);
  return false;
}

bool SpoolDocument::write_line(std::string_view line, std::string& problem) {
  if (fd_ < 0) {
    problem = "no spool file is open";
    return false;
  }
  const std::string text = spool_line(line) + '\n';
  errno = 0;
  if (!write_all(fd_, text)) {
    problem = fmt::format("line {} of {} cannot be written: {}", lines_ + 1, host_path_,
                          error_text(errno));
    return false;
  }
  ++lines_;
  return true;
}

bool SpoolDocument::end(std::string& problem) {
  if (fd_ < 0) return true;
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) {
    problem = fmt::format("{} cannot be closed: {}", host_path_, error_text(errno));
    return false;
  }
  return true;
}

void SpoolDocument::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!path_.empty()) ::unlink(path_.c_str());
  file_name_.clear();
  host_path_.clear();
  path_.clear();
  sequence_ = 0;
  lines_ = 0;
}

}  // namespace cambio::host::spool
