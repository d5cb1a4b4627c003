/*
 * Keeps one process-wide map from key to entry pointer and moves a shared counter on with each
 * change to it.
 */
#include "runtime/registry.hpp"

namespace cambio::rt {

std::uint64_t g_registration_generation = 1;

void advance_generation() { ++g_registration_generation; }

Registry& Registry::instance() {
  // Never destroyed: routines in other libraries may unregister during process exit.
  static Registry* registry = new Registry;
  return *registry;
}

void Registry::add(const std::string& key, void* entry) {
  entries_[key] = entry;
  advance_generation();
}

bool Registry::remove(const std::string& key) {
  // Removing an unknown key changes nothing, so the generation stays and call sites keep their
  // cached entries.
  if (entries_.erase(key) == 0) return false;
  advance_generation();
  return true;
}

void* Registry::find(const std::string& key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : it->second;
}

}  // namespace cambio::rt
