// A branch's note for its vouchers, as the host's VANTA12 keeps it (HOST\BRNOTES.DAT): 128
// bytes, keyed by branch. Described here once for the voucher routines and the host.
#ifndef CAMBIO_RECORDS_BRANCH_NOTE_HPP_
#define CAMBIO_RECORDS_BRANCH_NOTE_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"
#include "runtime/fields/layout_check.hpp"

namespace cambio::records::branch_note {

using fields::Text;

inline constexpr std::size_t kLength = 128;

inline constexpr Text branch_code{0, 4};
inline constexpr Text note{4, 60};  // printed on the voucher; spaces when there is none
inline constexpr Text spaces_64{64, 64};

static_assert(fields::tiles(kLength, branch_code, note, spaces_64));

}  // namespace cambio::records::branch_note

#endif  // CAMBIO_RECORDS_BRANCH_NOTE_HPP_
