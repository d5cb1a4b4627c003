// Which record layout a record file holds, chosen by the file's host path: the paths the module
// and the reference host give their files when the file-location table has no other entry for
// them (host/locations/default_locations.hpp), each with the layout of the routine that keeps
// the file, and the lines files of the print queue, named after their job in the queue's folder.
// A file that is none of these has no known layout: the tool never guesses one from its length.
#ifndef CAMBIO_APPS_CAMBIO_FILES_FILE_LAYOUTS_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_FILE_LAYOUTS_HPP_

#include <string>
#include <string_view>
#include <vector>

#include "apps/cambio-files/record_layout.hpp"

namespace cambio::files {

struct KnownFile {
  std::string host_path;  // "C:\CAMBIO\DATA\ZUVOA02.DAT"; a pattern for the queue's lines files
  std::string_view routine;
  const RecordLayout* layout;
};

// Every file whose layout is known, in the order of the default file-location table.
const std::vector<KnownFile>& known_files();

// The layout of the records of the file at host_path, or nullptr. Paths that name the same file
// below the data root match ("c:/cambio/data/zuvoa02.dat" is C:\CAMBIO\DATA\ZUVOA02.DAT).
const RecordLayout* layout_of_file(std::string_view host_path);

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_FILE_LAYOUTS_HPP_
