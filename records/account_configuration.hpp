// The account-configuration record of the files of ZUVOA04 and ZUVOA08: one record per branch
// and currency, 267 bytes, keyed uniquely by its first 7 bytes.
// Described here once for the module and the commands that set a branch up.
#ifndef CAMBIO_RECORDS_ACCOUNT_CONFIGURATION_HPP_
#define CAMBIO_RECORDS_ACCOUNT_CONFIGURATION_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"

namespace cambio::records::account_configuration {

using fields::Text;
using fields::Zoned;

inline constexpr std::size_t kLength = 267;

inline constexpr Text operation_branch{0, 4};
inline constexpr Zoned currency_code{4, 3};
inline constexpr Text local_position_account{7, 30};
inline constexpr Text foreign_position_account{37, 30};
inline constexpr Text local_cash_account{127, 30};
inline constexpr Text foreign_cash_account{157, 30};

}  // namespace cambio::records::account_configuration

#endif  // CAMBIO_RECORDS_ACCOUNT_CONFIGURATION_HPP_
