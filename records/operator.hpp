// An operator of the counter, as the host's KEPLA06 keeps it (HOST\OPERATOR.DAT): 128 bytes,
// keyed by user code. The voucher routines read it for the operator's voucher printer.
// Described here once for the voucher routines and the host.
#ifndef CAMBIO_RECORDS_OPERATOR_HPP_
#define CAMBIO_RECORDS_OPERATOR_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"
#include "runtime/fields/layout_check.hpp"

namespace cambio::records::operator_record {

using fields::Text;

inline constexpr std::size_t kLength = 128;

inline constexpr Text user_code{0, 8};
inline constexpr Text space_8{8, 1};
// "4" the wide printer only; "5" or "7" a narrow voucher printer besides the wide one.
inline constexpr Text voucher_printer_type{9, 1};
inline constexpr Text operator_name{10, 30};
inline constexpr Text spaces_40{40, 88};

static_assert(fields::tiles(kLength, user_code, space_8, voucher_printer_type, operator_name,
                            spaces_40));

}  // namespace cambio::records::operator_record

#endif  // CAMBIO_RECORDS_OPERATOR_HPP_
