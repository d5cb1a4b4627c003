// Small plain files of the reference host that a person reads and edits (HOST\FILELOC.CFG,
// HOST\SETTINGS.CFG): read whole, and written with their defaults when they are missing.
//
// A missing file is written under a temporary name beside it (its name followed by ".B" and the
// process id), synced, and then linked into place, so a reader never sees it half written and
// a file that another process or an administrator puts there meanwhile is kept.
#ifndef CAMBIO_HOST_SYSTEM_PLAIN_FILE_HPP_
#define CAMBIO_HOST_SYSTEM_PLAIN_FILE_HPP_

#include <string>
#include <string_view>

namespace cambio::host {

struct PlainFileText {
  bool ok = false;
  bool missing = false;         // there is no file at the path
  bool not_plain_file = false;  // there is something else: a folder, a device
  std::string text;
  std::string problem;  // why it could not be read, for a person, when not ok
};

// The whole file at a file-system path.
PlainFileText read_plain_file(const std::string& path);

// Puts a file with these bytes at path unless one is there; empty when the file is there
// afterwards, else the reason.
std::string place_new_file(const std::string& path, std::string_view bytes);

}  // namespace cambio::host

#endif  // CAMBIO_HOST_SYSTEM_PLAIN_FILE_HPP_
