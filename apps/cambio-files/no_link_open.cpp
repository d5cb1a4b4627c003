#include "apps/cambio-files/no_link_open.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "apps/cambio-files/failure.hpp"

namespace cambio::files {
namespace {

// What an entry is, in words, from its own status (a link is not followed to say it).
const char* kind_of(mode_t mode) {
  if (S_ISLNK(mode)) return "a link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISREG(mode)) return "a plain file";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "a special file";
}

// The parts of a path below a folder; throws Failure when one climbs out of it.
std::vector<std::string> parts_of(const PathBelow& path) {
  std::vector<std::string> parts;
  std::string_view rest = path.relative;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos)
      throw Failure(fmt::format("{}: climbs out of its folder", path.shown()));
    parts.emplace_back(part);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return parts;
}

// How a path's parts up to the n-th (from 0) are named in messages.
std::string shown_up_to(const PathBelow& path, const std::vector<std::string>& parts,
                        std::size_t n) {
  std::string shown = path.folder_name;
  for (std::size_t i = 0; i <= n && i < parts.size(); ++i) shown += "/" + parts[i];
  return shown;
}

// Why name, below folder, could not be opened as want ("a folder", "a plain file"): what is
// there instead, looked at without following it, or the system's reason.
[[noreturn]] void refuse(int folder, const std::string& name, const std::string& shown,
                         const char* want, int error) {
  struct stat info {};
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(info.st_mode))
      throw Failure(fmt::format("{}: is a link, not {}: links are not followed", shown, want));
    const char* kind = kind_of(info.st_mode);
    if (std::string_view(kind) != want)
      throw Failure(fmt::format("{}: is {}, not {}", shown, kind, want));
  }
  throw Failure(fmt::format("{}: cannot be opened: {}", shown, std::strerror(error)));
}

// The folder name below folder; nothing when it is not there.
std::optional<Descriptor> open_folder_in(int folder, const std::string& name,
                                         const std::string& shown) {
  Descriptor opened(
      ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!opened.valid()) {
    if (errno == ENOENT) return std::nullopt;
    refuse(folder, name, shown, "a folder", errno);
  }
  struct stat info {};
  if (::fstat(opened.get(), &info) != 0 || !S_ISDIR(info.st_mode))
    refuse(folder, name, shown, "a folder", ENOTDIR);
  return opened;
}

}  // namespace

std::string PathBelow::shown() const {
  return relative.empty() ? folder_name : folder_name + "/" + relative;
}

Descriptor open_named_folder(const std::string& path) {
  Descriptor opened(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened.valid())
    throw Failure(fmt::format("{}: cannot be opened as a folder: {}", path, std::strerror(errno)));
  return opened;
}

std::optional<Descriptor> open_file_below(const PathBelow& path) {
  const std::vector<std::string> parts = parts_of(path);
  if (parts.empty()) throw Failure(fmt::format("{}: is a folder, not a plain file", path.shown()));
  std::optional<Descriptor> held;  // the folder reached so far, once below path.folder
  int folder = path.folder;
  for (std::size_t n = 0; n + 1 < parts.size(); ++n) {
    held = open_folder_in(folder, parts[n], shown_up_to(path, parts, n));
    if (!held) return std::nullopt;
    folder = held->get();
  }
  const std::string& name = parts.back();
  const std::string shown = path.shown();
  // Not blocking: a FIFO with no writer, or a device, must not hold the open.
  Descriptor opened(
      ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!opened.valid()) {
    if (errno == ENOENT) return std::nullopt;
    refuse(folder, name, shown, "a plain file", errno);
  }
  struct stat info {};
  if (::fstat(opened.get(), &info) != 0)
    throw Failure(fmt::format("{}: cannot be opened: {}", shown, std::strerror(errno)));
  if (!S_ISREG(info.st_mode))
    throw Failure(fmt::format("{}: is {}, not a plain file", shown, kind_of(info.st_mode)));
  const int flags = ::fcntl(opened.get(), F_GETFL);
  if (flags < 0 || ::fcntl(opened.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
    throw Failure(fmt::format("{}: cannot be opened: {}", shown, std::strerror(errno)));
  return opened;
}

Descriptor make_folders_below(const PathBelow& path, mode_t mode) {
  const std::vector<std::string> parts = parts_of(path);
  Descriptor held(::fcntl(path.folder, F_DUPFD_CLOEXEC, 0));
  if (!held.valid())
    throw Failure(fmt::format("{}: cannot be opened: {}", path.folder_name, std::strerror(errno)));
  for (std::size_t n = 0; n < parts.size(); ++n) {
    const std::string shown = shown_up_to(path, parts, n);
    if (::mkdirat(held.get(), parts[n].c_str(), mode) != 0 && errno != EEXIST)
      throw Failure(fmt::format("{}: cannot be made: {}", shown,
                                errno == ENOSPC ? "the disk is full" : std::strerror(errno)));
    std::optional<Descriptor> next = open_folder_in(held.get(), parts[n], shown);
    if (!next) throw Failure(fmt::format("{}: went away as it was made", shown));
    held = std::move(*next);
  }
  return held;
}

}  // namespace cambio::files
