/*
 * Keeps a mark file in a data root from the moment a restore begins until it has finished, so that
 * an interrupted restore can be recognised later. The mark is written and synced at the start and
 * unlinked at the end. In between, the two message functions return a text naming the root and the
 * mark, or an empty string when there is no mark.
 */
#include "apps/cambio/unfinished_restore.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "apps/cambio-files/failure.hpp"

namespace cambio::app {
namespace {

namespace fs = std::filesystem;

std::string mark_path(const std::string& root) {
  return (fs::path(root) / kUnfinishedRestoreName).string();
}

bool sync_path(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  // The close comes first in the condition so that the descriptor is released even when the sync
  // failed.
  return ::close(fd) == 0 && synced;
}

std::string reason(int error) {
  return error == ENOSPC ? "the disk is full" : std::strerror(error);
}

bool holds_mark(const std::string& root) {
  std::error_code error;
  // symlink_status does not follow links, so even a dangling link of that name counts as a mark.
  return fs::exists(fs::symlink_status(mark_path(root), error));
}

}  // namespace

void mark_restore_begun(const std::string& root, const std::string& backup) {
  const std::string path = mark_path(root);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "A restore from " << backup
        << " into this root has not finished: run `cambio restore` again (with --force).\n";
    // Closing flushes the buffered text, so a write that fails only then, as on a full disk, still
    // shows in the test below.
    out.close();
    if (!out) {
      // Saved before std::remove, which may overwrite errno.
      const int error = errno;
      std::remove(path.c_str());
      throw files::Failure(fmt::format("{}: cannot be written: {}", path, reason(error)));
    }
  }
  // The file's sync covers its contents and the folder's sync its name; the mark needs both to
  // survive a crash.
  if (!sync_path(path, O_RDONLY) || !sync_path(root, O_RDONLY | O_DIRECTORY))
    throw files::Failure(fmt::format("{}: cannot be synced: {}", path, reason(errno)));
}

void mark_restore_finished(const std::string& root) {
  const std::string path = mark_path(root);
  // A mark that is already gone counts as success, so the call can be repeated.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    throw files::Failure(fmt::format("{}: cannot be removed: {}", path, reason(errno)));
  sync_path(root, O_RDONLY | O_DIRECTORY);
}

std::string refuse_unfinished_restore(const std::string& root) {
  if (!holds_mark(root)) return {};
  return fmt::format(
      "the data root {} is incomplete: a restore into it did not finish ({} is there); it is "
      "not used until `cambio --root {} restore DIR --force` has finished",
      root, kUnfinishedRestoreName, root);
}

std::string warn_unfinished_restore(const std::string& root) {
  if (!holds_mark(root)) return {};
  return fmt::format(
      "the data root {} is incomplete: a restore into it did not finish ({} is there); what is "
      "read there may not be whole until `cambio --root {} restore DIR --force` has finished",
      root, kUnfinishedRestoreName, root);
}

}  // namespace cambio::app
