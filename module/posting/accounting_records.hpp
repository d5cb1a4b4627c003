// The records of the host's accounting module the posting routines read (records/): the
// accounting configuration of a branch (through GLIRA133, keyed by branch code), the accounting
// rate record the host passes in (the buffer of GLIRA16) and the operation's rate record; and
// the buffer the posting routine keeps for the configuration.
#ifndef CAMBIO_MODULE_POSTING_ACCOUNTING_RECORDS_HPP_
#define CAMBIO_MODULE_POSTING_ACCOUNTING_RECORDS_HPP_

#include <cstddef>

#include "records/accounting_configuration.hpp"
#include "records/accounting_rate.hpp"
#include "records/rate_record.hpp"

namespace cambio::fx {

namespace accounting_configuration {
using records::accounting_configuration::account_layout;
using records::accounting_configuration::branch_code;
// The buffer the posting routine keeps for the host's record.
inline constexpr std::size_t kBufferLength = 256;
}  // namespace accounting_configuration

namespace accounting_rate_record = records::accounting_rate;
namespace rate_record = records::rate_record;

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_POSTING_ACCOUNTING_RECORDS_HPP_
