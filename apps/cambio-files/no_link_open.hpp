// Paths below an open folder, opened one component at a time without following links (openat
// with O_NOFOLLOW): each folder on the way must be a folder and the file a regular file. A link,
// a FIFO, a socket or a device in their place is refused by its path, without being read and
// without waiting for it: a file is opened with O_NONBLOCK, checked with fstat, and only then
// made to block again. A backup and a data root are read and written this way, so that neither a
// crafted backup nor a link planted in a root leads a reader or a writer anywhere else.
//
// The folder a path starts from is opened as its operator named it: the links in that name are
// the operator's own.
#ifndef CAMBIO_APPS_CAMBIO_FILES_NO_LINK_OPEN_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_NO_LINK_OPEN_HPP_

#include <sys/types.h>

#include <optional>
#include <string>

#include "apps/cambio-files/descriptor.hpp"

namespace cambio::files {

// A path below an open folder: its descriptor (not owned), the path below it ('/'-separated, no
// empty, "." or ".." parts) and the folder's name in messages.
struct PathBelow {
  int folder = -1;
  std::string relative;
  std::string folder_name;

  // The path as messages name it: FOLDER/RELATIVE.
  std::string shown() const;
  // The same folder, another path below it.
  PathBelow with(std::string other) const { return {folder, std::move(other), folder_name}; }
};

// The folder at path, following the links its name holds. Throws Failure naming it when it
// cannot be opened as a folder.
Descriptor open_named_folder(const std::string& path);

// The regular file at path, open for reading; nothing when it, or a folder on its way, is not
// there. Throws Failure naming the part of the path at fault otherwise: a link ("is a link, not a
// plain file: links are not followed"), something that is no folder where one is on the way, or
// anything but a regular file at the end ("is a FIFO, not a plain file").
std::optional<Descriptor> open_file_below(const PathBelow& path);

// The folder at path, made where it or a folder on its way is missing (with mode, less the
// umask); refused as open_file_below refuses when something else is in the way.
Descriptor make_folders_below(const PathBelow& path, mode_t mode);

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_NO_LINK_OPEN_HPP_
