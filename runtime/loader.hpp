// Module libraries loaded by the file name a module writes.
//
// "trevandolimaxeur-01.dll" is looked for as "trevandolimaxeur-01.so" in each directory of the
// module path, in order, first as written and then in lower case. Only absolute directories are
// searched: a relative one (`modules`, `.`) is refused with a message on stderr naming it, and
// an empty one is skipped, so no library is ever loaded from the folder a process happens to be
// started in. A modules.txt in a directory may map a library name to the shared object there
// that provides it. A name found nowhere loads nothing, silently, and the miss is remembered
// until the module path changes. Every answer is remembered by the exact name asked for, so
// loading a library again is one table lookup. Libraries stay loaded for the life of the
// process; a routine's entry point, once cached by a call site, stays valid.
#ifndef CAMBIO_RUNTIME_LOADER_HPP_
#define CAMBIO_RUNTIME_LOADER_HPP_

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cambio/runtime.h"
#include "runtime/string_hash.hpp"

namespace cambio::rt {

class Loader {
 public:
  static Loader& instance();

  // The library's handle, or nullptr when the name is found nowhere or cannot be loaded.
  void* load(std::string_view file_name);

  // Directories separated by ':'; a relative one is refused with a message and left out.
  // Forgets the misses (and the modules.txt read so far).
  void set_module_path(std::string_view directories);

  // The entry point exported under key by the loaded libraries, in load order.
  void* find_symbol(const std::string& key) const;

  // The file that a load of this name would open, or empty.
  std::string locate(std::string_view file_name);

 private:
  Loader();
  std::string locate_in(const std::string& directory, const std::string& shared_object,
                        const std::string& alias_key);
  const std::unordered_map<std::string, std::string>& aliases_of(const std::string& directory);

  std::vector<std::string> directories_;
  std::vector<void*> libraries_;  // load order, each handle once
  StringMap<void*> answers_;      // by the name asked for; nullptr for a miss
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> aliases_;
};

// Loads by a name and its length, as a module passes it (trailing spaces are padding).
CAMBIO_RT_API void* load_library(std::string_view file_name);

// The shared object a load of this name would open, or empty; loads nothing.
CAMBIO_RT_API std::string locate_library(std::string_view file_name);

}  // namespace cambio::rt

#endif  // CAMBIO_RUNTIME_LOADER_HPP_
