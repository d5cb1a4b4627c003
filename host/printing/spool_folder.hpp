// The spool read back, for an operator: the documents in HOST\SPOOL\ and the lines of one.
//
// The spool's files are the .TXT files of the folder; anything else there (the sequence file)
// is not one. A spool file is named by its plain file name, in any case, or by its host path
// HOST\SPOOL\NAME; a name with a folder in it, "." or ".." names none, so nothing outside the
// spool folder is read.
#ifndef CAMBIO_HOST_PRINTING_SPOOL_FOLDER_HPP_
#define CAMBIO_HOST_PRINTING_SPOOL_FOLDER_HPP_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cambio/runtime.h"

namespace cambio::host::spool {

struct SpoolFile {
  std::string name;           // the plain file name
  std::size_t lines = 0;      // text lines in it
  std::string document_code;  // from its name; "?" for a name the spool did not make
};

struct SpoolListing {
  bool ok = false;
  std::string problem;           // why the folder cannot be read, for a person, when not ok
  std::vector<SpoolFile> files;  // in name order; none when there is no folder yet
};

CAMBIO_RT_API SpoolListing list_spool_files();

struct SpoolText {
  bool ok = false;
  std::string problem;  // when not ok: no such file, a name that is none, a file unreadable
  std::string host_path;
  std::vector<std::string> lines;  // the bytes of each line as they are, without the line feed
};

CAMBIO_RT_API SpoolText read_spool_file(std::string_view name);

}  // namespace cambio::host::spool

#endif  // CAMBIO_HOST_PRINTING_SPOOL_FOLDER_HPP_
