/*
 * Streams a file's bytes through one read loop, counting them and adding them to a CRC-32 as they
 * pass, so a digest describes exactly the bytes read. The overloads taking strings open the folder
 * each path lies in, then hand over to those taking a PathBelow. A copy gets its final name only
 * once its bytes and any mode asked for are set. Syncing folders is a separate call that reports
 * no failure.
 */
#include "apps/cambio/backup/plain_file_copy.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "apps/cambio-files/cambio_files.hpp"
#include "runtime/root_files.hpp"

namespace cambio::app {
namespace {

namespace fs = std::filesystem;

// Reads the whole of fd, giving each piece to take.
template <class Take>
bool read_all(int fd, Take&& take) {
  std::array<char, 1 << 16> buffer{};
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    // A false answer from take ends the loop just as a read error does, so a caller whose take can
    // fail must note which it was.
    if (!take(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return false;
  }
}

// One write may take fewer bytes than asked: if 40000 of 65536 go, the loop continues with the
// other 25536. A count of 0 is a failure, so the loop cannot spin.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::uint32_t mode_of(int fd) {
  struct stat info {};
  // The mask drops the file type: a regular file's 0100640 gives 0640. A failed fstat gives 0.
  return ::fstat(fd, &info) == 0 ? static_cast<std::uint32_t>(info.st_mode & 07777) : 0;
}

// The folder a path lies in, opened as named, and the path's last part below it.
struct NamedPlace {
  // The path below holds only this descriptor's number, so the folder must stay open while the
  // path is used.
  files::Descriptor folder;
  files::PathBelow path;
};

// Nothing when the folder is not there.
std::optional<NamedPlace> named_place(const std::string& path) {
  const fs::path named(path);
  const std::string folder = named.parent_path().string();
  std::error_code error;
  // Only a clear answer that the folder is absent gives nothing; when the lookup itself fails, the
  // open below is still tried.
  if (!fs::exists(folder, error) && !error) return std::nullopt;
  NamedPlace place{files::open_named_folder(folder), {}};
  place.path = {place.folder.get(), named.filename().string(), folder};
  return place;
}

}  // namespace

std::optional<FileDigest> copy_plain_file(const files::PathBelow& source,
                                          const files::PathBelow& destination,
                                          std::optional<std::uint32_t> mode) {
  std::optional<files::Descriptor> in = files::open_file_below(source);
  if (!in) return std::nullopt;
  const std::string destination_name = destination.shown();
  // HOST/SETTINGS.CFG splits into folder HOST and name SETTINGS.CFG; without a slash the folder
  // part is empty.
  const std::size_t slash = destination.relative.rfind('/');
  const std::string name =
      slash == std::string::npos ? destination.relative : destination.relative.substr(slash + 1);
  const files::Descriptor folder = files::make_folders_below(
      destination.with(slash == std::string::npos ? "" : destination.relative.substr(0, slash)),
      static_cast<std::uint32_t>(rt::root_modes().folder));
  files::NewFileBelow out(folder.get(), name, destination_name);
  FileDigest digest;
  files::Crc32 crc;
  // Tells a failed write from a failed read, as read_all answers false for both. If both went
  // well, the failure left is fchmod's, which is also blamed on the destination.
  bool written = true;
  const bool read = read_all(in->get(), [&](std::string_view bytes) {
    crc.add(bytes);
    digest.bytes += bytes.size();
    written = write_all(out.get(), bytes);
    return written;
  });
  // A write that failed stops the reading too: the copy is what failed, not the source.
  if (!read || !written || (mode && ::fchmod(out.get(), *mode) != 0))
    throw files::Failure(
        !written || read
            ? fmt::format("{}: cannot be written: {}", destination_name,
                          files::write_failure_reason(errno))
            : fmt::format("{}: cannot be read: {}", source.shown(), std::strerror(errno)));
  out.put_in_place(false);
  digest.crc = crc.value();
  // The source's mode, not the one given to the copy, taken from the descriptor the bytes came
  // from.
  digest.mode = mode_of(in->get());
  return digest;
}

std::optional<FileDigest> copy_plain_file(const std::string& source, const std::string& destination,
                                          std::optional<std::uint32_t> mode) {
  const std::optional<NamedPlace> from = named_place(source);
  if (!from) return std::nullopt;
  // Folders made with the modes of their place (a backup's its owner's, a root's the root's),
  // and below a root never through a link.
  if (const int error = rt::make_folders(fs::path(destination).parent_path().string());
      error != 0) {
    throw files::Failure(fmt::format("{}: its folder cannot be made: {}", destination,
                                     rt::output_error_text(error)));
  }
  // Can be opened only now that the folders are made; from and to then keep their descriptors open
  // through the call.
  const std::optional<NamedPlace> to = named_place(destination);
  if (!to) throw files::Failure(fmt::format("{}: its folder went away", destination));
  return copy_plain_file(from->path, to->path, mode);
}

FileDigest digest_of_file(const files::PathBelow& path) {
  std::optional<files::Descriptor> in = files::open_file_below(path);
  if (!in) throw files::Failure(fmt::format("{}: cannot be read: it is missing", path.shown()));
  FileDigest digest;
  files::Crc32 crc;
  // The lambda never refuses a piece, so false here means that reading failed.
  if (!read_all(in->get(), [&](std::string_view bytes) {
        crc.add(bytes);
        digest.bytes += bytes.size();
        return true;
      }))
    throw files::Failure(fmt::format("{}: cannot be read: {}", path.shown(), std::strerror(errno)));
  digest.crc = crc.value();
  digest.mode = mode_of(in->get());
  return digest;
}

FileDigest digest_of_file(const std::string& path) {
  const std::optional<NamedPlace> place = named_place(path);
  if (!place) throw files::Failure(fmt::format("{}: cannot be read: it is missing", path));
  return digest_of_file(place->path);
}

void sync_folders(const std::string& folder) {
  std::error_code error;
  for (fs::recursive_directory_iterator walk(folder, error), end; !error && walk != end;
       walk.increment(error)) {
    // is_directory follows links, so a link to a folder is ruled out by the second test.
    if (walk->is_directory(error) && !walk->is_symlink(error)) {
      const files::Descriptor opened(
          ::open(walk->path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (opened.valid()) ::fsync(opened.get());
    }
  }
  // Opened without O_NOFOLLOW, unlike the folders below it: the folder named may itself be a link.
  const files::Descriptor top(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (top.valid()) ::fsync(top.get());
}

}  // namespace cambio::app
