// The teller's cash balance per branch, operator, box, date and currency: 94 bytes, read and
// written through the host's balance routines (VANTA02, VANTA91), which keep it. The movement
// posting fills the identifying part (offsets 0 to 30) and the five amounts: three it keeps at
// zero, then the totals of side 1 (received) and side 2 (paid); the last 23 bytes are the
// host's. Described here once for the module and the host.
#ifndef CAMBIO_RECORDS_CASH_BALANCE_HPP_
#define CAMBIO_RECORDS_CASH_BALANCE_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"
#include "runtime/fields/layout_check.hpp"

namespace cambio::records::cash_balance {

using fields::Packed;
using fields::Text;
using fields::Zoned;

inline constexpr std::size_t kLength = 94;

inline constexpr Text operation_branch{0, 4};
inline constexpr Zoned user_code{4, 8};
inline constexpr Zoned zeros{12, 5};
inline constexpr Zoned box_number{17, 3};
inline constexpr Zoned operation_date{20, 8};
inline constexpr Zoned currency{28, 3};
inline constexpr Packed first_amount{31, 15, 2};
inline constexpr Packed second_amount{39, 15, 2};
inline constexpr Packed third_amount{47, 15, 2};
inline constexpr Packed side_1_total{55, 15, 2};
inline constexpr Packed side_2_total{63, 15, 2};
inline constexpr Text host_part{71, 23};  // the host's, left as they are

static_assert(fields::tiles(kLength, operation_branch, user_code, zeros, box_number, operation_date,
                            currency, first_amount, second_amount, third_amount, side_1_total,
                            side_2_total, host_part));

}  // namespace cambio::records::cash_balance

#endif  // CAMBIO_RECORDS_CASH_BALANCE_HPP_
