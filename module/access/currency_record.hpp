// currency-record: a record of the host's currency table; its first seven bytes are the key.
#ifndef CAMBIO_MODULE_ACCESS_CURRENCY_RECORD_HPP_
#define CAMBIO_MODULE_ACCESS_CURRENCY_RECORD_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"

namespace cambio::fx::currency_record {

using fields::Text;
using fields::Zoned;

inline constexpr Text operation_branch{0, 4};
inline constexpr Zoned currency_code{4, 3};
inline constexpr Text currency_name{7, 20};
inline constexpr Text currency_symbol{27, 3};

inline constexpr std::size_t kMinimumLength = 30;

}  // namespace cambio::fx::currency_record

#endif  // CAMBIO_MODULE_ACCESS_CURRENCY_RECORD_HPP_
