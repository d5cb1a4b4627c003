// operation-context: the host's record of the operation at the counter. The module reads the
// fields below and writes only context-amount and routing-letter; every other byte is the host's.
#ifndef CAMBIO_MODULE_ACCESS_OPERATION_CONTEXT_HPP_
#define CAMBIO_MODULE_ACCESS_OPERATION_CONTEXT_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"

namespace cambio::fx::operation_context {

using fields::Packed;
using fields::Text;
using fields::Zoned;

inline constexpr Zoned transaction_number{11, 6};
inline constexpr Zoned context_number{17, 6};
inline constexpr Zoned box_number{23, 3};
inline constexpr Text context_posting_code{26, 3};
inline constexpr Text teller_name{29, 25};
inline constexpr Packed context_amount{84, 15, 2};
inline constexpr std::size_t context_area_1 = 220;  // passed on by address
inline constexpr Text context_code{237, 3};
inline constexpr std::size_t context_area_2 = 275;  // passed on by address
inline constexpr Text context_reference{295, 10};
inline constexpr Text routing_letter{484, 1};

// The fields above end here; the host's record is at least this long.
inline constexpr std::size_t kMinimumLength = 485;

}  // namespace cambio::fx::operation_context

#endif  // CAMBIO_MODULE_ACCESS_OPERATION_CONTEXT_HPP_
