/*
 * Wraps the system calls and the LMDB commit in virtual methods that mostly turn failure into an
 * errno value. Callers reach them through storage_io(), which gives the object last set with
 * set_storage_io, or a built-in one when that is null.
 */
#include "recmgr/lmdb/storage_io.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "runtime/root_files.hpp"

namespace cambio::recmgr {
namespace {

StorageIo*& current() {
  static StorageIo* io = nullptr;
  return io;
}

}  // namespace

int StorageIo::look(const std::string& path, struct stat* info) {
  return ::lstat(path.c_str(), info) == 0 ? 0 : errno;
}

int StorageIo::make_side_file(const std::string& path, mode_t mode) {
  const int fd =
      rt::open_with_mode(AT_FDCWD, path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return errno;
  struct stat info {};
  // O_NOFOLLOW already refuses a link at the open; this check also refuses other things that open,
  // such as a FIFO.
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return regular ? 0 : ELOOP;
}

// posix_fallocate returns the error number itself, unlike fallocate below, which sets errno.
int StorageIo::extend(int fd, off_t length) { return ::posix_fallocate(fd, 0, length); }

int StorageIo::reserve(int fd, off_t length) {
  return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) == 0 ? 0 : errno;
}

std::string StorageIo::make_build_folder(const std::string& path) {
  const auto slash = path.rfind('/');
  // For /r/C/A.DAT the pattern is /r/C/.recmgr-build-XXXXXX, in the same folder so that a link or
  // rename stays on one file system. mkdtemp writes the real name over the X's.
  std::string pattern = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
                        ".recmgr-build-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  // Private whatever the umask: the umask may take even the owner's bits away.
  ::chmod(pattern.c_str(), 0700);
  return pattern;
}

int StorageIo::put_in_place(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int StorageIo::commit(MDB_txn* txn) { return mdb_txn_commit(txn); }

namespace {

// The disk that holds path, or the disk of its folder for a file not made yet.
bool disk_of(const std::string& path, struct statvfs* disk) {
  if (::statvfs(path.c_str(), disk) == 0) return true;
  const auto slash = path.rfind('/');
  return slash != std::string::npos && ::statvfs(path.substr(0, slash).c_str(), disk) == 0;
}

}  // namespace

bool StorageIo::disk_nearly_full(const std::string& path) {
  constexpr std::uint64_t kLeastRoom = std::uint64_t{256} << 10;
  struct statvfs disk {};
  // A disk that cannot be asked counts as not full, so the caller keeps its own error.
  if (!disk_of(path, &disk)) return false;
  // The limit is 262,144 bytes: with 4096-byte units, 63 free ones are nearly full and 64 are not.
  return static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize < kLeastRoom;
}

std::optional<std::uint64_t> StorageIo::disk_room(const std::string& path) {
  // The blocks a file system keeps for the superuser are room for a process of the superuser.
  struct statvfs disk {};
  if (!disk_of(path, &disk)) return std::nullopt;
  const auto blocks = ::geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
  return static_cast<std::uint64_t>(blocks) * disk.f_frsize;
}

std::size_t StorageIo::least_map_size() { return std::size_t{256} << 20; }

StorageIo& storage_io() {
  static StorageIo real;
  StorageIo* io = current();
  return io != nullptr ? *io : real;
}

void set_storage_io(StorageIo* io) { current() = io; }

}  // namespace cambio::recmgr
