// The run as a whole: its main program, and its end.
//
// A routine run through rt_run_main is the run's main program; when it reaches its exit it ends
// the run with its return code instead of returning (see module/frame). Ending the run flushes
// what the process has buffered (stdio streams, and host data kept by static objects that
// write it out when the process exits) and leaves with the code.
#ifndef CAMBIO_RUNTIME_RUN_CONTROL_HPP_
#define CAMBIO_RUNTIME_RUN_CONTROL_HPP_

#include <string_view>

#include "cambio/runtime.h"

namespace cambio::rt {

CAMBIO_RT_API bool is_main_program(std::string_view name);
[[noreturn]] CAMBIO_RT_API void stop_run(int return_code);

// Calls entry with argument_count (0 to kMaxArguments) addresses as the main program.
inline constexpr int kMaxArguments = 16;
int run_main(std::string_view name, void* entry, int argument_count, void** arguments);

}  // namespace cambio::rt

#endif  // CAMBIO_RUNTIME_RUN_CONTROL_HPP_
