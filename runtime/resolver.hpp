// Resolution of a routine name to an entry point.
//
// Order, first hit wins: routines registered in-process; routines exported by the libraries
// the loader brought in, in load order; the process's global scope; the run-time's own
// routines. The key is the upper-case name (see routine_name.hpp).
#ifndef CAMBIO_RUNTIME_RESOLVER_HPP_
#define CAMBIO_RUNTIME_RESOLVER_HPP_

#include <string>
#include <string_view>

namespace cambio::rt {

void* resolve_key(const std::string& key);

// nullptr for an unknown or invalid name.
void* resolve(std::string_view name);

}  // namespace cambio::rt

#endif  // CAMBIO_RUNTIME_RESOLVER_HPP_
