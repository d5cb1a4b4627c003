// The movement record of one leg of an operation, 279 bytes, as the host's movement routines
// take it: leg 1 in the operation's foreign currency, leg 2 in local currency ("000"). The
// record starts as 279 "0" characters before its fields are set.
// Described here once for the module, which builds it, and the host, which keeps and lists it.
#ifndef CAMBIO_RECORDS_MOVEMENT_HPP_
#define CAMBIO_RECORDS_MOVEMENT_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"
#include "runtime/fields/layout_check.hpp"

namespace cambio::records::movement {

using fields::Bytes;
using fields::Packed;
using fields::Text;
using fields::Zoned;

inline constexpr std::size_t kLength = 279;

inline constexpr Text operation_branch{0, 4};
inline constexpr Zoned box_number{4, 3};
inline constexpr Zoned business_date{7, 8};
inline constexpr Zoned user_code{15, 8};
inline constexpr Zoned movement_currency{23, 3};
inline constexpr Zoned movement_group{26, 3};
inline constexpr Zoned operation_type{29, 2};
inline constexpr Text movement_side{31, 1};  // "1" the teller receives, "2" the teller pays
inline constexpr Bytes unused_32{32, 10};
inline constexpr Zoned movement_number{42, 4};
inline constexpr Bytes unused_46{46, 4};
inline constexpr Text cash_balance_flag{50, 1};
inline constexpr Bytes unused_51{51, 22};
inline constexpr Zoned transaction_number{73, 6};
inline constexpr Text audit_code{79, 8};
inline constexpr Zoned posting_time{87, 8};
inline constexpr Text operation_description{95, 25};
inline constexpr Text context_code{120, 3};
inline constexpr Text document{123, 20};  // document type (2), number (10), 8 spaces
inline constexpr Text context_reference{143, 10};
inline constexpr std::size_t kAmounts = 153;  // fifteen packed amounts of 15 digits, 8 bytes each
inline constexpr std::size_t kAmountCount = 15;
inline constexpr Packed first_amount{153, 15, 2};
inline constexpr Bytes leg_amount{161, 8};  // the second: the leg's amount, copied as it stands
inline constexpr Packed leg_amount_value{161, 15, 2};  // in the leg's currency
inline constexpr Bytes further_amounts{169, 104};      // the other thirteen
inline constexpr Text end_mark{273, 1};                // "1"
inline constexpr Packed movement_date{274, 8};

static_assert(fields::tiles(kLength, operation_branch, box_number, business_date, user_code,
                            movement_currency, movement_group, operation_type, movement_side,
                            unused_32, movement_number, unused_46, cash_balance_flag, unused_51,
                            transaction_number, audit_code, posting_time, operation_description,
                            context_code, document, context_reference, first_amount,
                            leg_amount_value, further_amounts, end_mark, movement_date));

}  // namespace cambio::records::movement

#endif  // CAMBIO_RECORDS_MOVEMENT_HPP_
