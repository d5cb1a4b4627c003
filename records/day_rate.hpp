// day-rate: the rates a branch buys and sells a currency at on a day, as `cambio rates set`
// stores them and the counter commands read them: 64 bytes, one record per branch, date and
// currency (the key, offsets 0 to 14).
#ifndef CAMBIO_RECORDS_DAY_RATE_HPP_
#define CAMBIO_RECORDS_DAY_RATE_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"
#include "runtime/fields/layout_check.hpp"

namespace cambio::records::day_rate {

using fields::Packed;
using fields::Text;
using fields::Zoned;

inline constexpr std::size_t kLength = 64;

inline constexpr Text branch_code{0, 4};
inline constexpr Zoned rate_date{4, 8};
inline constexpr Zoned currency_code{12, 3};
inline constexpr Packed buy_rate{15, 15, 5};
inline constexpr Packed sell_rate{23, 15, 5};
inline constexpr Text set_at{31, 16};  // the clock when it was set, YYYYMMDDHHMMSScc
inline constexpr Text spaces_47{47, 17};

static_assert(fields::tiles(kLength, branch_code, rate_date, currency_code, buy_rate, sell_rate,
                            set_at, spaces_47));

}  // namespace cambio::records::day_rate

#endif  // CAMBIO_RECORDS_DAY_RATE_HPP_
