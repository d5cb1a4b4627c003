// file-location-record: an entry of the host's file-location table, keyed by routine name.
#ifndef CAMBIO_MODULE_ACCESS_FILE_LOCATION_RECORD_HPP_
#define CAMBIO_MODULE_ACCESS_FILE_LOCATION_RECORD_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"

namespace cambio::fx::file_location_record {

using fields::Text;
using fields::Zoned;

inline constexpr std::size_t kLength = 174;

inline constexpr Text routine_name{0, 8};
inline constexpr Text first_location{8, 44};
inline constexpr Text second_location{52, 44};
inline constexpr Text host_part{96, 70};  // not used by the module
inline constexpr Zoned record_length{166, 4};
inline constexpr Zoned page_size{170, 4};

static_assert(page_size.offset + page_size.width() == kLength);

}  // namespace cambio::fx::file_location_record

#endif  // CAMBIO_MODULE_ACCESS_FILE_LOCATION_RECORD_HPP_
