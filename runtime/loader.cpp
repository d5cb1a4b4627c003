/*
 * Finds module libraries by name in the folders of the module path, opens them and looks symbols
 * up across those opened. load asks locate for a path and remembers the outcome under the name,
 * failures included, while find_symbol sees only libraries that load has opened. A new module path
 * forgets the failures but keeps what is loaded, and nothing here closes a library.
 */
#include "runtime/loader.hpp"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "runtime/registry.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::rt {
namespace {

std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The suffix must be given in lower case, as only the text is folded.
bool ends_with_nocase(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && lower(text.substr(text.size() - suffix.size())) == suffix;
}

// A library name is a bare file name: no folders, no way out of the module directories.
bool is_library_name(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F;
  });
}

// "ABC.DLL" gives "ABC.so" and "ABC" gives "ABC.so", while "ABC.SO" stays as it is.
std::string shared_object_name(const std::string& name) {
  if (ends_with_nocase(name, ".dll")) return name.substr(0, name.size() - 4) + ".so";
  if (ends_with_nocase(name, ".so")) return name;
  return name + ".so";
}

bool is_regular_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The folders of a module path, in order. A relative folder would be found from wherever the
// process was started, so that a library there would be loaded by whoever can write there: it is
// refused, with a message, and not searched.
std::vector<std::string> split_path(std::string_view directories) {
  std::vector<std::string> out;
  while (!directories.empty()) {
    const auto colon = directories.find(':');
    const auto part = directories.substr(0, colon);
    if (!part.empty() && part.front() != '/') {
      std::fprintf(stderr,
                   "cambio: the module path's folder '%s' is not an absolute path: it is not "
                   "searched for module libraries\n",
                   terminal_text(part).c_str());
    } else if (!part.empty()) {
      out.emplace_back(part);
    }
    // Needed to end the loop: npos + 1 wraps to 0, so the last part would never be removed.
    if (colon == std::string_view::npos) break;
    directories.remove_prefix(colon + 1);
  }
  return out;
}

}  // namespace

Loader& Loader::instance() {
  static Loader* loader = new Loader;  // never destroyed: handles outlive static teardown
  return *loader;
}

Loader::Loader() {
  const char* path = std::getenv("CAMBIO_MODULE_PATH");
  if (path != nullptr) directories_ = split_path(path);
}

void Loader::set_module_path(std::string_view directories) {
  directories_ = split_path(directories);
  // The alias lists are read again on next use and names that failed are tried again. A name
  // already loaded keeps its handle, even if the new folders hold another file for it.
  aliases_.clear();
  std::erase_if(answers_, [](const auto& answer) { return answer.second == nullptr; });
}

const std::unordered_map<std::string, std::string>& Loader::aliases_of(
    const std::string& directory) {
  // The empty entry goes in before the file is read, so a folder without modules.txt is also
  // looked at only once per module path.
  auto [it, inserted] = aliases_.try_emplace(directory);
  if (!inserted) return it->second;
  // modules.txt: one "library-name shared-object" pair per line; '#' starts a comment.
  std::ifstream file(directory + "/modules.txt");
  std::string line;
  while (std::getline(file, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string name, object;
    if (!(words >> name >> object)) continue;
    // The object is joined to the folder's path, so it must be a bare name too, or a line could
    // lead out of the folder.
    if (!is_library_name(object)) continue;
    // The first line for a name wins, as emplace leaves an existing entry alone.
    it->second.emplace(lower(name), object);
  }
  return it->second;
}

std::string Loader::locate_in(const std::string& directory, const std::string& shared_object,
                              const std::string& alias_key) {
  // A file of the name itself comes before an alias, and modules.txt is read only when neither
  // spelling exists.
  for (const std::string& candidate : {shared_object, lower(shared_object)}) {
    const std::string path = directory + "/" + candidate;
    if (is_regular_file(path)) return path;
  }
  const auto& aliases = aliases_of(directory);
  // The key is the whole name in lower case, extension included: a request for "ABC.DLL" matches a
  // line for "abc.dll", not one for "abc".
  if (auto it = aliases.find(alias_key); it != aliases.end()) {
    const std::string path = directory + "/" + it->second;
    if (is_regular_file(path)) return path;
  }
  return {};
}

std::string Loader::locate(std::string_view file_name) {
  while (!file_name.empty() && file_name.back() == ' ') file_name.remove_suffix(1);
  if (!is_library_name(file_name)) return {};
  const std::string name(file_name);
  const std::string shared_object = shared_object_name(name);
  const std::string alias_key = lower(name);
  // Folder order outranks the kind of match: an alias in the first folder beats a file of the
  // exact name in the second.
  for (const std::string& directory : directories_) {
    std::string path = locate_in(directory, shared_object, alias_key);
    if (!path.empty()) return path;
  }
  return {};
}

void* Loader::load(std::string_view file_name) {
  while (!file_name.empty() && file_name.back() == ' ') file_name.remove_suffix(1);
  // A remembered null is an answer too, so a missing library costs no second search and a broken
  // one gives no second message.
  if (auto it = answers_.find(file_name); it != answers_.end()) return it->second;

  void* handle = nullptr;
  const std::string path = locate(file_name);
  if (!path.empty()) {
    // RTLD_NOW makes an unresolved function fail here instead of at its first call. RTLD_LOCAL
    // keeps the library's symbols from resolving references in libraries loaded later, so they are
    // reached through the handle.
    handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      // The file is there but is no loadable library: that is worth saying, once.
      std::fprintf(stderr, "cambio: cannot load module library %s: %s\n",
                   terminal_text(path).c_str(), terminal_text(::dlerror()).c_str());
    } else if (std::find(libraries_.begin(), libraries_.end(), handle) == libraries_.end()) {
      // dlopen returns the same handle when two names lead to one library, so it is listed once
      // and the generation advances only for a library that is new.
      libraries_.push_back(handle);
      advance_generation();
    }
  }
  answers_.emplace(std::string(file_name), handle);
  return handle;
}

void* Loader::find_symbol(const std::string& key) const {
  // Load order decides: when two libraries define the key, the one opened first answers.
  for (void* library : libraries_) {
    if (void* entry = ::dlsym(library, key.c_str())) return entry;
  }
  return nullptr;
}

void* load_library(std::string_view file_name) { return Loader::instance().load(file_name); }

// Opens nothing and records no answer, so asking for a path does not affect a later load of that
// name.
std::string locate_library(std::string_view file_name) {
  return Loader::instance().locate(file_name);
}

}  // namespace cambio::rt
