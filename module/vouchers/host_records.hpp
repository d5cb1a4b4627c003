// The host's records the voucher routines read, as far as they use them, and the size of the
// buffer each routine keeps for them (the host's records fit in these).
#ifndef CAMBIO_MODULE_VOUCHERS_HOST_RECORDS_HPP_
#define CAMBIO_MODULE_VOUCHERS_HOST_RECORDS_HPP_

#include <cstddef>

namespace cambio::fx {

namespace user_record {  // KEPLA06, keyed by user-code
inline constexpr std::size_t kBufferLength = 128;
inline constexpr std::size_t kVoucherPrinterType = 9;
}  // namespace user_record

namespace branch_note {  // VANTA12, keyed by operation-branch
inline constexpr std::size_t kBufferLength = 128;
inline constexpr std::size_t kNote = 4;
inline constexpr std::size_t kNoteLength = 60;
}  // namespace branch_note

namespace branch_parameters {  // VANTA73, keyed by branch-code
inline constexpr std::size_t kBufferLength = 128;
inline constexpr std::size_t kCopies = 24;  // two digits
}  // namespace branch_parameters

// The printer-assignment record: through KEPLA54 / Kepla148 with an 8-character key, through
// KEPLA118 / Kepla149 with a 12-character key (user-code and box-code) and the same 139 bytes
// after it. Bytes 43-44 of the 8-character-key layout go into every print request.
namespace printer_assignment {
inline constexpr std::size_t kLength = 151;
inline constexpr std::size_t kWideKeyLength = 12;
inline constexpr std::size_t kAfterWideKey = 139;
inline constexpr std::size_t kPrinterBytes = 43;  // two bytes
inline constexpr std::size_t kWorkAreaLength = 80;
}  // namespace printer_assignment

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_VOUCHERS_HOST_RECORDS_HPP_
