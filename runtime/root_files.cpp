/*
 * Opens, creates and renames output files and makes their folders with explicit modes, treating
 * paths below the data root more strictly than others. A path is first split against the root:
 * below it, folders are opened one at a time relative to the previous descriptor, refusing links;
 * elsewhere ordinary path lookup is used. Openers get the parent folder's descriptor first and
 * then work on the bare file name inside it. Modes are read from the root's folder at each use, so
 * nothing is cached here. Failures travel as errno, which is saved around each cleanup call that
 * could overwrite it.
 */
#include "runtime/root_files.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "runtime/host_path.hpp"

namespace cambio::rt {
namespace {

// Tries at a name for a temporary file before giving up: each taken name is a coincidence.
constexpr int kTemporaryAttempts = 100;
// A file made and removed by another process between two looks at its name.
constexpr int kOpenAttempts = 8;

// Stops at one character, so "/" survives, while "/data//" becomes "/data".
std::string trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string root_path() { return trimmed(data_root()); }

// The path's components below root; false when it is not below it.
bool components_below(const std::string& root, const std::string& path,
                      std::vector<std::string>* components) {
  // The character after the prefix must be a slash: with root "/data", "/data2/x" shares the
  // prefix but is not below it. "/data/" is refused too, as it names nothing below.
  if (path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 ||
      (path[root.size()] != '/' && root != "/")) {
    return false;
  }
  components->clear();
  std::size_t start = root == "/" ? 1 : root.size() + 1;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    // Doubled slashes give empty pieces, which are skipped: "/data/a//b" yields "a" and "b".
    if (end > start) components->push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return !components->empty();
}

// A file or folder at name in dirfd: ELOOP for a link, ENOTDIR for anything else but a folder.
int why_not_a_folder(int dirfd, const std::string& name) {
  // A refused open can report ENOTDIR for a link as well as for a file, so the entry itself is
  // looked at to tell callers which it was.
  struct stat info {};
  if (::fstatat(dirfd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  return S_ISLNK(info.st_mode) ? ELOOP : ENOTDIR;
}

// Makes folder and the parents it lacks, following the links among those that are there.
int make_followed(const std::string& folder) {
  std::string path = trimmed(folder);
  if (path.empty()) return 0;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
  if (errno != ENOENT) return errno;
  const auto slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    // Parents come first; the recursion ends at the nearest folder that exists.
    if (const int error = make_followed(path.substr(0, slash)); error != 0) return error;
  }
  const mode_t mode = modes_at(path).folder;
  if (::mkdir(path.c_str(), mode) != 0) {
    // Another process may have made the folder since the stat above; that counts as success if it
    // is a folder, and its mode is left alone.
    if (errno != EEXIST) return errno;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
  }
  // mkdir applies the umask and need not honour the set-group-ID bit, so the mode is set again in
  // full.
  return ::chmod(path.c_str(), mode) == 0 ? 0 : errno;
}

// The folder below the root whose components are given, walked from the root without following
// a link (made where missing when make): its descriptor, or -1 with errno.
int walk_below_root(const std::string& root, const std::vector<std::string>& components,
                    bool make) {
  int dir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 && errno == ENOENT && make) {
    if (const int error = make_followed(root); error != 0) {
      errno = error;
      return -1;
    }
    dir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (dir < 0) return -1;
  // Read only once the root is open, since a missing root has just been made above.
  const mode_t mode = root_modes().folder;
  for (const std::string& name : components) {
    constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int next = ::openat(dir, name.c_str(), kFolderFlags);
    if (next < 0 && errno == ENOENT && make) {
      // If another process wins the race, mkdirat answers EEXIST and the reopen takes its folder,
      // still refusing a link. Only a folder made here has its mode changed.
      const bool made = ::mkdirat(dir, name.c_str(), mode) == 0;
      if (!made && errno != EEXIST) {
        const int error = errno;
        ::close(dir);
        errno = error;
        return -1;
      }
      next = ::openat(dir, name.c_str(), kFolderFlags);
      if (next >= 0 && made && ::fchmod(next, mode) != 0) {
        const int error = errno;
        ::close(next);
        ::close(dir);
        errno = error;
        return -1;
      }
    }
    if (next < 0) {
      int error = errno;
      if (error == ELOOP || error == ENOTDIR) error = why_not_a_folder(dir, name);
      ::close(dir);
      errno = error;
      return -1;
    }
    ::close(dir);
    // One descriptor is held at a time: the parent is closed once its child is open, and the
    // caller owns the last one.
    dir = next;
  }
  return dir;
}

// The folder of path, opened for the *at calls (its links refused below the root), and the
// file's own name in it.
int open_folder_of(const std::string& path, bool make, std::string* name) {
  const std::string whole = trimmed(path);
  const auto slash = whole.rfind('/');
  *name = slash == std::string::npos ? whole : whole.substr(slash + 1);
  // "/data/a/b.txt" gives folder "/data/a" and name "b.txt"; "b.txt" alone gives "."; "/b.txt"
  // gives "/".
  const std::string folder =
      slash == std::string::npos ? std::string(".") : whole.substr(0, slash == 0 ? 1 : slash);
  if (name->empty() || *name == "." || *name == "..") {
    errno = EINVAL;
    return -1;
  }
  const std::string root = root_path();
  std::vector<std::string> components;
  if (whole == root) {
    errno = EISDIR;
    return -1;
  }
  if (components_below(root, whole, &components)) {
    // For a file directly in the root this leaves an empty list, and the walk returns the root
    // itself.
    components.pop_back();  // the file's own name
    return walk_below_root(root, components, make);
  }
  if (make) {
    if (const int error = make_followed(folder); error != 0) {
      errno = error;
      return -1;
    }
  }
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Keeps only a plain file: anything else opened at an output's name (a FIFO, a device) is
// closed again, ENXIO.
int plain_file_only(int fd) {
  if (fd < 0) return fd;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = ENXIO;
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // The non-blocking flag only served to keep the open from waiting on a FIFO; ordinary writes
  // should not carry it.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

}  // namespace

bool below_data_root(const std::string& path) {
  std::vector<std::string> components;
  return components_below(root_path(), path, &components);
}

FileModes root_modes() {
  struct stat info {};
  // A root that is missing or cannot be examined falls back to the owner's modes, the narrower
  // pair.
  if (::stat(root_path().c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
      (info.st_mode & S_ISGID) != 0) {
    return kGroupModes;
  }
  return kOwnerModes;
}

FileModes modes_at(const std::string& path) {
  const std::string whole = trimmed(path);
  if (whole == root_path() || below_data_root(whole)) return root_modes();
  return kOwnerModes;
}

int make_folders(const std::string& folder, FolderLinks links) {
  const std::string whole = trimmed(folder);
  const std::string root = root_path();
  std::vector<std::string> components;
  // The root itself has no components below it, so it goes to the following branch even with
  // kRefused.
  if (links == FolderLinks::kRefused && components_below(root, whole, &components)) {
    const int dir = walk_below_root(root, components, true);
    if (dir < 0) return errno;
    ::close(dir);
    return 0;
  }
  return make_followed(whole);
}

int open_with_mode(int dirfd, const char* name, int flags, mode_t mode, bool* made) {
  if (made != nullptr) *made = false;
  if ((flags & O_CREAT) == 0) return ::openat(dirfd, name, flags);
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    if ((flags & O_EXCL) == 0) {
      // Opening without O_CREAT first shows whether the file was already there; only then is it
      // made, with O_EXCL, so the mode is never applied to someone else's file. If it vanishes or
      // appears between the two calls, the loop tries again, up to eight times.
      const int fd = ::openat(dirfd, name, flags & ~O_CREAT);
      if (fd >= 0 || errno != ENOENT) return fd;
    }
    const int fd = ::openat(dirfd, name, flags | O_EXCL, mode);
    if (fd < 0) {
      if (errno == EEXIST && (flags & O_EXCL) == 0) continue;  // made meanwhile: open that one
      return -1;
    }
    // The umask may have taken bits away (or a wider one was asked for than it lets through).
    if (::fchmod(fd, mode) != 0) {
      // The new file is removed again, so none is left behind with the wrong mode.
      const int error = errno;
      ::close(fd);
      ::unlinkat(dirfd, name, 0);
      errno = error;
      return -1;
    }
    if (made != nullptr) *made = true;
    return fd;
  }
  errno = EEXIST;
  return -1;
}

int open_output(const std::string& path, int flags, bool make_folders, mode_t mode) {
  std::string name;
  const int dir = open_folder_of(path, make_folders, &name);
  if (dir < 0) return -1;
  const int fd = open_with_mode(dir, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                                mode != 0 ? mode : modes_at(path).file);
  const int error = errno;
  ::close(dir);
  errno = error;
  return plain_file_only(fd);
}

int open_temporary_output(const std::string& path, std::string* temporary, std::string_view mark) {
  std::string name;
  const int dir = open_folder_of(path, false, &name);
  if (dir < 0) return -1;
  constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const mode_t mode = modes_at(path).file;
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, 0) != sizeof random) break;
    std::string candidate = name + std::string(mark);
    // The array's closing null is not a letter, hence the minus 1 giving 62: byte 255 picks index
    // 7, "H".
    for (unsigned char byte : random) candidate += kLetters[byte % (sizeof kLetters - 1)];
    const int fd = open_with_mode(dir, candidate.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    // With O_EXCL a taken name comes straight back as EEXIST, and the retry draws new letters.
    if (fd < 0 && errno == EEXIST) continue;
    const int error = errno;
    ::close(dir);
    if (fd >= 0) {
      const std::string whole = trimmed(path);
      const auto slash = whole.rfind('/');
      *temporary =
          (slash == std::string::npos ? std::string() : whole.substr(0, slash + 1)) + candidate;
    }
    errno = error;
    return fd;
  }
  ::close(dir);
  errno = EEXIST;
  return -1;
}

int check_output_place(const std::string& path) {
  std::string name;
  const int dir = open_folder_of(path, false, &name);
  if (dir < 0) return errno;
  struct stat info {};
  int error = 0;
  if (::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    error = S_ISLNK(info.st_mode)   ? ELOOP
            : S_ISDIR(info.st_mode) ? EISDIR
            : S_ISREG(info.st_mode) ? 0
                                    : ENXIO;
  } else if (errno != ENOENT) {
    // ENOENT is left as 0, because a free name is a good place for an output.
    error = errno;
  }
  ::close(dir);
  return error;
}

int put_output_in_place(const std::string& temporary, const std::string& path) {
  // When the place is refused or the rename fails, the temporary file stays and is the caller's to
  // remove. rename works only within one file system, which a temporary beside path satisfies.
  if (const int error = check_output_place(path); error != 0) return error;
  return ::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
}

std::string output_error_text(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return "the disk is full";
    case ELOOP:
      return "a link is in its way (at its name, or a folder below the root), and nothing is "
             "written through a link";
    case ENXIO:
      return "something other than a plain file is there";
    case EISDIR:
      return "a folder is there";
    case ENOTDIR:
      return "a file is where a folder must be";
    default:
      return std::strerror(error);
  }
}

int give_file_mode(int fd, const std::string& path) {
  // path only selects the mode; the change is made through the descriptor.
  return ::fchmod(fd, modes_at(path).file) == 0 ? 0 : errno;
}

}  // namespace cambio::rt
