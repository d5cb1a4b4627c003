// One record file copied from the current data root to the same host path below another root,
// whichever way each root keeps its files (on disk, on a server), through RECMGR alone.
//
// The copy is made from the original's file specification (its Stat image) and gets its records
// in insertion order, so that duplicates of every key keep their order; it is built so that it
// is seen whole or not at all (file_build.hpp). Before it is put in place it is checked against
// the original: the same file specification, as many records as were read and as Stat counts,
// and the same records on key 0 (record_digest.hpp). A file already at the destination is
// refused unless replace is set. Any failure is thrown as a Failure that names the file and the
// cause and ends "; nothing copied": the destination then is as it was.
#ifndef CAMBIO_APPS_CAMBIO_FILES_FILE_COPY_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_FILE_COPY_HPP_

#include <cstddef>
#include <cstdint>
#include <string>

namespace cambio::files {

struct FileCopyOptions {
  std::string file;     // host path, the same in both roots
  std::string to_root;  // the destination's data root
  bool replace = false;
  std::size_t batch_bytes = std::size_t{16} << 20;  // see FileBuildOptions
};

// Refuses (a Failure) a destination root that is no folder, or is the current root itself.
void check_destination_root(const std::string& to_root);

// Copies the file and answers its number of records.
std::uint64_t copy_record_file(const FileCopyOptions& options);

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_FILE_COPY_HPP_
