/*
 * Sorts what lies below the current data root into two ordered lists of paths: regular files that
 * are plain, and links and special files that are only named. The record files come in as host
 * paths and are mapped to places below the root, which the walk then leaves out with their side
 * files. The names left out and the names walked are both relative to the root and '/'-separated,
 * so that they can match.
 */
#include "apps/cambio/backup/root_plain_files.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>

#include "apps/cambio-files/cambio_files.hpp"
#include "apps/cambio/backup/backup_manifest.hpp"
#include "apps/cambio/backup/unfinished_restore.hpp"
#include "cambio/recmgr.h"
#include "host/printing/spool_partial.hpp"
#include "runtime/host_path.hpp"

namespace cambio::app {
namespace {

namespace fs = std::filesystem;

}  // namespace

std::string root_folder() {
  // A root of "/" alone keeps its one separator; "/data//" becomes "/data".
  std::string root = rt::data_root();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

std::string record_file_place(const std::string& host_path) {
  const rt::MappedPath mapped = rt::map_host_path(host_path);
  const std::string root = rt::data_root();
  if (!mapped.ok() || !mapped.path.starts_with(root)) return {};
  std::string_view place = std::string_view(mapped.path).substr(root.size());
  while (!place.empty() && place.front() == '/') place.remove_prefix(1);
  return std::string(place);
}

RootPlainFiles plain_files_of_root(const std::vector<std::string>& record_files) {
  const std::string root = root_folder();
  std::set<std::string> not_plain = {std::string(kStorageSettingsName),
                                     std::string(kUnfinishedRestoreName)};
  for (const char* suffix : {"", "-lock", "-locks"}) {
    not_plain.insert(std::string(RECMGR_ROOT_STORE_NAME) + suffix);
  }
  for (const std::string& host_path : record_files) {
    const std::string place = record_file_place(host_path);
    // A host path that maps to nothing below the root has no file for the walk to meet, and an
    // empty place would put bare "-lock" names into the set.
    if (place.empty()) continue;
    for (const char* suffix : {"", "-lock", "-locks"}) not_plain.insert(place + suffix);
  }
  // The spool's documents that are not whole yet (or never will be) are no file of the root.
  std::string partial = record_file_place(std::string(host::spool::kPartialFolder));
  while (!partial.empty() && partial.back() == '/') partial.pop_back();
  RootPlainFiles found;
  std::error_code error;
  fs::recursive_directory_iterator walk(root, fs::directory_options::none, error);
  for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    const fs::directory_entry& entry = *walk;
    // The entry's own status is asked, so a link to a folder is no directory here: it lands in
    // passed_over and is not walked.
    const fs::file_status status = entry.symlink_status(error);
    if (error == std::errc::no_such_file_or_directory) {
      error.clear();  // removed meanwhile
      continue;
    }
    if (error) break;
    const std::string below = entry.path().lexically_relative(root).generic_string();
    // Folders are not listed themselves, so an empty one shows in neither list.
    if (fs::is_directory(status)) {
      if (entry.path().filename().string().starts_with(".recmgr-build-") || below == partial)
        walk.disable_recursion_pending();
      continue;
    }
    if (not_plain.count(below) != 0) continue;
    (fs::is_regular_file(status) ? found.files : found.passed_over).push_back(below);
  }
  // A failure to open the root, to read a status or to step onward ends here, so a list cut short
  // is not returned as if it were whole.
  if (error)
    throw files::Failure(
        fmt::format("{}: the files of the data root cannot be walked: {}", root, error.message()));
  std::sort(found.files.begin(), found.files.end());
  std::sort(found.passed_over.begin(), found.passed_over.end());
  return found;
}

}  // namespace cambio::app
