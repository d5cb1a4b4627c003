// The run's clock: date as YYYYMMDD, time as HHMMSScc (hundredths last).
//
// A fixed clock (rt_set_clock, else CAMBIO_CLOCK) gives the same instant on every reading, so
// runs and tests can be repeated byte for byte; otherwise the system's local time is read.
#ifndef CAMBIO_RUNTIME_CLOCK_HPP_
#define CAMBIO_RUNTIME_CLOCK_HPP_

#include <string_view>

#include "cambio/runtime.h"

namespace cambio::rt {

// True for 16 digits that form a real date and time of day.
CAMBIO_RT_API bool is_valid_clock(std::string_view yyyymmddhhmmsscc);

// false (and nothing changes) for a malformed value.
CAMBIO_RT_API bool set_fixed_clock(std::string_view yyyymmddhhmmsscc);
CAMBIO_RT_API void clear_fixed_clock();

// Fills 8 bytes each.
CAMBIO_RT_API void current_date(char* yyyymmdd);
CAMBIO_RT_API void current_time(char* hhmmsscc);

}  // namespace cambio::rt

#endif  // CAMBIO_RUNTIME_CLOCK_HPP_
