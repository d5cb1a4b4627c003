// The teller's cash balance per branch, operator, box, date and currency: 94 bytes, read and
// written through the host's balance routine. The movement posting fills the identifying part
// (offsets 0 to 30) and the five amounts; the last 23 bytes are the host's.
#ifndef CAMBIO_MODULE_POSTING_CASH_BALANCE_RECORD_HPP_
#define CAMBIO_MODULE_POSTING_CASH_BALANCE_RECORD_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"

namespace cambio::fx::cash_balance_record {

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
inline constexpr std::size_t kHostPart = 71;  // 23 bytes the posting leaves as they are

}  // namespace cambio::fx::cash_balance_record

#endif  // CAMBIO_MODULE_POSTING_CASH_BALANCE_RECORD_HPP_
