/*
 * Chooses the data root a command works in and tests a folder before it is used, as the place for
 * a demonstration or as a root that exists already. The two tests print nothing: they answer an
 * empty string when the folder will do, else a sentence for the caller to show. Files are deleted
 * by the demonstration's test alone, and just when it is asked to start fresh.
 */
#include "apps/cambio/demo_root.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace cambio::app {

namespace fs = std::filesystem;

std::string data_root(const std::string& root_option) {
  if (!root_option.empty()) return root_option;
  const char* from_environment = std::getenv("CAMBIO_ROOT");
  // A variable set to nothing counts as not set.
  if (from_environment != nullptr && *from_environment != '\0') return from_environment;
  return "./cambio-data";
}

std::string prepare_demo_root(const std::string& root, bool fresh) {
  std::error_code error;
  const fs::file_status status = fs::status(root, error);
  if (!fs::exists(status)) return {};
  if (!fs::is_directory(status)) {
    return fmt::format("the data root {} is not a folder", root);
  }
  if (fs::is_empty(root, error)) return {};
  if (!fresh) {
    return fmt::format(
        "the data root {} already holds data; the demonstration runs in an empty root, or "
        "with --fresh in the root of an earlier demonstration, which it clears first",
        root);
  }
  // This file tells an earlier root from a folder named by mistake, so it is looked for before the
  // first deletion.
  if (!fs::exists(fs::path(root) / "HOST" / "FILELOC.CFG", error)) {
    return fmt::format("--fresh clears only the root of an earlier demonstration, and {} holds "
                       "no HOST/FILELOC.CFG",
                       root);
  }
  for (const auto& entry : fs::directory_iterator(root, error)) {
    fs::remove_all(entry.path(), error);
    if (error) return fmt::format("{} cannot be cleared: {}", entry.path().string(), error.message());
  }
  // A folder that could not be opened gives the loop no turns, and its error is met here.
  if (error) return fmt::format("{} cannot be cleared: {}", root, error.message());
  return {};
}

std::string check_cambio_root(const std::string& root) {
  std::error_code error;
  const fs::path host = fs::path(root) / "HOST";
  if (fs::exists(host / "FILELOC.DAT", error) || fs::exists(host / "FILELOC.CFG", error)) return {};
  return fmt::format("{} is not a cambio root (it holds no HOST/FILELOC.DAT nor HOST/FILELOC.CFG); "
                     "`cambio demo` makes one",
                     root);
}

}  // namespace cambio::app
