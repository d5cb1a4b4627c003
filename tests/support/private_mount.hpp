// Disks of a test's own, for a forked child: the child's mount namespace is made private, then a
// small tmpfs (a full disk) or a read-only bind mount (a read-only medium) is put over one folder
// or file, seen by the child and the programs it runs only. Both need root; false when this
// machine cannot (the child then ends with kNoPrivateMount and the test skips).
#ifndef CAMBIO_TESTS_SUPPORT_PRIVATE_MOUNT_HPP_
#define CAMBIO_TESTS_SUPPORT_PRIVATE_MOUNT_HPP_

#include <string>

namespace cambio::testing {

// The exit code of a child that could not make its disk.
inline constexpr int kNoPrivateMount = 77;

// A tmpfs of `size` ("400k", "64m") over the folder.
bool mount_private_tmpfs(const std::string& folder, const std::string& size);

// The folder or file bound over itself, read-only.
bool mount_private_read_only(const std::string& path);

}  // namespace cambio::testing

#endif  // CAMBIO_TESTS_SUPPORT_PRIVATE_MOUNT_HPP_
