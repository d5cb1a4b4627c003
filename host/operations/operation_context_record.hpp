// operation-context: the reference host's record of the operation at the counter, 512 bytes,
// filled by the host's counter program and handed to the posting routines. The module reads
// the fields below and writes only context-amount and routing-letter; every other byte is the
// host's.
#ifndef CAMBIO_HOST_OPERATIONS_OPERATION_CONTEXT_RECORD_HPP_
#define CAMBIO_HOST_OPERATIONS_OPERATION_CONTEXT_RECORD_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"

namespace cambio::host::operation_context {

inline constexpr std::size_t kLength = 512;

inline constexpr fields::Zoned kTransactionNumber{11, 6};
inline constexpr fields::Zoned kContextNumber{17, 6};
inline constexpr fields::Zoned kBoxNumber{23, 3};
inline constexpr fields::Text kContextPostingCode{26, 3};
inline constexpr fields::Text kTellerName{29, 25};
// The local amount of the operation, put there by the counter program before the posting call.
inline constexpr fields::Packed kContextAmount{84, 15, 2};
inline constexpr fields::Text kContextArea1{220, 17};
inline constexpr fields::Text kContextCode{237, 3};
inline constexpr fields::Text kContextArea2{275, 20};
inline constexpr fields::Text kContextReference{295, 10};
inline constexpr fields::Text kRoutingLetter{484, 1};

static_assert(kRoutingLetter.offset + kRoutingLetter.length <= kLength);

}  // namespace cambio::host::operation_context

#endif  // CAMBIO_HOST_OPERATIONS_OPERATION_CONTEXT_RECORD_HPP_
