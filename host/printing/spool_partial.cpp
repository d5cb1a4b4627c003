/*
 * Makes, locks and cleans up the files that spool documents are written in, and holds the write
 * and error-text helpers the spool shares. A partial file's name carries a mark and its descriptor
 * a lock; the sweep removes a marked file only when it can take that lock itself. Both making and
 * sweeping therefore have to run under the sequence lock, or a file just made but not yet locked
 * would look abandoned.
 */
#include "host/printing/spool_partial.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/system/momentary_lock.hpp"
#include "runtime/host_path.hpp"
#include "runtime/root_files.hpp"

namespace cambio::host::spool {

// Takes an errno value. EWOULDBLOCK is worded as a lock that stayed taken, since the callers also
// pass in the result of lock_for_a_moment().
std::string file_error_text(int error) {
  if (error == 0 || error == ENOSPC) return "the disk is full";
  if (error == ELOOP) return rt::output_error_text(error);
  if (error == EWOULDBLOCK) {
    return fmt::format("another process held it locked for more than {} ms", kMomentaryLockWaitMs);
  }
  return std::strerror(error);
}

bool write_whole(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    // A write may take only part of the bytes, so the loop goes on from where it stopped. A result
    // of 0 ends it as a failure, to avoid looping for ever.
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

std::string partial_folder(std::string& problem) {
  const rt::MappedPath folder = rt::map_host_path(kPartialFolder);
  if (!folder.ok()) {
    problem = fmt::format("the spool folder {} cannot be used: {}", kPartialFolder,
                          rt::describe(folder.error));
    return {};
  }
  if (const int error = rt::make_folders(folder.path); error != 0) {
    problem = fmt::format("the spool folder {} cannot be made: {}", kPartialFolder,
                          error == ENOTDIR ? "something else is there" : file_error_text(error));
    return {};
  }
  // Callers add their own "/" before a file name, and a trailing slash would make an open with
  // O_NOFOLLOW go through a link. A path that is just "/" is kept.
  std::string path = folder.path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

PartialFile make_partial_file(const std::string& folder, std::string_view final_name,
                              std::string& problem) {
  PartialFile partial;
  std::string path = fmt::format("{}/{}{}XXXXXX", folder, final_name, kPartialMark);
  // mkostemp replaces the XXXXXX inside path, which afterwards holds the real name. O_CLOEXEC
  // keeps a program started meanwhile from inheriting the descriptor and, with it, the lock.
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) {
    problem =
        fmt::format("{}{} cannot be made: {}", kPartialFolder, final_name, file_error_text(errno));
    return partial;
  }
  // mkostemp makes the file its owner's; a root shared with its operators lets them read it.
  int error = rt::give_file_mode(fd, path);
  if (error == 0) error = lock_for_a_moment(fd);
  if (error != 0) {
    problem = fmt::format("{}{} cannot be locked: {}", kPartialFolder, final_name,
                          file_error_text(error));
    ::unlink(path.c_str());
    ::close(fd);
    return partial;
  }
  partial.fd = fd;
  partial.path = std::move(path);
  return partial;
}

int remove_abandoned_partial_files(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    // The sequence file's temporaries carry the same mark, so one left by a process that ended is
    // swept up here too.
    if (name.find(kPartialMark) == std::string_view::npos) continue;
    const std::string path = folder + "/" + std::string(name);
    // O_NONBLOCK keeps the open from waiting on a pipe, and O_NOFOLLOW refuses a link; whatever is
    // not a regular file is left where it is.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat info {};
    // Held by a process that writes it still: its lock says so.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::unlink(path.c_str()) == 0) {
      ++removed;
    }
    ::close(fd);
  }
  ::closedir(dir);
  return removed;
}

}  // namespace cambio::host::spool
