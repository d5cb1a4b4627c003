// exchange-movement: the reference host's definition of an operation the counter offers, 128
// bytes. The module only reads it.
#ifndef CAMBIO_HOST_OPERATIONS_EXCHANGE_MOVEMENT_RECORD_HPP_
#define CAMBIO_HOST_OPERATIONS_EXCHANGE_MOVEMENT_RECORD_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"

namespace cambio::host::exchange_movement {

inline constexpr std::size_t kLength = 128;

inline constexpr fields::Text kOperationBranch{0, 4};
inline constexpr fields::Zoned kMovementCode{4, 5};
inline constexpr fields::Text kOperationDescription{9, 25};
inline constexpr fields::Zoned kMovementGroup{34, 3};
// "01" and "03" purchases, "02" and "04" sales, "05" the reversal of a purchase, "06" of a sale.
inline constexpr fields::Zoned kOperationType{37, 2};
inline constexpr fields::Text kAccountingFlag{40, 1};  // "N": no accounting lines
inline constexpr fields::Text kVoucherFlag{50, 1};
inline constexpr fields::Text kHeaderReference{59, 7};
inline constexpr fields::Text kCashBalanceFlag{66, 1};  // "3": the teller's cash moves

static_assert(kCashBalanceFlag.offset + kCashBalanceFlag.length <= kLength);

}  // namespace cambio::host::exchange_movement

#endif  // CAMBIO_HOST_OPERATIONS_EXCHANGE_MOVEMENT_RECORD_HPP_
