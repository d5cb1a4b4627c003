// A host file made whole from its records and put in place at once, so that no process ever
// sees it half filled. Its place is the layout's host path: the file-location table is not asked.
//
// The file is built under a temporary name beside its place (its host path followed by ".B" and
// the process id): created with the layout, filled in one transaction of this process, which
// syncs it once, and closed. It is then put in place:
//   - replace false: only when no file is there; a file that another process put there
//     meanwhile is kept, and the answer is 0 all the same;
//   - replace true: the file there is swapped out while this process holds it exclusive, so no
//     handle reads it during the swap; a file that some handle (this process's included) has
//     open is not replaced, and the answer is 88. A file that is no record file is replaced.
// The temporary file and its companions (NAME-lock, NAME-locks) are removed afterwards, whatever
// happened. Answers the record-manager status, 0 when the file is in place; problem then holds
// a sentence for a person when it is not 0. A transaction of this process that is already open
// answers 37: the records would join it.
#ifndef CAMBIO_HOST_FILES_FILE_REBUILD_HPP_
#define CAMBIO_HOST_FILES_FILE_REBUILD_HPP_

#include <span>
#include <string>

#include "host/files/host_file_layout.hpp"

namespace cambio::host {

int rebuild_host_file(void* common, const HostFileLayout& layout,
                      std::span<const std::string> records, bool replace, std::string& problem);

}  // namespace cambio::host

#endif  // CAMBIO_HOST_FILES_FILE_REBUILD_HPP_
