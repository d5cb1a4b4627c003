/*
 * Writes an output file through a temporary one, and opens input files. The constructor checks the
 * path and opens the temporary file, the caller fills it through stream(), and commit() must
 * follow for the result to appear under its name. Until commit() has succeeded, the destructor
 * removes the temporary file.
 */
#include "apps/cambio-files/local_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "apps/cambio-files/failure.hpp"
#include "runtime/root_files.hpp"

namespace cambio::files {
namespace {

std::string system_reason() { return std::strerror(errno); }

}  // namespace

ReplacingFile::ReplacingFile(std::string path, bool replace)
    : path_(std::move(path)), replace_(replace) {
  if (path_.empty()) throw Failure("no save file named");
  std::error_code error;
  if (std::filesystem::is_directory(path_, error))
    throw Failure(fmt::format("{}: is a folder, not a file", path_));
  // symlink_status does not follow links, so even a link whose target is gone counts as being
  // there.
  if (!replace_ && std::filesystem::symlink_status(path_, error).type() !=
                       std::filesystem::file_type::not_found) {
    throw Failure(fmt::format("{}: is there already; --force replaces it", path_));
  }
  // The new file is its owner's (or, below a data root, has the root's file mode), whatever
  // the umask: a save file holds every record of its file.
  const int fd = rt::open_temporary_output(path_, &temporary_);
  if (fd < 0) {
    throw Failure(fmt::format("{}: cannot be written: {}", path_, rt::output_error_text(errno)));
  }
  ::close(fd);
  // The descriptor served only to create the file; the stream opens it again by name, and
  // truncating keeps the mode it was created with.
  stream_.open(temporary_, std::ios::binary | std::ios::trunc);
  if (!stream_) {
    // The destructor does not run for an object whose constructor throws, so the temporary file
    // has to be removed here.
    std::remove(temporary_.c_str());
    throw Failure(fmt::format("{}: cannot be written", path_));
  }
}

ReplacingFile::~ReplacingFile() {
  if (committed_) return;
  stream_.close();
  std::remove(temporary_.c_str());
}

void ReplacingFile::commit() {
  // Cleared so that an ENOSPC found below comes from this flush or close. A write that failed
  // earlier still shows in the stream's state, but its errno is gone, hence the vaguer "may be
  // full".
  errno = 0;
  stream_.flush();
  const bool written = static_cast<bool>(stream_);
  stream_.close();
  if (!written || stream_.fail())
    throw Failure(fmt::format("{}: writing it failed ({})", path_,
                              errno == ENOSPC ? "the disk is full" : "the disk may be full"));
  // The stream gives no descriptor, so the file is opened again for fsync. This comes before the
  // placing, so that the final name does not stand for data not yet synced.
  const int fd = ::open(temporary_.c_str(), O_RDONLY);
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!synced) throw Failure(fmt::format("{}: cannot be synced: {}", path_, system_reason()));
  if (replace_) {
    // A link at its name is not replaced, nor written through.
    if (const int error = rt::put_output_in_place(temporary_, path_); error != 0) {
      throw Failure(
          fmt::format("{}: cannot be put in place: {}", path_, rt::output_error_text(error)));
    }
  } else {
    // Never over a file that appeared while this one was written.
    if (::link(temporary_.c_str(), path_.c_str()) != 0) {
      // link fails with EEXIST when the name is taken, where a rename would overwrite it, so the
      // check and the placing are a single step.
      throw Failure(
          errno == EEXIST
              ? fmt::format("{}: a file appeared there meanwhile; --force replaces it", path_)
              : fmt::format("{}: cannot be put in place: {}", path_, system_reason()));
    }
    // The file now has two names; this drops the temporary one and leaves path_.
    std::remove(temporary_.c_str());
  }
  // Set last, so that a throw from any step above leaves the cleanup to the destructor.
  committed_ = true;
}

std::ifstream open_for_reading(const std::string& path) {
  if (path.empty()) throw Failure("no save file named");
  std::error_code error;
  // On Linux a folder can be opened for reading and fails only at the first read, so it is refused
  // beforehand.
  if (std::filesystem::is_directory(path, error))
    throw Failure(fmt::format("{}: is a folder, not a file", path));
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure(fmt::format("{}: cannot be read: {}", path, system_reason()));
  return in;
}

}  // namespace cambio::files
