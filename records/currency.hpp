// currency-record: a record of the host's currency table; its first seven bytes are the key.
// Described here once for the module, which reads it, and the host's table (GLIRA15), whose
// records are these fields followed by spaces up to the file's record length.
#ifndef CAMBIO_RECORDS_CURRENCY_HPP_
#define CAMBIO_RECORDS_CURRENCY_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"
#include "runtime/fields/layout_check.hpp"

namespace cambio::records::currency {

using fields::Text;
using fields::Zoned;

inline constexpr Text operation_branch{0, 4};
inline constexpr Zoned currency_code{4, 3};
inline constexpr Text currency_name{7, 20};
inline constexpr Text currency_symbol{27, 3};

inline constexpr std::size_t kMinimumLength = 30;
static_assert(fields::tiles(kMinimumLength, operation_branch, currency_code, currency_name,
                            currency_symbol));

}  // namespace cambio::records::currency

#endif  // CAMBIO_RECORDS_CURRENCY_HPP_
