/*
 * Holds the name of the run's main program and the ways a run ends. run_main stores the routine's
 * key before it calls the entry point, so is_main_program can answer while that call is in
 * progress, and clears it once the call returns. An unresolved call prints its message and ends
 * through stop_run.
 */
#include "runtime/run_control.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "runtime/call_site.hpp"
#include "runtime/resolver.hpp"
#include "runtime/routine_name.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::rt {
namespace {

std::optional<std::string>& main_program() {
  // Never deleted, so the name can still be read while static objects are destroyed during exit.
  static auto* name = new std::optional<std::string>;
  return *name;
}

template <std::size_t>
using Pointer = void*;

template <std::size_t... I>
int call_with(void* entry, void** arguments, std::index_sequence<I...>) {
  using Routine = int (*)(Pointer<I>...);
  Routine routine;
  // The bits are copied because static_cast does not turn an object pointer into a function
  // pointer.
  std::memcpy(&routine, &entry, sizeof routine);
  return routine(arguments[I]...);
}

template <std::size_t N>
int call_with_count(void* entry, void** arguments) {
  return call_with(entry, arguments, std::make_index_sequence<N>{});
}

template <std::size_t... N>
constexpr auto callers(std::index_sequence<N...>) {
  return std::array{&call_with_count<N>...};
}

// One caller per argument count, 0 to kMaxArguments.
constexpr auto kCallers = callers(std::make_index_sequence<kMaxArguments + 1>{});

}  // namespace

bool is_main_program(std::string_view name) {
  if (!main_program()) return false;
  const auto key = routine_key(name);
  // A name that has no key matches nothing.
  return key && *key == *main_program();
}

void stop_run(int return_code) {
  std::fflush(nullptr);
  std::exit(return_code);
}

int run_main(std::string_view name, void* entry, int argument_count, void** arguments) {
  main_program() = routine_key(name);
  const int return_code = kCallers[static_cast<std::size_t>(argument_count)](entry, arguments);
  main_program().reset();
  return return_code;
}

void* resolve_for_call_site(std::string_view name) { return resolve(name); }

void fail_unresolved_call(std::string_view name) {
  const std::string shown = terminal_text(name);
  std::fprintf(stderr,
               "cambio: call of routine \"%.*s\" failed: no routine of that name is registered, "
               "loaded or linked; the run ends\n",
               static_cast<int>(shown.size()), shown.data());
  stop_run(RT_EXIT_UNRESOLVED_CALL);
}

}  // namespace cambio::rt
