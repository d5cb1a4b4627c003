// The host's records the voucher routines read (records/operator.hpp, branch_note.hpp,
// branch_parameters.hpp, printer_assignment.hpp), and the size of the buffer each routine keeps
// for them: the host's records fit in these.
#ifndef CAMBIO_MODULE_VOUCHERS_HOST_RECORDS_HPP_
#define CAMBIO_MODULE_VOUCHERS_HOST_RECORDS_HPP_

#include <cstddef>

#include "records/branch_note.hpp"
#include "records/branch_parameters.hpp"
#include "records/operator.hpp"
#include "records/printer_assignment.hpp"

namespace cambio::fx {

namespace user_record {  // KEPLA06, keyed by user-code
inline constexpr std::size_t kBufferLength = 128;
}  // namespace user_record

namespace branch_note {  // VANTA12, keyed by operation-branch
inline constexpr std::size_t kBufferLength = 128;
}  // namespace branch_note

namespace branch_parameters {  // VANTA73, keyed by branch-code
inline constexpr std::size_t kBufferLength = 128;
}  // namespace branch_parameters

namespace printer_assignment = records::printer_assignment;

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_VOUCHERS_HOST_RECORDS_HPP_
