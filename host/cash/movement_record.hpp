// The movement record of one leg of an operation, 279 bytes, as the posting routines hand it to
// the host's movement routines (movement_files.hpp), which keep it whole. Its fields are
// records/movement.hpp; here is the leg in words.
#ifndef CAMBIO_HOST_CASH_MOVEMENT_RECORD_HPP_
#define CAMBIO_HOST_CASH_MOVEMENT_RECORD_HPP_

#include <cstddef>
#include <span>
#include <string>

#include "cambio/runtime.h"
#include "records/movement.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::movement {

inline constexpr std::size_t kLength = records::movement::kLength;

// One line for a person:
//   0101 user 00000042 20261222 box 001 currency 840 group 001 type 01 receives
//   transaction 000123  1500.00  COMPRA M.E.  dated 20261222
CAMBIO_RT_API std::string describe(std::span<const char> record);

}  // namespace cambio::host::movement

#endif  // CAMBIO_HOST_CASH_MOVEMENT_RECORD_HPP_
