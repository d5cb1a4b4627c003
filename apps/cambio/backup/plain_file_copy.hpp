// The plain files of a data root (configuration, logs, spool) copied as files, into a backup
// folder and back into a root, with what is needed to check a copy: its size and CRC-32.
//
// A copy is written under a temporary name beside its place (NAME.partial-XXXXXX, readable by
// its owner only), synced, and linked into place, never over anything that is there: it is seen
// whole or not at all. Links are never followed: below the folders a copy goes from and to, every
// part of a path is opened without following one (apps/cambio-files/no_link_open.hpp), a source
// that is no regular file is refused unread, and a link planted where a copy goes is never
// written through.
#ifndef CAMBIO_APPS_CAMBIO_BACKUP_PLAIN_FILE_COPY_HPP_
#define CAMBIO_APPS_CAMBIO_BACKUP_PLAIN_FILE_COPY_HPP_

#include <cstdint>
#include <optional>
#include <string>

#include "apps/cambio-files/cambio_files.hpp"

namespace cambio::app {

struct FileDigest {
  std::uint64_t bytes = 0;
  std::uint32_t crc = 0;
  std::uint32_t mode = 0;  // the permission bits of the file read
};

// Copies the file at source to destination, making the folders it needs (with the root's
// folder mode, rt::root_modes(), less the umask), and gives the copy mode when asked (else it stays
// readable by its owner only). Answers what was copied, or nothing when the source is not there
// (removed meanwhile). Throws files::Failure naming the file and the cause otherwise; a source that
// is not a regular file, or lies past a link, is refused without being read.
std::optional<FileDigest> copy_plain_file(const files::PathBelow& source,
                                          const files::PathBelow& destination,
                                          std::optional<std::uint32_t> mode);
// The same with the paths as named, the folders they lie in opened as named: only their last
// parts are opened without following links.
std::optional<FileDigest> copy_plain_file(const std::string& source, const std::string& destination,
                                          std::optional<std::uint32_t> mode);

// Reads the whole file: throws files::Failure when it cannot, or when it is no regular file.
FileDigest digest_of_file(const files::PathBelow& path);
FileDigest digest_of_file(const std::string& path);

// Syncs a folder and every folder below it, so that the names of files put there survive a
// crash of the machine.
void sync_folders(const std::string& folder);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_BACKUP_PLAIN_FILE_COPY_HPP_
