// A data root for demonstration and tests: the one kind of root a fixed clock may be given to.
//
// A fixed clock lets a run post at whatever moment it names, into a closed day too, so a
// branch's own root never takes one from outside the process (the cambio command's --clock,
// CAMBIO_CLOCK). A root made for demonstration or tests says so in a file of its own below it,
// FOR-DEMO-AND-TESTS, whose first line is kDemoAndTestsMarkLine: `cambio init
// --for-demo-and-tests` and `cambio demo` write it, a backup keeps it as it keeps every plain
// file, and no setting of the host makes it. A link or anything but a plain file at that name is
// no mark.
//
// Every use of a fixed clock given from outside is a line of FIXED-CLOCK.LOG beside the mark,
// written before the run reads or writes anything else:
//
//   2027-01-02 10:15:03 +0100 user=ana uid=1000 --clock 2026122210000000 command: cambio ...
//
// the real time, the user, the clock as it was given, and the command line (bytes that are no
// printable text written \xNN). The log is opened without following links and made with mode
// 0600: the command line may hold a customer's name and document number.
#ifndef CAMBIO_RUNTIME_FIXED_CLOCK_ROOT_HPP_
#define CAMBIO_RUNTIME_FIXED_CLOCK_ROOT_HPP_

#include <string>
#include <string_view>

#include "cambio/runtime.h"

namespace cambio::rt {

inline constexpr const char* kDemoAndTestsMarkName = "FOR-DEMO-AND-TESTS";
inline constexpr const char* kDemoAndTestsMarkLine =
    "This data root is for demonstration and tests only: its clock may be fixed.";
inline constexpr const char* kFixedClockLogName = "FIXED-CLOCK.LOG";

// Whether the folder root holds the mark.
CAMBIO_RT_API bool is_root_for_demo_and_tests(const std::string& root);

// Writes the mark into the folder root; empty, or why not.
CAMBIO_RT_API std::string mark_root_for_demo_and_tests(const std::string& root);

// Why a fixed clock is refused in a root without the mark, in one line: given is the clock as
// it was given ("--clock 2026122210000000", "CAMBIO_CLOCK=2026122210000000").
CAMBIO_RT_API std::string fixed_clock_refusal(const std::string& root, std::string_view given);

// Appends the use of the clock given to the root's log; empty, or why the clock is refused when
// it cannot be written, in one line.
CAMBIO_RT_API std::string log_fixed_clock_use(const std::string& root, std::string_view given);

}  // namespace cambio::rt

#endif  // CAMBIO_RUNTIME_FIXED_CLOCK_ROOT_HPP_
