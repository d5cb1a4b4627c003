// Routines registered in-process by name, and the registration generation.
//
// A later registration of a name replaces the earlier one. Every change here, and every new
// library that the loader brings in, moves the generation on; a call site that cached an
// entry under an older generation resolves its name again before it calls. The generation
// starts at 1, so a call site whose generation is 0 has never resolved.
#ifndef CAMBIO_RUNTIME_REGISTRY_HPP_
#define CAMBIO_RUNTIME_REGISTRY_HPP_

#include <cstdint>
#include <string>
#include <unordered_map>

#include "cambio/runtime.h"

namespace cambio::rt {

// Read on every call by name: kept as a plain variable so the check is one load.
CAMBIO_RT_API extern std::uint64_t g_registration_generation;

void advance_generation();

class Registry {
 public:
  static Registry& instance();

  void add(const std::string& key, void* entry);
  bool remove(const std::string& key);
  void* find(const std::string& key) const;

 private:
  std::unordered_map<std::string, void*> entries_;
};

}  // namespace cambio::rt

#endif  // CAMBIO_RUNTIME_REGISTRY_HPP_
