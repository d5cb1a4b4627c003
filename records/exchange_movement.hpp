// exchange-movement: the host's definition of the operation. Read only.
// Described here once for the module, the host's routines and the counter program.
#ifndef CAMBIO_RECORDS_EXCHANGE_MOVEMENT_HPP_
#define CAMBIO_RECORDS_EXCHANGE_MOVEMENT_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"
#include "runtime/fields/layout_check.hpp"

namespace cambio::records::exchange_movement {

using fields::Text;
using fields::Zoned;

inline constexpr Text operation_branch{0, 4};
inline constexpr Zoned movement_code{4, 5};
inline constexpr Text operation_description{9, 25};
inline constexpr Zoned movement_group{34, 3};
// "01" and "03" purchases, "02" and "04" sales, "05" the reversal of a purchase, "06" of a sale.
inline constexpr Zoned operation_type{37, 2};
inline constexpr Text accounting_flag{40, 1};  // "N": no accounting lines
inline constexpr Text voucher_flag{50, 1};
inline constexpr Text header_reference{59, 7};
inline constexpr Text cash_balance_flag{66, 1};  // "3": the teller's cash moves

inline constexpr std::size_t kMinimumLength = 67;
// The record as the reference host holds it.
inline constexpr std::size_t kLength = 128;

static_assert(fields::in_order(operation_branch, movement_code, operation_description,
                               movement_group, operation_type, accounting_flag, voucher_flag,
                               header_reference, cash_balance_flag));
static_assert(cash_balance_flag.offset + cash_balance_flag.length == kMinimumLength);

}  // namespace cambio::records::exchange_movement

#endif  // CAMBIO_RECORDS_EXCHANGE_MOVEMENT_HPP_
