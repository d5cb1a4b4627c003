// A fixed clock given to cambio (--clock, else CAMBIO_CLOCK) and the roots that take one.
//
// A fixed clock is for roots made for demonstration or tests only (runtime/fixed_clock_root.hpp):
// in any other root a command given one is refused before it reads or writes anything (exit 2),
// and in such a root every use is a line of its FIXED-CLOCK.LOG before the command runs. A
// command that only reads goes on without that line in a root its user cannot write (an
// auditor's, a read-only copy), which keeps no line of any log; any other command is refused
// when the line cannot be written (exit 1). `cambio init --for-demo-and-tests` and `cambio demo`
// make the root they run in, so they write the mark, and then the line, themselves; `check` and
// `help` use no root.
#ifndef CAMBIO_APPS_CAMBIO_FIXED_CLOCK_USE_HPP_
#define CAMBIO_APPS_CAMBIO_FIXED_CLOCK_USE_HPP_

#include <optional>
#include <string>

namespace cambio::app {

struct GivenClock {
  std::string value;  // YYYYMMDDHHMMSScc
  std::string given;  // as the messages and the log name it: "--clock 2026122210000000"
};

// --clock when given (checked by the command line), else CAMBIO_CLOCK when it is a clock; nullopt
// for neither (a malformed CAMBIO_CLOCK is not used, as the run-time says).
std::optional<GivenClock> given_clock(const std::string& clock_option);

// 0 when the command (its path, "cambio rates set") may run in root with the clock, its use
// logged; else the exit code, the reason said on stderr. init and demo are let through: they
// check and log the clock themselves in the root they make.
int admit_clock(const std::optional<GivenClock>& clock, const std::string& root,
                const std::string& command_path);

// `cambio demo` with a clock: 0 for a root that is marked or holds nothing yet (the
// demonstration makes it and marks it); else 2, the reason said on stderr.
int admit_clock_for_demo(const std::optional<GivenClock>& clock, const std::string& root);

// The line of the clock's use in the log of a root just made and marked; empty, or why the
// clock is refused.
std::string log_clock_use(const std::optional<GivenClock>& clock, const std::string& root);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_FIXED_CLOCK_USE_HPP_
