// A call site whose argument list is part of its type.
//
//   Routine<void*, char*, char*> vantr51{"VANTR51"};  // common area, context, movement
//   vantr51(common, context, movement);               // any other list does not compile
//
// Every argument is still the address of caller-owned storage passed on in order, and the
// name is resolved and cached as a CallSite does (call_site.hpp).
#ifndef CAMBIO_RUNTIME_ROUTINE_HPP_
#define CAMBIO_RUNTIME_ROUTINE_HPP_

#include <optional>
#include <string_view>

#include "runtime/call_site.hpp"

namespace cambio::rt {

template <class... Params>
class Routine {
 public:
  explicit constexpr Routine(std::string_view name) : site_(name) {}

  std::string_view name() const { return site_.name(); }

  int operator()(Params... args) { return site_(args...); }
  // The return code, or nothing when the name cannot be resolved (the call is not made).
  std::optional<int> call_or_branch(Params... args) { return site_.call_or_branch(args...); }

 private:
  CallSite site_;
};

}  // namespace cambio::rt

#endif  // CAMBIO_RUNTIME_ROUTINE_HPP_
