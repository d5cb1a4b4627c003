#include "tests/support/private_mount.hpp"

#include <sched.h>
#include <sys/mount.h>

namespace cambio::testing {
namespace {

bool private_namespace() {
  return ::unshare(CLONE_NEWNS) == 0 &&
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

}  // namespace

bool mount_private_tmpfs(const std::string& folder, const std::string& size) {
  const std::string options = "size=" + size;
  return private_namespace() && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

bool mount_private_read_only(const std::string& path) {
  return private_namespace() &&
         ::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

}  // namespace cambio::testing
