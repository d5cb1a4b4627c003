// The operations record, exchange-amounts: one record per foreign-currency purchase or sale
// and per reversal, 149 bytes, kept in the operations file of ZUVOA02.
#ifndef CAMBIO_MODULE_ACCESS_EXCHANGE_AMOUNTS_HPP_
#define CAMBIO_MODULE_ACCESS_EXCHANGE_AMOUNTS_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"

namespace cambio::fx::exchange_amounts {

using fields::Packed;
using fields::Text;
using fields::Zoned;

inline constexpr std::size_t kLength = 149;

inline constexpr Text operation_branch{0, 4};
inline constexpr Zoned operation_date{4, 8};
inline constexpr Zoned currency_code{12, 3};
inline constexpr Zoned operation_type{15, 2};
inline constexpr Zoned movement_number{17, 4};
inline constexpr Packed foreign_amount{21, 15, 2};
inline constexpr Packed exchange_rate{29, 15, 5};
inline constexpr Packed local_amount{38, 15, 2};
inline constexpr Text document_type{46, 2};
inline constexpr Text document_number{48, 10};
inline constexpr Text customer_name{58, 30};
inline constexpr Zoned constant_code{89, 3};      // written as "000"
inline constexpr Text constant_text{92, 20};      // written as spaces
inline constexpr Zoned constant_number{112, 10};  // written as "0000000000"
inline constexpr Zoned transaction_number{122, 6};
inline constexpr Packed user_code{128, 8};
inline constexpr Packed audit_code{133, 8};
inline constexpr Packed posting_time{138, 8};
inline constexpr Text operation_state{143, 1};  // "1" in force, "2" reversed
inline constexpr Packed operation_date_packed{144, 8};

static_assert(operation_date_packed.offset + operation_date_packed.width() == kLength);

// The key buffers of keys 2 and 4, as ZUVOA02 takes them.
inline constexpr std::size_t kKey2Length = 33;
inline constexpr std::size_t kKey4Length = 21;

}  // namespace cambio::fx::exchange_amounts

#endif  // CAMBIO_MODULE_ACCESS_EXCHANGE_AMOUNTS_HPP_
