/*
 * Gives out the spool's document numbers, one process at a time. take() locks the partial folder,
 * last_given() reads the last number from the sequence file or works it out from the spool's
 * documents, and keep() replaces the file with the new number. The two latter calls need the lock
 * from take(), which lasts as long as the object; without it two processes could read the same
 * number.
 */
#include "host/printing/spool_sequence.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "host/printing/spool_name.hpp"
#include "host/printing/spool_partial.hpp"
#include "host/system/momentary_lock.hpp"
#include "runtime/host_path.hpp"
#include "runtime/root_files.hpp"

namespace cambio::host::spool {
namespace {

// The number the sequence file holds: up to six digits, then its line feed (or its end);
// nullopt when it holds none.
std::optional<int> number_in(std::string_view text) {
  // Without a non-digit the search gives npos, which min turns into the text's length. So
  // "000123\n" and "123" both give 123, while "", "12x" and a run of seven digits give none.
  const std::size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
  if (digits == 0 || digits > 6 || (digits < text.size() && text[digits] != '\n')) {
    return std::nullopt;
  }
  int number = 0;
  for (const char c : text.substr(0, digits)) number = number * 10 + (c - '0');
  return number;
}

// The highest sequence number among the spool's documents; 0 when it has none.
int highest_in_spool(const std::string& folder) {
  // A folder that cannot be opened counts as one without documents.
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  int highest = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (const auto parts = parse_file_name(entry->d_name)) {
      highest = std::max(highest, parts->sequence);
    }
  }
  ::closedir(dir);
  return highest;
}

}  // namespace

SequenceLock::~SequenceLock() {
  if (fd_ >= 0) ::close(fd_);  // lets go of the lock
}

bool SequenceLock::take(const std::string& partial_folder, std::string& problem) {
  // The folder itself is locked, so no separate lock file is needed. O_NOFOLLOW keeps a link in
  // its place from being locked instead.
  const int fd = ::open(partial_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    problem = fmt::format("{} cannot be opened: {}", kPartialFolder, file_error_text(errno));
    return false;
  }
  if (const int error = lock_for_a_moment(fd); error != 0) {
    problem = fmt::format("{} cannot be locked: {}", kPartialFolder, file_error_text(error));
    ::close(fd);
    return false;
  }
  // Stored only once the lock is held, so the destructor has nothing to close after a failed
  // take().
  fd_ = fd;
  partial_folder_ = partial_folder;
  return true;
}

// Answers -1 with problem set on failure. 0 is a valid answer, meaning that no number has been
// given yet.
int SequenceLock::last_given(std::string& problem) const {
  const rt::MappedPath mapped = rt::map_host_path(kSequencePath);
  const rt::MappedPath folder = rt::map_host_path(kFolder);
  if (!mapped.ok() || !folder.ok()) {
    problem = fmt::format("{} cannot be used: {}", kSequencePath,
                          rt::describe(mapped.ok() ? folder.error : mapped.error));
    return -1;
  }
  const int fd = ::open(mapped.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  // A missing file is no error: got stays 0, the empty text holds no number, and the spool's
  // documents decide.
  if (fd < 0 && errno != ENOENT) {
    problem = fmt::format("{} cannot be read: {}", kSequencePath, file_error_text(errno));
    return -1;
  }
  // Longer than the seven bytes keep() writes, so a number with too many digits is still seen as
  // such and rejected.
  char text[16] = {};
  ssize_t got = 0;
  if (fd >= 0) {
    do {
      got = ::pread(fd, text, sizeof text, 0);
    } while (got < 0 && errno == EINTR);
    // Saved because close() may change errno.
    const int error = errno;
    ::close(fd);
    if (got < 0) {
      problem = fmt::format("{} cannot be read: {}", kSequencePath, file_error_text(error));
      return -1;
    }
  }
  if (const auto number = number_in(std::string_view(text, static_cast<std::size_t>(got)))) {
    return *number;
  }
  // Reached when the file is missing, empty or holds something else than a number. Numbering then
  // continues after the highest one still in the spool.
  return highest_in_spool(folder.path);
}

bool SequenceLock::keep(int number, std::string& problem) const {
  const rt::MappedPath mapped = rt::map_host_path(kSequencePath);
  if (!mapped.ok()) {
    problem = fmt::format("{} cannot be used: {}", kSequencePath, rt::describe(mapped.error));
    return false;
  }
  // Written beside the documents' partial files and renamed over the sequence file, so the old
  // number stays in place until the new one is complete. It takes no lock of its own; the sequence
  // lock keeps the sweep away from it.
  std::string temporary = fmt::format("{}/SEQUENCE{}XXXXXX", partial_folder_, kPartialMark);
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    problem = fmt::format("{} cannot be written: {}", kSequencePath, file_error_text(errno));
    return false;
  }
  // Not synced: a machine that goes down may leave the new file without its bytes, which reads
  // as no number, and the numbering then goes on from the spool's documents.
  errno = 0;
  // Six digits and a line feed, the form number_in() reads back: 42 is written as "000042\n".
  bool kept =
      rt::give_file_mode(fd, temporary) == 0 && write_whole(fd, fmt::format("{:06}\n", number));
  int error = errno;
  // A failing close counts only when the steps before it succeeded, so the first error is the one
  // reported.
  if (::close(fd) != 0 && kept) {
    kept = false;
    error = errno;
  }
  if (kept && std::rename(temporary.c_str(), mapped.path.c_str()) != 0) {
    kept = false;
    error = errno;
  }
  // The temporary still has its own name whenever a step failed, the rename included, so it is
  // removed here.
  if (!kept) {
    ::unlink(temporary.c_str());
    problem = fmt::format("{} cannot be written: {}", kSequencePath, file_error_text(error));
    return false;
  }
  return true;
}

}  // namespace cambio::host::spool
