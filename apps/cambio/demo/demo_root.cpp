#include "apps/cambio/demo/demo_root.hpp"

#include <fmt/format.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "cambio/recmgr.h"
#include "runtime/fixed_clock_root.hpp"
#include "runtime/root_files.hpp"

namespace cambio::app {

namespace fs = std::filesystem;

std::string data_root(const std::string& root_option) {
  if (!root_option.empty()) return root_option;
  const char* from_environment = std::getenv("CAMBIO_ROOT");
  if (from_environment != nullptr && *from_environment != '\0') return from_environment;
  return "./cambio-data";
}

// Empty when root can be written (made when missing); else why not, in words.
std::string writable(const std::string& root) {
  if (const int error = rt::make_folders(root); error != 0) {
    return fmt::format("the data root {} cannot be made: {}", root, rt::output_error_text(error));
  }
  if (::access(root.c_str(), W_OK) != 0) {
    return fmt::format("the data root {} cannot be written: {}", root, std::strerror(errno));
  }
  struct statvfs disk {};
  if (::statvfs(root.c_str(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0) {
    return fmt::format("the data root {} cannot be written: {}", root, std::strerror(EROFS));
  }
  return {};
}

namespace {

// The root's storage settings (recmgr.toml) are the administrator's, written before the root
// is used: a root that holds only them is empty, and clearing it keeps them.
constexpr const char* kStorageSettings = "recmgr.toml";

// The record files on the root's server (none for a root of files); false when they cannot
// be listed.
bool server_files(std::vector<std::string>* paths) {
  if (recmgr_files_on_server() != 1) return true;
  return recmgr_list_files(
             [](const char* path, void* context) {
               static_cast<std::vector<std::string>*>(context)->push_back(path);
             },
             paths) == RECMGR_STATUS_OK;
}

// The record files an earlier demonstration left on the root's server.
std::string clear_server_files() {
  std::vector<std::string> paths;
  if (!server_files(&paths)) return "the record files on the root's server cannot be listed";
  for (const std::string& path : paths) {
    std::string field = path;
    field.resize(44, ' ');
    const int removed = recmgr_remove_server_file(field.c_str());
    if (removed != RECMGR_STATUS_OK && removed != RECMGR_STATUS_FILE_NOT_FOUND) {
      return fmt::format(
          "{} on the root's server cannot be removed (status {}{})", path, removed,
          removed == RECMGR_STATUS_FILE_LOCKED ? ": it is open in some process" : "");
    }
  }
  return {};
}

// The root made ready, and marked as one for demonstration and tests; empty, or why not.
std::string ready(const std::string& root) {
  if (std::string problem = writable(root); !problem.empty()) return problem;
  return rt::mark_root_for_demo_and_tests(root);
}

bool holds_nothing_but_settings(const std::string& root) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(root, error)) {
    if (entry.path().filename() != kStorageSettings) return false;
  }
  return !error;
}

}  // namespace

std::string prepare_demo_root(const std::string& root, bool fresh) {
  std::error_code error;
  const fs::file_status status = fs::status(root, error);
  if (!fs::exists(status)) return ready(root);
  if (!fs::is_directory(status)) {
    return fmt::format("the data root {} is not a folder", root);
  }
  if (holds_nothing_but_settings(root)) {
    std::vector<std::string> paths;
    if (!server_files(&paths)) return "the record files on the root's server cannot be listed";
    if (paths.empty()) return ready(root);
    if (!fresh) {
      return fmt::format(
          "the data root {} keeps {} record files on its server already; --fresh clears them", root,
          paths.size());
    }
    if (std::string problem = clear_server_files(); !problem.empty()) return problem;
    return ready(root);
  }
  if (!fresh) {
    return fmt::format(
        "the data root {} already holds data; the demonstration runs in an empty root, or "
        "with --fresh in the root of an earlier demonstration, which it clears first",
        root);
  }
  if (!fs::exists(fs::path(root) / "HOST" / "FILELOC.CFG", error)) {
    return fmt::format(
        "--fresh clears only the root of an earlier demonstration, and {} holds "
        "no HOST/FILELOC.CFG",
        root);
  }
  for (const auto& entry : fs::directory_iterator(root, error)) {
    // The storage settings are the administrator's; the log of fixed clocks stays whole.
    if (entry.path().filename() == kStorageSettings ||
        entry.path().filename() == rt::kFixedClockLogName) {
      continue;
    }
    fs::remove_all(entry.path(), error);
    if (error)
      return fmt::format("{} cannot be cleared: {}", entry.path().string(), error.message());
  }
  if (error) return fmt::format("{} cannot be cleared: {}", root, error.message());
  if (std::string problem = clear_server_files(); !problem.empty()) return problem;
  return ready(root);
}

std::string check_cambio_root(const std::string& root) {
  std::error_code error;
  const fs::path host = fs::path(root) / "HOST";
  if (fs::exists(host / "FILELOC.DAT", error) || fs::exists(host / "FILELOC.CFG", error)) return {};
  return fmt::format(
      "{} is not a cambio root (it holds no HOST/FILELOC.DAT nor HOST/FILELOC.CFG); "
      "`cambio init ROOT --config branch.toml` makes one (`cambio demo` a demonstration's)",
      root);
}

}  // namespace cambio::app
