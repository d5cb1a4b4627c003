// The accounting configuration of a branch, as the host's GLIRA133 keeps it (HOST\ACCTCONF.DAT):
// 64 bytes, keyed by branch. Described here once for the posting routines and the host.
#ifndef CAMBIO_RECORDS_ACCOUNTING_CONFIGURATION_HPP_
#define CAMBIO_RECORDS_ACCOUNTING_CONFIGURATION_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"
#include "runtime/fields/layout_check.hpp"

namespace cambio::records::accounting_configuration {

using fields::Text;

inline constexpr std::size_t kLength = 64;

inline constexpr Text branch_code{0, 4};
inline constexpr Text branch_name{4, 22};
// Two characters: "01" layout 1, "11" layout 2 (the posting takes "10" and below for layout 1,
// above it for layout 2).
inline constexpr Text account_layout{26, 2};
inline constexpr Text spaces_28{28, 36};

static_assert(fields::tiles(kLength, branch_code, branch_name, account_layout, spaces_28));

}  // namespace cambio::records::accounting_configuration

#endif  // CAMBIO_RECORDS_ACCOUNTING_CONFIGURATION_HPP_
