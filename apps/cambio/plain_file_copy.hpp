// The plain files of a data root (configuration, logs, spool) copied as files, into a backup
// folder and back into a root, with what is needed to check a copy: its size and CRC-32.
//
// A copy is written under a temporary name beside its place (NAME.partial-XXXXXX, readable by
// its owner only), synced, and linked into place, never over a file that is there: it is seen
// whole or not at all. Links are never followed: a source that is a link is refused.
#ifndef CAMBIO_APPS_CAMBIO_PLAIN_FILE_COPY_HPP_
#define CAMBIO_APPS_CAMBIO_PLAIN_FILE_COPY_HPP_

#include <cstdint>
#include <optional>
#include <string>

namespace cambio::app {

struct FileDigest {
  std::uint64_t bytes = 0;
  std::uint32_t crc = 0;
  std::uint32_t mode = 0;  // the permission bits of the file read
};

// Copies the file at source to destination, making the folders it needs, and gives the mode
// when asked (else the copy stays readable by its owner only). Answers what was copied, or
// nothing when the source is not there (removed meanwhile). Throws files::Failure naming the
// file and the cause otherwise.
std::optional<FileDigest> copy_plain_file(const std::string& source, const std::string& destination,
                                          std::optional<std::uint32_t> mode);

// Reads the whole file: throws files::Failure when it cannot.
FileDigest digest_of_file(const std::string& path);

// Syncs a folder and every folder below it, so that the names of files put there survive a
// crash of the machine.
void sync_folders(const std::string& folder);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_PLAIN_FILE_COPY_HPP_
