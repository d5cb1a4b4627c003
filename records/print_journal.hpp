// The print-journal record, 567 bytes, one per printed line of a voucher, written through the
// host's Vanta87 so the host can reprint the voucher: the journal's first record of a voucher
// holds line 1 with "COPIA" (wide voucher) and its fifth line 5 with "COPIA" (narrow voucher).
// Described here once for the voucher routines, which write it, and the host, which keeps it and
// prints vouchers again from it.
#ifndef CAMBIO_RECORDS_PRINT_JOURNAL_HPP_
#define CAMBIO_RECORDS_PRINT_JOURNAL_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"
#include "runtime/fields/layout_check.hpp"

namespace cambio::records::print_journal {

using fields::Packed;
using fields::Text;

inline constexpr std::size_t kLength = 567;

inline constexpr Text branch_code{0, 4};
inline constexpr Text business_date{4, 8};
inline constexpr Text box{12, 6};             // "000" and box-number
inline constexpr Text routing{18, 2};         // routing-letter and a space
inline constexpr Text movement_group{20, 4};  // "0" and movement-group
inline constexpr Text movement_code{24, 6};   // "0" and movement-code
inline constexpr Text operation_type{30, 4};  // "00" and operation-type
inline constexpr Text transaction{34, 8};     // "00" and transaction-number
inline constexpr Text zeros_42{42, 16};
// "00000000" for the first line of a voucher, then one more per line across its copies.
inline constexpr Text line_counter{58, 8};
inline constexpr Text description{66, 35};  // operation-description and 10 spaces
inline constexpr Text layout_code{101, 2};  // "NT" wide, "TI" narrow
inline constexpr Text printer_values_506{103, 6};
inline constexpr Text printer_values_666{109, 2};
inline constexpr Text printer_values_668{111, 100};  // 80 and 20 spaces
inline constexpr Text document_code{211, 4};
inline constexpr Text printed_line{215, 220};
inline constexpr Text writer{435, 35};
inline constexpr Text customer_name{470, 60};      // 30 and 30 spaces
inline constexpr Text currency{530, 4};            // "0" and currency-code
inline constexpr Packed local_amount{534, 15, 2};  // copied byte for byte from the operation
inline constexpr Text spaces_542{542, 5};
inline constexpr Packed user_code{547, 8};
inline constexpr Packed audit_code{552, 8};
inline constexpr Packed write_time{557, 8};
inline constexpr Packed write_date{562, 8};

static_assert(fields::tiles(kLength, branch_code, business_date, box, routing, movement_group,
                            movement_code, operation_type, transaction, zeros_42, line_counter,
                            description, layout_code, printer_values_506, printer_values_666,
                            printer_values_668, document_code, printed_line, writer, customer_name,
                            currency, local_amount, spaces_542, user_code, audit_code, write_time,
                            write_date));

}  // namespace cambio::records::print_journal

#endif  // CAMBIO_RECORDS_PRINT_JOURNAL_HPP_
