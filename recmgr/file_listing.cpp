// recmgr_list_files: the record files of the current data root, for the tools that look after a
// root as a whole (cambio-files list, copy-root).
//
// On a root of LMDB files, the root's folders are walked without following links, and a file is
// listed when the record manager would open it: a regular file whose header pages are LMDB's
// (page_check.hpp) and whose environment opens as a record file's. A file whose environment
// opens with another status than "not a record file" (a damaged one, one this process may not
// read, and so also a file of some other program's that uses LMDB in another layout, which the
// page check cannot tell from a damaged one) is listed as well, so that a tool reports it rather
// than passing over it. A reader table LMDB makes beside a file that is not a record file goes
// again. The side files of a record file (NAME-lock, NAME-locks) and the build folders of a
// Create that was cut short (.recmgr-build-*) are not looked into, and neither is a file whose
// path below the root no host path names (lower-case letters, a ':' in a name): RECMGR could
// not open it.
//
// On a PostgreSQL root, the catalogue's paths are the list.
//
// A path is handed back in host form, the drive (a first folder of one letter) with its colon
// and the folders separated by backslashes: C/DATA/ZUVOA02.DAT is C:\DATA\ZUVOA02.DAT, and
// HOST/FILELOC.DAT, below no drive, is HOST\FILELOC.DAT. The list is sorted by the bytes of
// those paths.
#include "recmgr/postgresql/file_listing.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cambio/recmgr.h"
#include "recmgr/entry_lock.hpp"
#include "recmgr/lmdb/environment.hpp"
#include "recmgr/lmdb/fault_guard.hpp"
#include "recmgr/lmdb/fork_check.hpp"
#include "recmgr/lmdb/page_check.hpp"
#include "recmgr/lmdb/root_store.hpp"
#include "recmgr/status.hpp"
#include "recmgr/storage_choice.hpp"
#include "runtime/host_path.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::recmgr {
namespace {

namespace fs = std::filesystem;

// Every record file holds at least its two header pages of 4 KiB or more.
constexpr off_t kLeastRecordFileSize = 2 * 4096;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string host_form(std::string_view below_root) {
  std::vector<std::string_view> parts;
  while (!below_root.empty()) {
    const std::size_t end = std::min(below_root.find('/'), below_root.size());
    if (end > 0) parts.push_back(below_root.substr(0, end));
    below_root.remove_prefix(std::min(end + 1, below_root.size()));
  }
  std::string host;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    host += parts[i];
    if (i + 1 == parts.size()) break;
    host +=
        i == 0 && parts.size() > 1 && parts[0].size() == 1 && is_letter(parts[0][0]) ? ":\\" : "\\";
  }
  return host;
}

bool is_side_file(const std::string& name) {
  return name.ends_with("-lock") || name.ends_with("-locks");
}

bool is_build_folder(const std::string& name) { return name.starts_with(".recmgr-build-"); }

bool has_lmdb_headers(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  const bool sound = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                     info.st_size >= kLeastRecordFileSize && headers_sound(fd);
  ::close(fd);
  return sound;
}

// The status the record manager's Open would meet on the environment of the file at a path.
Status open_environment(const void* argument) {
  Status status = Status::ok;
  Environment::open(*static_cast<const std::string*>(argument), &status);
  return status;
}

Status list_store_files(const void* argument) {
  return root_store_file_paths(static_cast<std::vector<std::string>*>(const_cast<void*>(argument)));
}

bool opens_as_record_file(const std::string& path) {
  // LMDB makes the reader table beside a file it opens; one made for a file of LMDB's that is
  // not a record file goes again.
  const std::string reader_table = path + "-lock";
  struct stat info {};
  const bool had_reader_table = ::lstat(reader_table.c_str(), &info) == 0;
  const Status status = run_guarded(open_environment, &path);
  if (status == Status::not_a_record_file && !had_reader_table) ::unlink(reader_table.c_str());
  return status != Status::not_a_record_file && status != Status::file_not_found &&
         status != Status::invalid_file_name;
}

Status list_lmdb_files(std::vector<std::string>* host_paths) {
  const std::string root = rt::data_root();
  struct stat info {};
  if (::stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return Status::file_not_found;
  std::error_code error;
  fs::path last = root;  // the last entry looked at, for a message
  fs::recursive_directory_iterator walk(root, fs::directory_options::none, error);
  for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    const fs::directory_entry& entry = *walk;
    last = entry.path();
    const std::string name = entry.path().filename().string();
    const fs::file_status status = entry.symlink_status(error);
    if (error == std::errc::no_such_file_or_directory) {
      error.clear();  // removed meanwhile
      continue;
    }
    if (error) break;
    if (fs::is_directory(status)) {
      if (is_build_folder(name)) walk.disable_recursion_pending();
      continue;
    }
    if (!fs::is_regular_file(status) || is_side_file(name)) continue;
    const std::string below_root = entry.path().lexically_relative(root).generic_string();
    const std::string host_path = host_form(below_root);
    const rt::MappedPath mapped = rt::map_host_path(host_path);
    if (!mapped.ok() || mapped.path != root + "/" + below_root) continue;
    const std::string path = entry.path().string();
    if (has_lmdb_headers(path) && opens_as_record_file(path)) host_paths->push_back(host_path);
  }
  if (error) {
    std::fprintf(stderr, "RECMGR: listing the record files below %s: at %s: %s\n",
                 rt::terminal_text(root).c_str(), rt::terminal_text(last.string()).c_str(),
                 error.message().c_str());
    return Status::io_error;
  }
  return Status::ok;
}

Status list_files(std::vector<std::string>* host_paths) {
  std::lock_guard<std::mutex> guard(entry_lock());
  leave_the_parents_state_behind();
  const StorageChoice& choice = storage_choice();
  switch (choice.backend) {
    case StorageChoice::Backend::unusable:
      std::fprintf(stderr, "RECMGR: %s\n", rt::terminal_text(choice.problem).c_str());
      return Status::io_error;
    case StorageChoice::Backend::postgresql: {
      std::vector<std::string> paths;
      const Status status = postgresql::list_file_paths(choice, &paths);
      for (const std::string& path : paths) host_paths->push_back(host_form(path));
      return status;
    }
    case StorageChoice::Backend::lmdb:
      break;
  }
  if (choice.one_store) {
    // The store's files, and those kept on disk beside it.
    std::vector<std::string> paths;
    const Status status = run_guarded(list_store_files, &paths);
    if (status != Status::ok) return status;
    for (const std::string& path : paths) host_paths->push_back(host_form(path));
  }
  const Status status = list_lmdb_files(host_paths);
  std::sort(host_paths->begin(), host_paths->end());
  host_paths->erase(std::unique(host_paths->begin(), host_paths->end()), host_paths->end());
  return status;
}

}  // namespace
}  // namespace cambio::recmgr

extern "C" CAMBIO_RECMGR_API int recmgr_list_files(void (*each)(const char* host_path,
                                                                void* context),
                                                   void* context) {
  using namespace cambio::recmgr;
  if (each == nullptr) return code(Status::invalid_operation);
  std::vector<std::string> host_paths;
  Status status = Status::ok;
  try {
    status = list_files(&host_paths);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "RECMGR: listing the record files: %s\n",
                 cambio::rt::terminal_text(error.what()).c_str());
    status = Status::io_error;
  }
  if (status != Status::ok) return code(status);
  std::sort(host_paths.begin(), host_paths.end());
  // Called without the record manager's lock: the caller may open each file.
  for (const std::string& host_path : host_paths) each(host_path.c_str(), context);
  return code(Status::ok);
}
