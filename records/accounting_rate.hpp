// An accounting exchange rate of a branch and currency, as the host's GLIRA16 keeps it
// (HOST\ACCTRATE.DAT): 64 bytes, keyed by branch and currency; the rate the accounting values
// foreign lines at. Described here once for the posting routines and the host.
#ifndef CAMBIO_RECORDS_ACCOUNTING_RATE_HPP_
#define CAMBIO_RECORDS_ACCOUNTING_RATE_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"
#include "runtime/fields/layout_check.hpp"

namespace cambio::records::accounting_rate {

using fields::Packed;
using fields::Text;
using fields::Zoned;

inline constexpr std::size_t kLength = 64;

inline constexpr Text branch_code{0, 4};
inline constexpr Zoned currency{4, 3};
inline constexpr Zoned rate_date{7, 8};  // the date the rate was set, YYYYMMDD
inline constexpr Packed accounting_rate{15, 11, 6};
inline constexpr Text spaces_21{21, 43};

static_assert(fields::tiles(kLength, branch_code, currency, rate_date, accounting_rate, spaces_21));

}  // namespace cambio::records::accounting_rate

#endif  // CAMBIO_RECORDS_ACCOUNTING_RATE_HPP_
