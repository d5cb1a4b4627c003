// A branch's parameters, as the host's VANTA73 keeps them (HOST\BRPARAMS.DAT): 128 bytes, keyed by
// branch; the narrow voucher reads its number of copies there. Described here once for the
// voucher routines and the host.
#ifndef CAMBIO_RECORDS_BRANCH_PARAMETERS_HPP_
#define CAMBIO_RECORDS_BRANCH_PARAMETERS_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"
#include "runtime/fields/layout_check.hpp"

namespace cambio::records::branch_parameters {

using fields::Text;

inline constexpr std::size_t kLength = 128;

inline constexpr Text branch_code{0, 4};
inline constexpr Text branch_name{4, 20};
inline constexpr Text copies{24, 2};  // "01" to "09"; anything else prints one copy
inline constexpr Text spaces_26{26, 102};

static_assert(fields::tiles(kLength, branch_code, branch_name, copies, spaces_26));

}  // namespace cambio::records::branch_parameters

#endif  // CAMBIO_RECORDS_BRANCH_PARAMETERS_HPP_
