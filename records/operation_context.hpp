// operation-context: the host's record of the operation at the counter. The module reads the
// fields below and writes only context-amount and routing-letter; every other byte is the host's.
// Described here once for the module, the host's routines and the counter program.
#ifndef CAMBIO_RECORDS_OPERATION_CONTEXT_HPP_
#define CAMBIO_RECORDS_OPERATION_CONTEXT_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"
#include "runtime/fields/layout_check.hpp"

namespace cambio::records::operation_context {

using fields::Packed;
using fields::Text;
using fields::Zoned;

inline constexpr Zoned transaction_number{11, 6};
inline constexpr Zoned context_number{17, 6};
inline constexpr Zoned box_number{23, 3};
inline constexpr Text context_posting_code{26, 3};
inline constexpr Text teller_name{29, 25};
// The local amount of the operation, put there by the counter program before the posting call.
inline constexpr Packed context_amount{84, 15, 2};
inline constexpr Text context_area_1{220, 17};  // passed on by address
inline constexpr Text context_code{237, 3};
inline constexpr Text context_area_2{275, 20};  // passed on by address
inline constexpr Text context_reference{295, 10};
inline constexpr Text routing_letter{484, 1};

// The fields above end here; the host's record is at least this long.
inline constexpr std::size_t kMinimumLength = 485;
// The record as the reference host and the counter program hold it.
inline constexpr std::size_t kLength = 512;

static_assert(fields::in_order(transaction_number, context_number, box_number, context_posting_code,
                               teller_name, context_amount, context_area_1, context_code,
                               context_area_2, context_reference, routing_letter));
static_assert(routing_letter.offset + routing_letter.length == kMinimumLength);

}  // namespace cambio::records::operation_context

#endif  // CAMBIO_RECORDS_OPERATION_CONTEXT_HPP_
