// Record-file names: the 44-character host path of Open and Create, resolved below the data
// root, a path without a drive taken relative to the current directory set by Set Directory.
#ifndef CAMBIO_RECMGR_FILE_NAMES_HPP_
#define CAMBIO_RECMGR_FILE_NAMES_HPP_

#include <cstddef>
#include <string>

#include "recmgr/status.hpp"

namespace cambio::recmgr {

inline constexpr std::size_t kPathFieldLength = 44;

struct ResolvedName {
  Status status = Status::ok;  // or 11 for a refused name
  std::string path;            // file-system path below the root, or in a lent folder
  bool lent = false;           // in a folder the run-time lends this process (host_path.hpp)
};

ResolvedName resolve_file_name(const char* field);

// Set Directory: the folder must exist below the root. Get Directory: the current directory,
// space-padded, into a 44-character field.
Status set_directory(const char* field);
void get_directory(char* field);
void clear_directory();

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_FILE_NAMES_HPP_
