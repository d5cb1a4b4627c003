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

#include "runtime/host_path.hpp"

namespace cambio::host::spool {

std::string file_error_text(int error) {
  return error == 0 || error == ENOSPC ? "the disk is full" : std::strerror(error);
}

bool write_whole(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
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
  std::error_code error;
  std::filesystem::create_directories(folder.path, error);
  if (error || !std::filesystem::is_directory(folder.path, error)) {
    problem = fmt::format("the spool folder {} cannot be made: {}", kPartialFolder,
                          error ? error.message() : "something else is there");
    return {};
  }
  std::string path = folder.path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

PartialFile make_partial_file(const std::string& folder, std::string_view final_name,
                              std::string& problem) {
  PartialFile partial;
  std::string path = fmt::format("{}/{}{}XXXXXX", folder, final_name, kPartialMark);
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) {
    problem =
        fmt::format("{}{} cannot be made: {}", kPartialFolder, final_name, file_error_text(errno));
    return partial;
  }
  int locked = -1;
  do {
    locked = ::flock(fd, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  // mkostemp makes the file readable by its owner only; a spool file is read by every operator.
  if (locked != 0 || ::fchmod(fd, 0644) != 0) {
    problem = fmt::format("{}{} cannot be locked: {}", kPartialFolder, final_name,
                          file_error_text(errno));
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
    if (name.find(kPartialMark) == std::string_view::npos) continue;
    const std::string path = folder + "/" + std::string(name);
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
