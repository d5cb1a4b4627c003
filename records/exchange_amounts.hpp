// The operations record, exchange-amounts: one record per foreign-currency purchase or sale
// and per reversal, 149 bytes, kept in the operations file of ZUVOA02 and passed by the host to
// the posting routines. Described here once for the module, the host, the commands and the
// tests.
#ifndef CAMBIO_RECORDS_EXCHANGE_AMOUNTS_HPP_
#define CAMBIO_RECORDS_EXCHANGE_AMOUNTS_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"
#include "runtime/fields/layout_check.hpp"

namespace cambio::records::exchange_amounts {

using fields::Bytes;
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
inline constexpr Bytes unused_37{37, 1};  // the byte the record leaves between two amounts
inline constexpr Packed local_amount{38, 15, 2};
inline constexpr Text document_type{46, 2};
inline constexpr Text document_number{48, 10};
inline constexpr Text customer_name{58, 30};
inline constexpr Bytes unused_88{88, 1};
inline constexpr Zoned constant_code{89, 3};      // written as "000"
inline constexpr Text constant_text{92, 20};      // written as spaces
inline constexpr Zoned constant_number{112, 10};  // written as "0000000000"
inline constexpr Zoned transaction_number{122, 6};
inline constexpr Packed user_code{128, 8};
inline constexpr Packed audit_code{133, 8};
inline constexpr Packed posting_time{138, 8};
inline constexpr Text operation_state{143, 1};  // "1" in force, "2" reversed
inline constexpr Packed operation_date_packed{144, 8};

static_assert(fields::tiles(kLength, operation_branch, operation_date, currency_code,
                            operation_type, movement_number, foreign_amount, exchange_rate,
                            unused_37, local_amount, document_type, document_number, customer_name,
                            unused_88, constant_code, constant_text, constant_number,
                            transaction_number, user_code, audit_code, posting_time,
                            operation_state, operation_date_packed));

// The key buffers of keys 2 and 4, as ZUVOA02 takes them.
inline constexpr std::size_t kKey2Length = 33;
inline constexpr std::size_t kKey4Length = 21;

}  // namespace cambio::records::exchange_amounts

#endif  // CAMBIO_RECORDS_EXCHANGE_AMOUNTS_HPP_
