// The position report's parameters, ZUVOT02A (common area, period-summary-switch,
// internal-operations-switch, from-date, to-date): each passed by reference on its own, kept
// here side by side as a caller keeps them, 18 bytes.
#ifndef CAMBIO_RECORDS_REPORT_PARAMETERS_HPP_
#define CAMBIO_RECORDS_REPORT_PARAMETERS_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"
#include "runtime/fields/layout_check.hpp"

namespace cambio::records::report_parameters {

using fields::Text;
using fields::Zoned;

inline constexpr std::size_t kLength = 18;

// "N": no totals of the whole period at the end of each group.
inline constexpr Text period_summary_switch{0, 1};
// "N": the branch's internal operations are listed too.
inline constexpr Text internal_operations_switch{1, 1};
inline constexpr Zoned from_date{2, 8};
inline constexpr Zoned to_date{10, 8};

static_assert(fields::tiles(kLength, period_summary_switch, internal_operations_switch, from_date,
                            to_date));

}  // namespace cambio::records::report_parameters

#endif  // CAMBIO_RECORDS_REPORT_PARAMETERS_HPP_
