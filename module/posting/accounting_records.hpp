// The two records of the host's accounting module the posting routines read: the accounting
// configuration of a branch (through GLIRA133, keyed by branch code) and the accounting rate
// record the host passes in (the buffer of GLIRA16).
#ifndef CAMBIO_MODULE_POSTING_ACCOUNTING_RECORDS_HPP_
#define CAMBIO_MODULE_POSTING_ACCOUNTING_RECORDS_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"

namespace cambio::fx {

namespace accounting_configuration {
inline constexpr fields::Text branch_code{0, 4};
// "10" or below (character by character) selects layout 1, above it layout 2.
inline constexpr fields::Text account_layout{26, 2};
// The buffer the posting routine keeps for the host's record.
inline constexpr std::size_t kBufferLength = 256;
}  // namespace accounting_configuration

namespace accounting_rate_record {
inline constexpr fields::Packed accounting_rate{15, 11, 6};
}  // namespace accounting_rate_record

// The rate record of the operation: the exchange rate in its bytes at offsets 2 to 9.
namespace rate_record {
inline constexpr fields::Packed exchange_rate{2, 15, 5};
}  // namespace rate_record

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_POSTING_ACCOUNTING_RECORDS_HPP_
