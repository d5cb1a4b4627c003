// file-location-record: an entry of the host's file-location table HOST\FILELOC.DAT, keyed by
// routine name (unique, position 1, length 8). Described here once for the module's lookup and
// the host's table routines.
#ifndef CAMBIO_RECORDS_FILE_LOCATION_HPP_
#define CAMBIO_RECORDS_FILE_LOCATION_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"
#include "runtime/fields/layout_check.hpp"

namespace cambio::records::file_location {

using fields::Text;
using fields::Zoned;

inline constexpr std::size_t kLength = 174;

inline constexpr Text routine_name{0, 8};
inline constexpr Text first_location{8, 44};  // the host path of the routine's file, or a folder
inline constexpr Text second_location{52, 44};
inline constexpr Text host_part{96, 70};  // spaces, not used
inline constexpr Zoned record_length{166, 4};
inline constexpr Zoned page_size{170, 4};

static_assert(fields::tiles(kLength, routine_name, first_location, second_location, host_part,
                            record_length, page_size));

}  // namespace cambio::records::file_location

#endif  // CAMBIO_RECORDS_FILE_LOCATION_HPP_
