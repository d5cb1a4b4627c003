/*
 * Finds the runtime's own entry points by exact, case-sensitive name and returns them as untyped
 * addresses.
 */
#include "runtime/builtins.hpp"

#include <cstring>
#include <utility>

#include "cambio/runtime.h"

namespace cambio::rt {
namespace {

template <class Fn>
void* entry_of(Fn* fn) {
  void* entry = nullptr;
  static_assert(sizeof(entry) == sizeof(fn));
  // Copies the pointer's bytes because static_cast cannot turn a function pointer into void*.
  std::memcpy(&entry, &fn, sizeof entry);
  return entry;
}

}  // namespace

void* find_builtin(const std::string& key) {
  static const std::pair<const char*, void*> kBuiltins[] = {
      {"RT_TOUPPER", entry_of(&RT_TOUPPER)},
      {"RT_CREATE_DIR", entry_of(&RT_CREATE_DIR)},
      {"RT_TEXT_FILE", entry_of(&RT_TEXT_FILE)},
  };
  for (const auto& [name, entry] : kBuiltins) {
    if (key == name) return entry;
  }
  // Null means that key names none of the table's entries.
  return nullptr;
}

}  // namespace cambio::rt
