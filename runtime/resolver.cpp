/*
 * Turns a name into an entry pointer by asking four sources in turn, each only when the ones
 * before it gave null.
 */
#include "runtime/resolver.hpp"

#include <dlfcn.h>

#include "runtime/builtins.hpp"
#include "runtime/loader.hpp"
#include "runtime/registry.hpp"
#include "runtime/routine_name.hpp"

namespace cambio::rt {

void* resolve_key(const std::string& key) {
  // An entry registered as null counts as not found here.
  if (void* entry = Registry::instance().find(key)) return entry;
  if (void* entry = Loader::instance().find_symbol(key)) return entry;
  if (void* entry = ::dlsym(RTLD_DEFAULT, key.c_str())) return entry;
  return find_builtin(key);
}

void* resolve(std::string_view name) {
  const auto key = routine_key(name);
  return key ? resolve_key(*key) : nullptr;
}

}  // namespace cambio::rt
