/*
 * Builds a record file under a temporary name and links or renames it into place or, where the
 * files are on a server, creates and fills it there inside one transaction. rebuild_host_file()
 * picks the way. Both ways call begin_transaction() and then insert_all_and_commit(), in that
 * order, because the second ends the transaction that the first began. A failed step stops the
 * ones after it, apart from the removal of the temporary file.
 */
#include "host/files/file_rebuild.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "cambio/recmgr.h"
#include "host/files/keyed_file.hpp"
#include "host/files/record_manager_call.hpp"
#include "host/system/record_manager_names.hpp"
#include "runtime/host_path.hpp"

namespace cambio::host {
namespace {

constexpr std::size_t kPathLength = 44;

std::string status_text(int status) {
  const std::string_view name = status_name(status);
  return name.empty() ? fmt::format("status {}", status)
                      : fmt::format("status {} ({})", status, name);
}

void remove_record_file(const std::string& path) {
  ::unlink(path.c_str());
  ::unlink((path + "-lock").c_str());
  ::unlink((path + "-locks").c_str());
}

// A new name is an entry in its folder, so the folder itself is synced for the name to survive a
// crash. This is best effort: a folder that cannot be opened is not reported.
void sync_folder_of(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

int status_of_errno(int error) {
  return error == ENOSPC || error == EDQUOT ? RECMGR_STATUS_DISK_FULL : RECMGR_STATUS_IO_ERROR;
}

// Begins this process's transaction for a file's records.
int begin_transaction(void* common, std::string& problem) {
  RecordManagerCall record_manager;
  const int status = record_manager(common, RECMGR_OP_BEGIN_TRANSACTION);
  if (status != RECMGR_STATUS_OK) {
    // After a failure the caller returns without an abort: when a transaction was already active,
    // it belongs to other work of this process.
    problem = status == RECMGR_STATUS_TRANSACTION_ACTIVE
                  ? std::string(
                        "a transaction of this process is open, and the records would "
                        "join it")
                  : fmt::format("no transaction can be begun: {}", status_text(status));
  }
  return status;
}

// Opens the file and inserts every record, then ends the transaction; a failure undoes it.
int insert_all_and_commit(void* common, KeyedFile& file, std::string_view host_path,
                          std::span<const std::string> records, std::string& problem) {
  RecordManagerCall record_manager;
  int status = file.open_existing(common, RECMGR_MODE_NORMAL);
  std::size_t count = 0;
  for (; status == RECMGR_STATUS_OK && count < records.size(); ++count) {
    // A record whose size is not the layout's record length is refused by insert(), and so undoes
    // the whole batch.
    status = file.insert(common, records[count]);
  }
  if (status != RECMGR_STATUS_OK) {
    record_manager(common, RECMGR_OP_ABORT_TRANSACTION);
    file.close(common);
    // The increment also runs after a failing insert, so count is the failing record's number from
    // 1: when the third insert fails, index 2 has become 3. A count of 0 means that the open
    // failed and no insert ran.
    problem = count == 0
                  ? fmt::format("{} cannot be opened: {}", host_path, status_text(status))
                  : fmt::format("record {} cannot be written: {}", count, status_text(status));
    return status;
  }
  status = record_manager(common, RECMGR_OP_END_TRANSACTION);
  if (status != RECMGR_STATUS_OK) {
    file.close(common);
    problem = fmt::format("the records cannot be committed: {}", status_text(status));
    return status;
  }
  return file.close(common);
}

// Fills the temporary file: every record in one transaction of this process.
int fill(void* common, const HostFileLayout& built, std::span<const std::string> records,
         std::string& problem) {
  KeyedFile file(built);
  int status = file.create(common, 0);
  if (status != RECMGR_STATUS_OK) {
    problem = fmt::format("{} cannot be created: {}", built.host_path, status_text(status));
    return status;
  }
  status = begin_transaction(common, problem);
  if (status != RECMGR_STATUS_OK) return status;
  return insert_all_and_commit(common, file, built.host_path, records, problem);
}

// Puts the built file where no file is: EEXIST when one is there.
int place_where_none(const std::string& built, const std::string& target) {
  // link() adds the second name in one step and fails with EEXIST rather than overwrite, so a file
  // made meanwhile is kept. The temporary name stays until rebuild_host_file() removes it.
  if (::link(built.c_str(), target.c_str()) == 0) return 0;
  const int error = errno;
  if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS) return error;
  // A file system without hard links: a rename, after a look that nothing is there.
  if (::access(target.c_str(), F_OK) == 0) return EEXIST;
  return ::rename(built.c_str(), target.c_str()) == 0 ? 0 : errno;
}

int place(void* common, const HostFileLayout& layout, const std::string& built,
          const std::string& target, bool replace, std::string& problem) {
  if (replace) {
    HostFileLayout as_is = layout;
    as_is.make_missing = nullptr;
    // Without a routine name the file is found at host_path itself, the path that target was
    // mapped from, so the handle holds the same file that the rename replaces.
    as_is.routine = {};
    KeyedFile there(as_is);
    const int status = there.open_existing(common, RECMGR_MODE_EXCLUSIVE);
    // A file that is not a record file leaves the handle closed: it is replaced without a hold,
    // and the close below then does nothing.
    if (status == RECMGR_STATUS_OK || status == RECMGR_STATUS_NOT_A_RECORD_FILE) {
      if (::rename(built.c_str(), target.c_str()) != 0) {
        const int error = errno;
        problem = fmt::format("{} cannot be replaced: {}", layout.host_path, std::strerror(error));
        return status_of_errno(error);
      }
      // The reader table beside it described the file that was replaced.
      ::unlink((target + "-lock").c_str());
      sync_folder_of(target);
      // Closed only after the swap, because the exclusive hold has to last until the new file is
      // in place.
      there.close(common);
      return RECMGR_STATUS_OK;
    }
    if (status != RECMGR_STATUS_FILE_NOT_FOUND) {
      problem =
          status == RECMGR_STATUS_INCOMPATIBLE_MODE || status == RECMGR_STATUS_FILE_LOCKED
              ? fmt::format("{} is open elsewhere and is not replaced: {}", layout.host_path,
                            status_text(status))
              : fmt::format("{} cannot be replaced: {}", layout.host_path, status_text(status));
      return status;
    }
  }
  const int error = place_where_none(built, target);
  if (error == 0) {
    sync_folder_of(target);
  } else if (error != EEXIST) {
    problem = fmt::format("{} cannot be put in place: {}", layout.host_path, std::strerror(error));
    return status_of_errno(error);
  } else if (replace) {
    problem = fmt::format("{} was made by another process meanwhile and is not replaced",
                          layout.host_path);
    return RECMGR_STATUS_FILE_LOCKED;
  }
  // Without replace, EEXIST ends here too: the file already there is kept and counts as success.
  return RECMGR_STATUS_OK;
}

// On a root whose files are on a server, nothing can be renamed into place: the file is made
// and filled in one transaction of this process, which other processes see whole or not at all.
int rebuild_on_server(void* common, const HostFileLayout& layout,
                      std::span<const std::string> records, bool replace, std::string& problem) {
  HostFileLayout as_is = layout;
  as_is.make_missing = nullptr;
  as_is.routine = {};
  KeyedFile file(as_is);
  int status = begin_transaction(common, problem);
  if (status != RECMGR_STATUS_OK) return status;
  status = file.create(common, replace ? 0 : -1);
  if (status != RECMGR_STATUS_OK) {
    RecordManagerCall record_manager;
    // The transaction begun above has to be ended before returning; insert_all_and_commit() does
    // this for failures after the creation.
    record_manager(common, RECMGR_OP_ABORT_TRANSACTION);
    // Another process made it meanwhile: that one is kept.
    if (status == RECMGR_STATUS_FILE_EXISTS && !replace) return RECMGR_STATUS_OK;
    problem = status == RECMGR_STATUS_FILE_LOCKED
                  ? fmt::format("{} is open elsewhere and is not replaced: {}", layout.host_path,
                                status_text(status))
                  : fmt::format("{} cannot be created: {}", layout.host_path, status_text(status));
    return status;
  }
  return insert_all_and_commit(common, file, layout.host_path, records, problem);
}

}  // namespace

int rebuild_host_file(void* common, const HostFileLayout& layout,
                      std::span<const std::string> records, bool replace, std::string& problem) {
  problem.clear();
  const std::string built_path = fmt::format("{}.B{}", layout.host_path, ::getpid());
  const rt::MappedPath target = rt::map_host_path(layout.host_path);
  const rt::MappedPath built = rt::map_host_path(built_path);
  // The limit applies to the temporary path: with process id 12345 the suffix .B12345 takes 7
  // characters, which leaves at most 37 for the host path.
  if (!target.ok() || !built.ok() || built_path.size() > kPathLength) {
    problem = fmt::format("{} is not a usable host path", layout.host_path);
    return RECMGR_STATUS_INVALID_FILE_NAME;
  }
  if (recmgr_files_on_server() == 1)
    return rebuild_on_server(common, layout, records, replace, problem);
  HostFileLayout building = layout;
  // host_path is a view into built_path, which therefore has to outlive building and the fill()
  // that uses it.
  building.host_path = built_path;
  building.make_missing = nullptr;
  building.routine = {};

  // Process ids are reused, so an earlier process that ended early may have left files under this
  // name.
  remove_record_file(built.path);
  int status = fill(common, building, records, problem);
  if (status == RECMGR_STATUS_OK)
    status = place(common, layout, built.path, target.path, replace, problem);
  // Needed after success as well: link() leaves the temporary name beside the new one, and
  // removing it does not touch the data under the target name.
  remove_record_file(built.path);
  return status;
}

}  // namespace cambio::host
