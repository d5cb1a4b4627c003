/*
 * Turns a data root's storage settings into a StorageChoice and keeps the latest result per
 * thread. storage_choice() compares the file's path, presence, time and size with the cached ones
 * and hands changed text to parse_storage_choice(), which checks the [storage] table before taking
 * values from it. Bad settings come back as a choice whose backend is unusable and whose problem
 * holds the reason, so callers must look at backend first.
 */
#include "recmgr/storage_choice.hpp"

#include <sys/stat.h>
#include <toml++/toml.h>

#include <fstream>
#include <sstream>

#include "recmgr/postgresql/connection_check.hpp"
#include "runtime/host_path.hpp"

namespace cambio::recmgr {
namespace {

// PostgreSQL cuts identifiers at 63 bytes and reserves the prefix pg_ for its own schemas, so such
// names are refused. branch_0042 passes; 0042_branch, Branch, pg_branch and the empty name do not.
bool plain_identifier(const std::string& name) {
  if (name.empty() || name.size() > 63) return false;
  if (!(name[0] >= 'a' && name[0] <= 'z') && name[0] != '_') return false;
  for (const char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return name.rfind("pg_", 0) != 0;
}

StorageChoice unusable(std::string problem) {
  StorageChoice choice;
  choice.backend = StorageChoice::Backend::unusable;
  choice.problem = std::move(problem);
  return choice;
}

struct Cached {
  std::string path;
  struct timespec modified {};
  off_t size = -1;
  bool present = false;
  StorageChoice choice;
};

}  // namespace

StorageChoice parse_storage_choice(const std::string& text, const std::string& name) {
  toml::table settings;
  try {
    settings = toml::parse(text, name);
  } catch (const toml::parse_error& error) {
    std::ostringstream out;
    out << name << " line " << error.source().begin.line << ": " << error.description();
    return unusable(out.str());
  }
  const toml::table* storage = settings["storage"].as_table();
  if (storage == nullptr) return {};
  // This pass checks the type of each value, which lets the code below dereference as_string()
  // without a null test. Unknown keys are refused so that a misspelt one does not quietly leave a
  // default in force.
  for (const auto& [key, value] : *storage) {
    if (key != "backend" && key != "connection" && key != "schema" && key != "layout" &&
        key != "files_apart") {
      return unusable(name + ": [storage] has no setting '" + std::string(key.str()) + "'");
    }
    if (key == "files_apart") {
      const toml::array* patterns = value.as_array();
      if (patterns == nullptr || !patterns->is_homogeneous(toml::node_type::string)) {
        return unusable(name + ": [storage] files_apart must be a list of strings");
      }
      continue;
    }
    if (!value.is_string()) {
      return unusable(name + ": [storage] " + std::string(key.str()) + " must be a string");
    }
  }
  const std::string backend = storage->get("backend") ? **(*storage)["backend"].as_string() : "";
  if (backend.empty() || backend == "lmdb") {
    StorageChoice choice;
    const std::string layout = storage->get("layout") ? **(*storage)["layout"].as_string() : "";
    if (layout != "" && layout != "files" && layout != "one-store") {
      return unusable(name + ": [storage] layout '" + layout +
                      "' is neither \"one-store\" nor \"files\"");
    }
    choice.one_store = layout != "files";
    // A list in the file replaces the default job-line pattern instead of adding to it.
    if (const toml::array* patterns = (*storage)["files_apart"].as_array()) {
      choice.files_apart.clear();
      for (const auto& pattern : *patterns) choice.files_apart.push_back(**pattern.as_string());
    }
    return choice;
  }
  if (backend != "postgresql") {
    return unusable(name + ": [storage] backend '" + backend +
                    "' is neither \"lmdb\" nor \"postgresql\"");
  }
  StorageChoice choice;
  choice.backend = StorageChoice::Backend::postgresql;
  if (const auto* connection = (*storage)["connection"].as_string())
    choice.connection = **connection;
  if (const auto* schema = (*storage)["schema"].as_string()) choice.schema = **schema;
  // The schema has no default: when the setting is left out it is empty and refused here.
  if (!plain_identifier(choice.schema)) {
    return unusable(name + ": [storage] schema '" + choice.schema +
                    "' must be 1 to 63 of a-z, 0-9 and _, starting with a letter or _, not pg_");
  }
  const std::string connection_problem = postgresql::connection_string_problem(choice.connection);
  if (!connection_problem.empty()) {
    return unusable(name + ": [storage] connection " + connection_problem);
  }
  return choice;
}

// The reference points into this thread's cache, and a later call on the same thread may overwrite
// it; copy the choice to keep it.
const StorageChoice& storage_choice() {
  static thread_local Cached cached;
  const std::string path = rt::data_root() + "/" + kStorageSettingsFile;
  struct stat info {};
  const bool present = ::stat(path.c_str(), &info) == 0;
  if (path == cached.path && present == cached.present &&
      (!present ||
       (info.st_mtim.tv_sec == cached.modified.tv_sec &&
        info.st_mtim.tv_nsec == cached.modified.tv_nsec && info.st_size == cached.size))) {
    return cached.choice;
  }
  cached.path = path;
  cached.present = present;
  // These values were taken before the file is read, so a change made in between shows as a
  // difference at the next call.
  cached.modified = info.st_mtim;
  cached.size = present ? info.st_size : -1;
  if (!present) {
    cached.choice = {};
    return cached.choice;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // The stream tests false when the file could not be opened. An empty file leaves it true and
  // parses to the defaults.
  cached.choice = in ? parse_storage_choice(text.str(), kStorageSettingsFile)
                     : unusable(std::string(kStorageSettingsFile) + " cannot be read");
  return cached.choice;
}

}  // namespace cambio::recmgr
