/*
 * Asks the record manager for the file-location table once and turns the status into a yes or a
 * reason on stderr. Both checks share not_held for statuses of files held elsewhere; the reading
 * check goes on to read-only status and looks up which files lack write access. They keep no
 * state, so each call opens the question anew.
 */
#include "apps/cambio/record_files_access.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cambio/recmgr.h"
#include "host/files/retry_pause.hpp"
#include "host/locations/location_table.hpp"
#include "host/system/record_manager_names.hpp"
#include "runtime/host_path.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::app {

namespace {

// false, with the reason on stderr, for a status that says another process holds the files.
bool not_held(int status) {
  if (status != RECMGR_STATUS_FILE_LOCKED && status != RECMGR_STATUS_RECORD_LOCKED) return true;
  fmt::print(stderr,
             "cambio: the record files of {} are held by another process: {} answered record "
             "manager status {} through {} ms of tries; nothing was done: try again once that "
             "process lets go of them\n",
             rt::data_root(), host::file_location::kTablePath, host::status_with_name(status),
             host::kBusyBound.count());
  return false;
}

}  // namespace

bool record_files_not_held() { return not_held(host::file_location::list_table(nullptr).status); }

// A held file is reported before missing rights. Statuses other than these pass as true, a missing
// table included, and are left for the calling command to meet.
bool record_files_readable() {
  const int status = host::file_location::list_table(nullptr).status;
  if (!not_held(status)) return false;
  if (status != RECMGR_STATUS_READ_ONLY) return true;
  const std::string root = rt::data_root();
  const std::string store = root + "/" + RECMGR_ROOT_STORE_NAME;
  std::string files;
  // With a single store below the root, the message can name the exact files; otherwise it
  // describes them by pattern.
  if (::access(store.c_str(), F_OK) == 0) {
    std::vector<std::string> refused;
    for (const std::string& file : {store, store + "-lock", store + "-locks"}) {
      // Files that do not exist are passed over, so a lock file not yet made is not listed as
      // refused.
      if (::access(file.c_str(), F_OK) == 0 && ::access(file.c_str(), W_OK) != 0) {
        refused.push_back(file);
      }
    }
    for (const std::string& file : refused) files += (files.empty() ? "" : ", ") + file;
    // Nothing singled out, though the manager answered read-only: the store and its locks are
    // named together.
    if (files.empty()) files = store + " and its lock files";
  } else {
    files = "the record files below " + root + " and their lock files (NAME-lock, NAME-locks)";
  }
  fmt::print(stderr,
             "cambio: this user cannot read the record files of {}: the record manager reads them "
             "with write access to {}, which this user lacks (record manager status 46, "
             "read-only); read a read-only mount or copy of the root instead, which is read "
             "without locks, or give this user write access to those files\n",
             rt::terminal_text(root), rt::terminal_text(files));
  return false;
}

}  // namespace cambio::app
