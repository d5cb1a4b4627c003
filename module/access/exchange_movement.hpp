// exchange-movement: the host's definition of the operation. Read only.
#ifndef CAMBIO_MODULE_ACCESS_EXCHANGE_MOVEMENT_HPP_
#define CAMBIO_MODULE_ACCESS_EXCHANGE_MOVEMENT_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"

namespace cambio::fx::exchange_movement {

using fields::Text;
using fields::Zoned;

// Each field gives its offset, counted from 0, and its width: movement_code{4, 5} covers bytes 4
// to 8.
inline constexpr Text operation_branch{0, 4};
inline constexpr Zoned movement_code{4, 5};
inline constexpr Text operation_description{9, 25};
inline constexpr Zoned movement_group{34, 3};
inline constexpr Zoned operation_type{37, 2};
// Byte 39 lies between operation_type and this flag and belongs to no field here.
inline constexpr Text accounting_flag{40, 1};
inline constexpr Text voucher_flag{50, 1};
inline constexpr Text header_reference{59, 7};
inline constexpr Text cash_balance_flag{66, 1};

// End of the last field: 66 + 1 = 67.
inline constexpr std::size_t kMinimumLength = 67;

}  // namespace cambio::fx::exchange_movement

#endif  // CAMBIO_MODULE_ACCESS_EXCHANGE_MOVEMENT_HPP_
