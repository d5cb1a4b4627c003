// Host paths and the data root.
//
// The host names files with DOS-style paths ("X:\DIR\FILE.DAT", space-padded). Every such path
// lives below the data root: X:\DIR\FILE.DAT is <root>/X/DIR/FILE.DAT and a path without a
// drive is relative to the root itself. Trailing spaces are padding. The host's file names are
// case-insensitive, so the path below the root is kept in upper case: "c:\Data\f.dat" and
// "C:\DATA\F.DAT" are one file. '\' and '/' both separate folders; empty and "." components
// are dropped.
//
// Refused, so that nothing is ever read or created outside the root: a ".." component, a path
// that starts with a separator and names no drive (an absolute host path), a drive that is not
// one letter or a second ':', a NUL byte or another control character, an empty path, and a
// path longer than kMaxHostPathLength. The checks are on the text of the path: a link that an
// administrator places below the root is followed. The one way out of the root is a folder the
// process lends itself (lend_host_folder below), and only for the paths in that folder.
#ifndef CAMBIO_RUNTIME_HOST_PATH_HPP_
#define CAMBIO_RUNTIME_HOST_PATH_HPP_

#include <cstddef>
#include <string>
#include <string_view>

#include "cambio/runtime.h"

namespace cambio::rt {

inline constexpr std::size_t kMaxHostPathLength = 1024;

enum class PathError {
  kNone,
  kEmpty,
  kTooLong,
  kControlCharacter,  // NUL or another byte below 0x20, or 0x7F
  kAbsolute,          // starts with a separator and names no drive
  kParent,            // a ".." component
  kBadDrive,          // a drive that is not one letter, or ':' after the drive
};

CAMBIO_RT_API std::string_view describe(PathError error);

struct MappedPath {
  PathError error = PathError::kNone;
  std::string path;   // set when error is kNone
  bool lent = false;  // the path lies in a folder lent to this process (below), not in the root
  bool ok() const { return error == PathError::kNone; }
};

// The data root as set (rt_set_root), else CAMBIO_ROOT, else "./cambio-data". Every use of the
// root asks for it here first, so a clock given by CAMBIO_CLOCK is checked against it before
// anything below it is read or written (runtime/clock.hpp).
CAMBIO_RT_API std::string data_root();
// The same without that check, for the clock's own.
std::string configured_data_root();
void set_data_root(const char* directory);

CAMBIO_RT_API MappedPath map_host_path(std::string_view host_path);

// A host folder lent to a folder of this process's own, outside the data root: a run that may
// not write its root (an auditor's report) keeps there what it must write, and takes the folder
// back when it is done. Host paths in the lent folder map below `directory` (an absolute
// file-system path) instead of below the root, with the same checks; the folder's own host
// path maps to `directory`. host_folder is a host path ("READ-1A2B3C", "Z:"), folded as every
// host path is, and not the root itself; lending it again replaces the earlier lending. false,
// and nothing lent, for a host folder or directory that is none.
CAMBIO_RT_API bool lend_host_folder(std::string_view host_folder, const std::string& directory);
CAMBIO_RT_API void take_back_host_folder(std::string_view host_folder);

// A host path held in a field that ends at its first space or NUL byte, read no further than
// max_length bytes.
CAMBIO_RT_API std::string_view host_path_in_field(const char* field, std::size_t max_length);

}  // namespace cambio::rt

#endif  // CAMBIO_RUNTIME_HOST_PATH_HPP_
