// A record file made from a file specification and filled with records so that it is seen at
// its host path whole or not at all.
//
// Where the root keeps its files below it, the file is built beside its place, under a name of
// its own in the same folder (the prefix and the process's number, "~COPY012345"), opened
// exclusive, its records committed in transactions of about batch_bytes each (a record manager's
// transaction cannot grow its file); put in place, it is linked where no file is, never over one
// that appeared meanwhile, or, with replace, renamed over the file there once an exclusive Open
// shows that nobody has that one open. Where the root keeps its files on a server, the file is
// made (replacing the one there, with replace) and filled in one transaction of this process,
// which other processes see whole when it commits.
//
// Until put in place the file can be read through records(), so that a copy is checked before
// anyone sees it. Whatever does not reach put_in_place is undone: the transaction is aborted, a
// file built beside its place is removed, and so are the folders made for it.
//
// Every failure is thrown as a Failure that names the file, ending with the caller's words for
// what was left undone ("; nothing copied").
#ifndef CAMBIO_APPS_CAMBIO_FILES_FILE_BUILD_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_FILE_BUILD_HPP_

#include <cstddef>
#include <string>
#include <string_view>

#include "apps/cambio-files/file_specification.hpp"
#include "apps/cambio-files/record_file.hpp"

namespace cambio::files {

struct FileBuildOptions {
  std::string file;          // host path of the file to make
  bool replace = false;      // a file already there is replaced; otherwise it is refused
  std::string build_prefix;  // "~COPY": the start of the name it is built under beside its place
  std::string left_undone;   // "; nothing copied", ending each message
  std::size_t batch_bytes = std::size_t{16} << 20;
};

class FileBuild {
 public:
  // Makes the new, empty file from spec.
  FileBuild(FileBuildOptions options, const FileSpec& spec);
  ~FileBuild();
  FileBuild(const FileBuild&) = delete;
  FileBuild& operator=(const FileBuild&) = delete;

  // Inserts a record: the record manager's status, for the caller to name the record by. A
  // batch that is due is committed, and a failed commit thrown.
  int insert(std::string_view record);
  // Commits the records inserted so far where batches are committed; on a server they stay in
  // the transaction until the file is put in place.
  void commit_records();
  // The file being built, opened exclusive: its Stat and its records as inserted.
  RecordFile& records() { return records_; }
  // Puts the file in place: from now on it is the file at its host path.
  void put_in_place();

 private:
  void transaction(int (*operation)(), const char* doing);
  [[noreturn]] void fail(const std::string& what) const;
  // Aborts the transaction, closes the file and removes what was made for it.
  void undo();
  void remove_built_file() const;

  FileBuildOptions options_;
  bool on_server_ = false;
  std::string building_;  // the host path it is built under
  RecordFile records_;
  std::string first_new_folder_;  // the outermost folder made for the built file
  bool created_ = false;
  bool in_transaction_ = false;
  bool placed_ = false;
  std::size_t entry_bytes_ = 0;  // what a record costs the file beyond its bytes
  std::size_t batch_ = 0;
};

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_FILE_BUILD_HPP_
