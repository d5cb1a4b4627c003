/*
 * Gives a forked child its own mounts and carries its findings back to the parent through a file.
 * The mount functions change the calling process's namespace for good, so they belong in a child,
 * as on_private_tmpfs arranges.
 */
#include "tests/support/private_mount.hpp"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace cambio::testing {
namespace {

bool private_namespace() {
  // A new namespace can still share mount events with the old one; making "/" private recursively,
  // before mounting anything, stops them spreading back.
  return ::unshare(CLONE_NEWNS) == 0 &&
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

}  // namespace

bool mount_private_tmpfs(const std::string& folder, const std::string& size) {
  const std::string options = "size=" + size;
  return private_namespace() && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

bool mount_private_read_only(const std::string& path) {
  // The bind comes first because the read-only remount needs a mount point at path.
  return private_namespace() &&
         ::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

std::string on_private_tmpfs(const std::filesystem::path& disk, const std::string& size,
                             const std::function<std::string()>& check) {
  std::filesystem::create_directories(disk);
  const std::filesystem::path said = disk.parent_path() / (disk.filename().string() + ".said");
  const pid_t child = ::fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    if (!mount_private_tmpfs(disk.string(), size)) ::_exit(kNoPrivateMount);
    // The temporary stream closes at the end of this statement, which writes the text out before
    // _exit skips destructors. The file lies beside disk, since the parent cannot see inside the
    // child's tmpfs.
    std::ofstream(said) << check();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNoPrivateMount) {
    return std::string(kNoDiskOfItsOwn);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child did not end";
  std::ifstream in(said, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void fill_disk(const std::filesystem::path& folder, std::size_t room) {
  const std::filesystem::path filler = folder / "FILLER";
  {
    std::ofstream out(filler, std::ios::binary);
    const std::string block(4096, 'x');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  const std::uintmax_t size = std::filesystem::file_size(filler);
  // Shrinking the file frees the room: 409600 bytes written with room 10000 leaves 399600.
  std::filesystem::resize_file(filler, size > room ? size - room : 0);
}

}  // namespace cambio::testing
