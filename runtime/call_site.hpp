// A call by name, with its cache cell.
//
// One CallSite stands for one place in a routine that calls another routine by name. The first
// call resolves the name (see resolver.hpp) and keeps the entry point in the cell; later calls
// use the cell for as long as the registration generation is the one it was resolved under,
// and resolve again when it has moved on. The name is kept by reference: give a literal or
// storage that outlives the site.
//
//   CallSite keplr31{"KEPLR31"};
//   keplr31(common, routine_name, &operation, &status);     // an unknown name ends the run
//   if (!close.call_or_branch(common, op, record)) { ... }  // the exception branch
//
// Every argument is the address of caller-owned storage, passed on in order. A call whose name
// cannot be resolved and that has no exception branch ends the run with a message naming the
// routine and exit code RT_EXIT_UNRESOLVED_CALL; it never jumps through a null pointer.
#ifndef CAMBIO_RUNTIME_CALL_SITE_HPP_
#define CAMBIO_RUNTIME_CALL_SITE_HPP_

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

#include "runtime/registry.hpp"

namespace cambio::rt {

[[noreturn]] CAMBIO_RT_API void fail_unresolved_call(std::string_view name);
CAMBIO_RT_API void* resolve_for_call_site(std::string_view name);

template <class T>
using AsVoidPointer = void*;

class CallSite {
 public:
  explicit constexpr CallSite(std::string_view name) : name_(name) {}

  std::string_view name() const { return name_; }

  // The entry point the next call would reach, or nullptr.
  void* entry() {
    if (generation_ != g_registration_generation) [[unlikely]] {
      entry_ = resolve_for_call_site(name_);
      generation_ = g_registration_generation;
    }
    return entry_;
  }

  template <class... Args>
  int operator()(Args*... args) {
    void* target = entry();
    if (target == nullptr) [[unlikely]]
      fail_unresolved_call(name_);
    return invoke(target, args...);
  }

  // The return code, or nothing when the name cannot be resolved (the call is not made).
  template <class... Args>
  std::optional<int> call_or_branch(Args*... args) {
    void* target = entry();
    if (target == nullptr) return std::nullopt;
    return invoke(target, args...);
  }

 private:
  template <class... Args>
  static int invoke(void* target, Args*... args) {
    static_assert((!std::is_const_v<Args> && ...), "routines may write every argument");
    using Routine = int (*)(AsVoidPointer<Args>...);
    Routine routine;
    static_assert(sizeof(routine) == sizeof(target));
    std::memcpy(&routine, &target, sizeof routine);
    return routine(static_cast<void*>(args)...);
  }

  std::string_view name_;
  void* entry_ = nullptr;
  std::uint64_t generation_ = 0;  // 0: never resolved
};

}  // namespace cambio::rt

#endif  // CAMBIO_RUNTIME_CALL_SITE_HPP_
