// The spool's documents while they are written: each is a file of its own in
// HOST\SPOOL\PARTIAL\, named after the document it becomes (NAME.partial-XXXXXX), and only
// once it is whole does it take its name in HOST\SPOOL\. A listing of the spool, a reprint or an
// operator never sees a document half written under its name, whatever stops its writer.
//
// The process that writes a partial file holds a lock on it (flock) from the moment it is made
// until it is put in place or removed; the lock goes with the process. So a partial file that
// nobody holds was left by a process that ended before its document did, and
// remove_abandoned_partial_files() takes it away. It is called under the spool's sequence lock,
// a lock of the partial folder itself (spool_sequence.hpp), under which every partial file is
// made and locked: a file is never seen there between its making and its locking.
#ifndef CAMBIO_HOST_PRINTING_SPOOL_PARTIAL_HPP_
#define CAMBIO_HOST_PRINTING_SPOOL_PARTIAL_HPP_

#include <string>
#include <string_view>

namespace cambio::host::spool {

inline constexpr std::string_view kPartialFolder = "HOST\\SPOOL\\PARTIAL\\";
inline constexpr std::string_view kPartialMark = ".partial-";

// Why a file of the spool could not be made or written, in words: "the disk is full" for
// ENOSPC (and for a write that took nothing without saying why), else the system's words.
std::string file_error_text(int error);

// Writes every byte to fd, again after an interruption; false with errno set when it cannot.
bool write_whole(int fd, std::string_view bytes);

struct PartialFile {
  int fd = -1;       // open for writing, locked; -1 when it could not be made
  std::string path;  // below the data root
};

// The partial folder as a path below the data root, made when missing; empty with problem set
// when it cannot be.
std::string partial_folder(std::string& problem);

// A new partial file for the document named final_name, in the folder partial_folder() gave.
PartialFile make_partial_file(const std::string& folder, std::string_view final_name,
                              std::string& problem);

// Removes the partial files in the folder that no process holds; answers how many.
int remove_abandoned_partial_files(const std::string& folder);

}  // namespace cambio::host::spool

#endif  // CAMBIO_HOST_PRINTING_SPOOL_PARTIAL_HPP_
