// The usage trace: the 328-byte record every routine builds on every call and hands to the host
// (Keplr974, Tobra04) at the end of it. The layout is the host's; described here once for the
// module and the host's trace log.
#ifndef CAMBIO_RECORDS_USAGE_TRACE_HPP_
#define CAMBIO_RECORDS_USAGE_TRACE_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"
#include "runtime/fields/layout_check.hpp"

namespace cambio::records::usage_trace {

using fields::Text;
using fields::Zoned;

inline constexpr std::size_t kLength = 328;

inline constexpr Text audit_id{0, 18};
inline constexpr Zoned user_code{18, 8};
inline constexpr Zoned start_date{26, 8};
inline constexpr Zoned start_time{34, 8};
inline constexpr Zoned end_date{42, 8};
inline constexpr Zoned end_time{50, 8};
inline constexpr Text audit_text{58, 100};
inline constexpr Text reserved_text{158, 100};
inline constexpr Text branch_code{258, 4};
inline constexpr Text trace_name{262, 20};
inline constexpr Zoned audit_code{282, 8};
inline constexpr Zoned reserved_code{290, 2};
inline constexpr Zoned reserved_count{292, 7};
inline constexpr Text reserved_flags{299, 4};
inline constexpr Zoned inserts{303, 7};
inline constexpr Zoned updates{310, 7};
inline constexpr Zoned deletes{317, 7};
inline constexpr Text run_mode{324, 1};
inline constexpr Text filler{325, 3};

static_assert(fields::tiles(kLength, audit_id, user_code, start_date, start_time, end_date,
                            end_time, audit_text, reserved_text, branch_code, trace_name,
                            audit_code, reserved_code, reserved_count, reserved_flags, inserts,
                            updates, deletes, run_mode, filler));

// Never written by the module; handed to Tobra04 as it stands.
inline constexpr std::size_t kExtensionLength = 172;

}  // namespace cambio::records::usage_trace

#endif  // CAMBIO_RECORDS_USAGE_TRACE_HPP_
