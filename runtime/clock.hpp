// The run's clock: date as YYYYMMDD, time as HHMMSScc (hundredths last).
//
// A fixed clock (rt_set_clock, else CAMBIO_CLOCK) gives the same instant on every reading, so
// runs and tests can be repeated byte for byte; otherwise the system's local time is read.
//
// CAMBIO_CLOCK comes from outside the process, so it is taken only in a root made for
// demonstration or tests (runtime/fixed_clock_root.hpp), and each use is logged there: the
// first time the process reads the clock or asks for its data root, before anything below the
// root is read or written. In any other root, or when the log cannot be written, the run ends
// there (RT_EXIT_CLOCK_REFUSED) with the reason on stderr. A clock the process fixes itself
// with rt_set_clock is its own and is not checked.
#ifndef CAMBIO_RUNTIME_CLOCK_HPP_
#define CAMBIO_RUNTIME_CLOCK_HPP_

#include <string>
#include <string_view>

#include "cambio/runtime.h"

namespace cambio::rt {

// True for 16 digits that form a real date and time of day.
CAMBIO_RT_API bool is_valid_clock(std::string_view yyyymmddhhmmsscc);

// false (and nothing changes) for a malformed value.
CAMBIO_RT_API bool set_fixed_clock(std::string_view yyyymmddhhmmsscc);
CAMBIO_RT_API void clear_fixed_clock();

// Ends the run when CAMBIO_CLOCK is in force (valid, and no clock fixed in the process) and root
// does not take it; logs its first use in each root. Called with the root the process uses.
void admit_environment_clock(const std::string& root);

// Fills 8 bytes each.
CAMBIO_RT_API void current_date(char* yyyymmdd);
CAMBIO_RT_API void current_time(char* hhmmsscc);

}  // namespace cambio::rt

#endif  // CAMBIO_RUNTIME_CLOCK_HPP_
