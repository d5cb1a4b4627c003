/*
 * Streams one regular file in pieces into a temporary beside its destination, adding up size and
 * CRC-32 as the bytes pass, so the digest describes exactly what was read. The temporary gets its
 * mode and is synced before it is linked to its final name, and the folder is synced after that.
 * Copying and digesting share the same opening and reading helpers, so their digests can be
 * compared. The helpers report failure through errno, which the public functions turn into
 * files::Failure before another call can change it.
 */
#include "apps/cambio/plain_file_copy.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "apps/cambio-files/crc32.hpp"
#include "apps/cambio-files/failure.hpp"

namespace cambio::app {
namespace {

namespace fs = std::filesystem;

// Reads errno as it stands, so it must run before any clean-up call such as unlink.
std::string reason() { return errno == ENOSPC ? "the disk is full" : std::strerror(errno); }

// A descriptor closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Two owners of one number would close it twice, and the second close could hit a file opened
  // since.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Unlike the destructor, this tells whether the close succeeded, as a write error can surface
  // only then. fd_ is cleared first so that the destructor does not close the number again.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Opens a regular file for reading without following a link; -1 with errno when it cannot.
int open_regular(const std::string& path, struct stat* info) {
  // O_NOFOLLOW makes a link at the last name fail; O_NONBLOCK keeps the open from waiting on a
  // FIFO without a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return -1;
  if (::fstat(fd, info) != 0 || !S_ISREG(info->st_mode)) {
    ::close(fd);
    // Set after the close, which could overwrite it. The callers word EINVAL as "not a plain
    // file".
    errno = EINVAL;
    return -1;
  }
  return fd;
}

// Reads the whole of fd, giving each piece to take.
template <class Take>
bool read_all(int fd, Take&& take) {
  std::array<char, 1 << 16> buffer{};
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    // A take that answers false ends the reading with false, just as a read error does; a caller
    // that needs to tell them apart keeps its own flag.
    if (!take(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return false;
  }
}

// write may take fewer bytes than offered, so the rest is offered again: if 40000 of 65536 are
// taken, the next turn offers 25536.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Syncing a file need not make its name last; that takes a sync of its folder. A folder that
// cannot be opened is passed over without a report.
void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::optional<FileDigest> copy_plain_file(const std::string& source, const std::string& destination,
                                          std::optional<std::uint32_t> mode) {
  struct stat info {};
  Descriptor in(open_regular(source, &info));
  if (in.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    throw files::Failure(fmt::format("{}: cannot be read: {}", source,
                                     errno == EINVAL ? "it is not a plain file" : reason()));
  }
  std::error_code error;
  fs::create_directories(fs::path(destination).parent_path(), error);
  if (error)
    throw files::Failure(
        fmt::format("{}: its folder cannot be made: {}", destination, error.message()));
  std::string temporary = destination + ".partial-XXXXXX";
  // mkstemp replaces the X's in place, so temporary holds the real name from here on. Being in the
  // destination's folder keeps it on the same file system, which link requires.
  Descriptor out(::mkstemp(temporary.data()));
  if (out.get() < 0)
    throw files::Failure(fmt::format("{}: cannot be written: {}", destination, reason()));
  FileDigest digest;
  files::Crc32 crc;
  bool written = true;
  const bool read = read_all(in.get(), [&](std::string_view bytes) {
    crc.add(bytes);
    digest.bytes += bytes.size();
    written = write_all(out.get(), bytes);
    return written;
  });
  // A write that failed stops the reading too: the copy is what failed, not the source.
  const bool done = read && written && (!mode || ::fchmod(out.get(), *mode) == 0) &&
                    ::fsync(out.get()) == 0 && out.close();
  if (!done) {
    // When read is true, the step that failed was the mode, the sync or the close, so the
    // destination is named. The text is built before the unlink, which could change errno.
    const std::string why = !written || read
                                ? fmt::format("{}: cannot be written: {}", destination, reason())
                                : fmt::format("{}: cannot be read: {}", source, reason());
    ::unlink(temporary.c_str());
    throw files::Failure(why);
  }
  // Never over a file that is there.
  if (::link(temporary.c_str(), destination.c_str()) != 0) {
    // link fails with EEXIST where rename would replace the file, so no separate test, with a gap
    // after it, is needed.
    const std::string why = errno == EEXIST ? "a file is there already" : reason();
    ::unlink(temporary.c_str());
    throw files::Failure(fmt::format("{}: cannot be put in place: {}", destination, why));
  }
  ::unlink(temporary.c_str());
  // Done after the unlink, so that one sync covers both the new name and the temporary's removal.
  sync_folder(fs::path(destination).parent_path().string());
  digest.crc = crc.value();
  // The mask drops the file type and keeps the permission bits: 0100644 becomes 0644. This is the
  // source's mode, even when another was asked for the copy.
  digest.mode = static_cast<std::uint32_t>(info.st_mode & 07777);
  return digest;
}

FileDigest digest_of_file(const std::string& path) {
  struct stat info {};
  Descriptor in(open_regular(path, &info));
  if (in.get() < 0)
    throw files::Failure(fmt::format("{}: cannot be read: {}", path,
                                     errno == EINVAL   ? "it is not a plain file"
                                     : errno == ENOENT ? "it is missing"
                                                       : reason()));
  FileDigest digest;
  files::Crc32 crc;
  // The piece handler always answers true, so false here can only mean a read error.
  if (!read_all(in.get(), [&](std::string_view bytes) {
        crc.add(bytes);
        digest.bytes += bytes.size();
        return true;
      }))
    throw files::Failure(fmt::format("{}: cannot be read: {}", path, reason()));
  digest.crc = crc.value();
  digest.mode = static_cast<std::uint32_t>(info.st_mode & 07777);
  return digest;
}

void sync_folders(const std::string& folder) {
  std::error_code error;
  for (fs::recursive_directory_iterator walk(folder, error), end; !error && walk != end;
       walk.increment(error)) {
    // is_directory follows links, so a link to a folder has to be ruled out separately.
    if (walk->is_directory(error) && !walk->is_symlink(error)) sync_folder(walk->path().string());
  }
  // The walk yields what is below the folder, not the folder itself. This also runs when an error
  // ended the walk early.
  sync_folder(folder);
}

}  // namespace cambio::app
