// Disks of a test's own, for a forked child: the child's mount namespace is made private, then a
// small tmpfs (a full disk) or a read-only bind mount (a read-only medium) is put over one folder
// or file, seen by the child and the programs it runs only. Both need root; false when this
// machine cannot (the child then ends with kNoPrivateMount and the test skips).
#ifndef CAMBIO_TESTS_SUPPORT_PRIVATE_MOUNT_HPP_
#define CAMBIO_TESTS_SUPPORT_PRIVATE_MOUNT_HPP_

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace cambio::testing {

// The exit code of a child that could not make its disk.
inline constexpr int kNoPrivateMount = 77;

// A tmpfs of `size` ("400k", "64m") over the folder.
bool mount_private_tmpfs(const std::string& folder, const std::string& size);

// The folder or file bound over itself, read-only.
bool mount_private_read_only(const std::string& path);

// What a check that ran on a disk of its own found.
inline constexpr std::string_view kNoDiskOfItsOwn = "no disk of its own";

// Runs check in a forked child with a tmpfs of `size` over disk (made when missing): the child
// and the programs it runs see the small disk, nobody else does. Answers what check answered
// (empty when it found nothing wrong), kNoDiskOfItsOwn when this machine cannot mount one, or
// what went wrong with the child. The child ends with _exit: check must not rely on
// destructors of the test's process.
std::string on_private_tmpfs(const std::filesystem::path& disk, const std::string& size,
                             const std::function<std::string()>& check);

// Fills the disk that holds folder, with a file FILLER there, but for about room bytes.
void fill_disk(const std::filesystem::path& folder, std::size_t room);

}  // namespace cambio::testing

#endif  // CAMBIO_TESTS_SUPPORT_PRIVATE_MOUNT_HPP_
