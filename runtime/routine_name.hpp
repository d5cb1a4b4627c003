// Routine names as the run-time keys them.
//
// A routine is known under one name whatever case its callers write it in: "Zuvor12",
// "zuvor12" and "ZUVOR12" are the same routine, keyed in upper case. Trailing spaces are
// padding (routine-name fields are space-filled) and are not part of the name. A name holds
// 1 to kMaxRoutineNameLength printable ASCII characters without spaces; anything else is not
// a name and gets no key.
#ifndef CAMBIO_RUNTIME_ROUTINE_NAME_HPP_
#define CAMBIO_RUNTIME_ROUTINE_NAME_HPP_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cambio/runtime.h"

namespace cambio::rt {

inline constexpr std::size_t kMaxRoutineNameLength = 64;

// The upper-case key of a name, or nothing when it is not a valid name.
CAMBIO_RT_API std::optional<std::string> routine_key(std::string_view name);

// The same for a C string; NULL and unterminated runs longer than the limit give nothing.
CAMBIO_RT_API std::optional<std::string> routine_key(const char* name);

}  // namespace cambio::rt

#endif  // CAMBIO_RUNTIME_ROUTINE_NAME_HPP_
