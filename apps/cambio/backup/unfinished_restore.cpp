/*
 * Sets, removes and looks for the mark file that tells a whole data root from one left halfway.
 * mark_restore_begun has to come before the first change to the root and mark_restore_finished
 * after the last check, so that a stop anywhere between leaves the mark standing. The two asking
 * functions go by the mark's name alone, not its text, and differ only in the words they return.
 */
#include "apps/cambio/backup/unfinished_restore.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "apps/cambio-files/cambio_files.hpp"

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
  // close stands first in the condition so that the descriptor is given back even when fsync
  // failed.
  return ::close(fd) == 0 && synced;
}

std::string reason(int error) {
  return error == ENOSPC ? "the disk is full" : std::strerror(error);
}

bool holds_mark(const std::string& root) {
  std::error_code error;
  // The name's own status is asked, so a link there counts as the mark even when its target is
  // gone.
  return fs::exists(fs::symlink_status(mark_path(root), error));
}

}  // namespace

// Written beside its place and renamed over it: a mark left by a restore before, or a link
// planted at its name, is replaced, never written through.
void mark_restore_begun(const std::string& root, const std::string& backup) {
  const std::string path = mark_path(root);
  // Declared before mark, so it outlives the object that works with its descriptor.
  const files::Descriptor folder = files::open_named_folder(root);
  files::NewFileBelow mark(folder.get(), std::string(kUnfinishedRestoreName), path);
  const std::string text = fmt::format(
      "A restore from {} into this root has not finished: run `cambio restore` again (with "
      "--force).\n",
      backup);
  std::string_view rest = text;
  while (!rest.empty()) {
    // write may take only part of the text: the rest is offered again until none is left, and a
    // call broken off by a signal is repeated.
    const ssize_t n = ::write(mark.get(), rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw files::Failure(fmt::format("{}: cannot be written: {}", path, reason(errno)));
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  mark.put_in_place(true);
}

void mark_restore_finished(const std::string& root) {
  const std::string path = mark_path(root);
  // A mark already gone counts as removed.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    throw files::Failure(fmt::format("{}: cannot be removed: {}", path, reason(errno)));
  // The removal is a change to the folder, so the folder is what gets synced.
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
