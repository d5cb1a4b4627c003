#include "apps/cambio-files/file_build.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "apps/cambio-files/failure.hpp"
#include "apps/cambio-files/host_file_name.hpp"
#include "apps/cambio-files/status_words.hpp"
#include "runtime/host_path.hpp"

namespace cambio::files {
namespace {

namespace fs = std::filesystem;

// The bytes a table entry costs beyond its key and value, roughly: the record id, LMDB's node
// header, and pages that are not full.
constexpr std::size_t kEntryOverhead = 32;

bool root_on_server(const FileBuildOptions& options) {
  const int answer = recmgr_files_on_server();
  if (answer < 0)
    throw Failure(fmt::format("{}: the storage settings of the data root {} cannot be used{}",
                              options.file, rt::data_root(), options.left_undone));
  return answer == 1;
}

// The host path the file is built under: beside its place, in the same folder, so that putting
// it in place stays on one file system.
std::string building_path(const FileBuildOptions& options, bool on_server) {
  if (on_server) return options.file;
  const auto cut = options.file.find_last_of("\\/:");
  const std::string folder =
      cut == std::string::npos ? std::string() : options.file.substr(0, cut + 1);
  const std::string path =
      folder + fmt::format("{}{:06}", options.build_prefix, ::getpid() % 1000000);
  if (path.size() > kPathFieldLength)
    throw Failure(
        fmt::format("{}: its folder's path leaves no room for a file to be built beside it{}",
                    options.file, options.left_undone));
  return path;
}

std::string mapped_path(const std::string& host_path) {
  const rt::MappedPath mapped = rt::map_host_path(host_path);
  return mapped.ok() ? mapped.path : std::string();
}

void sync_folder_of(const std::string& path) {
  const int fd = ::open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

FileBuild::FileBuild(FileBuildOptions options, const FileSpec& spec)
    : options_(std::move(options)),
      on_server_(root_on_server(options_)),
      building_(building_path(options_, on_server_)),
      records_(building_) {
  for (const Key& key : spec.keys) entry_bytes_ += key.length + kEntryOverhead;
  try {
    // The folders missing yet are made by Create (on a server as well, for the host's files
    // beside it), and go again with the file.
    std::error_code error;
    for (fs::path folder = fs::path(mapped_path(building_)).parent_path();
         !folder.empty() && !fs::exists(folder, error); folder = folder.parent_path()) {
      first_new_folder_ = folder.string();
      if (folder == folder.parent_path()) break;
    }
    int status = RECMGR_STATUS_OK;
    if (on_server_) {
      transaction(begin_transaction, "beginning");
      status = create_record_file(building_, spec.image, options_.replace);
    } else {
      // A file left under this name by a build that was cut short is made anew.
      status = create_record_file(building_, spec.image, true);
    }
    if (status != RECMGR_STATUS_OK) fail("creating it: " + describe_status(status));
    created_ = true;
    status = records_.open(RECMGR_MODE_EXCLUSIVE);
    if (status != RECMGR_STATUS_OK) throw Failure(records_.failure(status) + options_.left_undone);
    if (!on_server_) transaction(begin_transaction, "beginning");
  } catch (...) {
    undo();
    throw;
  }
}

FileBuild::~FileBuild() { undo(); }

void FileBuild::undo() {
  if (placed_) return;
  if (in_transaction_) abort_transaction();
  in_transaction_ = false;
  records_.close();
  if (created_) remove_built_file();
  created_ = false;
}

void FileBuild::fail(const std::string& what) const {
  throw Failure(fmt::format("{}: {}{}", options_.file, what, options_.left_undone));
}

void FileBuild::transaction(int (*operation)(), const char* doing) {
  const int answer = operation();
  // A commit that fails leaves nothing of the transaction behind.
  if (answer != RECMGR_STATUS_OK && operation == end_transaction) abort_transaction();
  in_transaction_ = answer == RECMGR_STATUS_OK && operation == begin_transaction;
  if (answer != RECMGR_STATUS_OK)
    fail(fmt::format("{} the transaction: {}", doing, describe_status(answer)));
}

int FileBuild::insert(std::string_view record) {
  const int status = records_.insert(record);
  if (status != RECMGR_STATUS_OK || on_server_) return status;
  batch_ += record.size() + kEntryOverhead + entry_bytes_;
  if (batch_ >= options_.batch_bytes) {
    transaction(end_transaction, "committing");
    transaction(begin_transaction, "beginning");
    batch_ = 0;
  }
  return status;
}

void FileBuild::commit_records() {
  if (!on_server_ && in_transaction_) transaction(end_transaction, "committing");
}

void FileBuild::put_in_place() {
  if (on_server_) {
    transaction(end_transaction, "committing");
    placed_ = true;
    records_.close();
    return;
  }
  commit_records();
  records_.close();
  const std::string built = mapped_path(building_);
  const std::string target = mapped_path(options_.file);
  if (built.empty() || target.empty())
    throw Failure(file_failure(options_.file, RECMGR_STATUS_INVALID_FILE_NAME) +
                  options_.left_undone);
  if (options_.replace) {
    // Held exclusive while it is replaced, so that nobody opens it meanwhile.
    RecordFile there(options_.file);
    const int status = there.open(RECMGR_MODE_EXCLUSIVE);
    if (status == RECMGR_STATUS_OK || status == RECMGR_STATUS_NOT_A_RECORD_FILE) {
      if (::rename(built.c_str(), target.c_str()) != 0)
        fail(fmt::format("it cannot be replaced: {}", std::strerror(errno)));
      placed_ = true;
      // The reader table beside it described the file that was replaced.
      ::unlink((target + "-lock").c_str());
      sync_folder_of(target);
      for (const char* suffix : {"-lock", "-locks"}) ::unlink((built + suffix).c_str());
      return;
    }
    if (status == RECMGR_STATUS_FILE_LOCKED || status == RECMGR_STATUS_INCOMPATIBLE_MODE)
      fail(fmt::format("it is open elsewhere and is not replaced: {}", describe_status(status)));
    if (status != RECMGR_STATUS_FILE_NOT_FOUND)
      fail(fmt::format("it cannot be replaced: {}", describe_status(status)));
  }
  // Never over a file that appeared meanwhile.
  if (::link(built.c_str(), target.c_str()) != 0) {
    const int error = errno;
    fail(error == EEXIST ? std::string("a file appeared there meanwhile") : std::strerror(error));
  }
  placed_ = true;
  sync_folder_of(target);
  for (const char* suffix : {"", "-lock", "-locks"}) ::unlink((built + suffix).c_str());
}

void FileBuild::remove_built_file() const {
  const std::string path = mapped_path(building_);
  if (path.empty()) return;
  std::error_code error;
  if (!on_server_) {
    for (const char* suffix : {"", "-lock", "-locks"}) fs::remove(path + suffix, error);
  }
  if (first_new_folder_.empty()) return;
  for (fs::path folder = fs::path(path).parent_path(); !folder.empty();
       folder = folder.parent_path()) {
    if (!fs::remove(folder, error)) return;  // not empty, or not there
    if (folder == first_new_folder_) return;
  }
}

}  // namespace cambio::files
