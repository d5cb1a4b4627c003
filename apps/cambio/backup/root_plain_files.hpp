// The plain files of a data root: everything below it that is a regular file but the record
// files the record manager lists there (with their side files NAME-lock and NAME-locks), the
// build folders of a Create cut short (.recmgr-build-*), the spool's documents not yet whole
// (HOST\SPOOL\PARTIAL\, spool_partial.hpp), the root's storage settings
// (recmgr.toml) and the mark of a restore under way (RESTORE-UNFINISHED). Links are not
// followed, and neither they nor other special files are plain files: they are named apart, so
// that a backup can say what it passed over.
#ifndef CAMBIO_APPS_CAMBIO_BACKUP_ROOT_PLAIN_FILES_HPP_
#define CAMBIO_APPS_CAMBIO_BACKUP_ROOT_PLAIN_FILES_HPP_

#include <string>
#include <vector>

namespace cambio::app {

struct RootPlainFiles {
  std::vector<std::string> files;        // paths below the root, '/'-separated, sorted
  std::vector<std::string> passed_over;  // links and special files, the same way
};

// The data root as a folder's path, without the separators it may end with.
std::string root_folder();

// The path below the current data root of the file a record file's host path names,
// '/'-separated; empty when the host path maps to no file below the root.
std::string record_file_place(const std::string& host_path);

// The plain files of the current data root; record_files: its record files by host path.
// Throws files::Failure when the root cannot be walked.
RootPlainFiles plain_files_of_root(const std::vector<std::string>& record_files);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_BACKUP_ROOT_PLAIN_FILES_HPP_
