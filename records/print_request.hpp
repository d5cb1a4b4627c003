// The print request handed to the host's printer routine Fendralock, 748 bytes: one line of a
// document ("01") or the end of it ("98"). The printer routine may leave values of its own at
// offsets 506-511, 666-667 and 668-747; the voucher routines copy them into the print journal
// after a voucher's first line.
// Described here once for the voucher routines and the host's printer routine.
#ifndef CAMBIO_RECORDS_PRINT_REQUEST_HPP_
#define CAMBIO_RECORDS_PRINT_REQUEST_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"
#include "runtime/fields/layout_check.hpp"

namespace cambio::records::print_request {

using fields::Text;

inline constexpr std::size_t kLength = 748;

inline constexpr Text title{0, 200};
inline constexpr Text line{200, 300};
inline constexpr Text function{500, 2};  // "01" print the line, "98" end of the document
inline constexpr Text document_code{502, 4};
inline constexpr Text zeros_506{506, 4};
inline constexpr Text printer_code{510, 2};  // bytes 43-44 of the printer-assignment record
inline constexpr Text spaces_512{512, 150};
inline constexpr Text zeros_662{662, 2};
inline constexpr Text host_664{664, 2};  // not set by the voucher routines
inline constexpr Text code_666{666, 2};  // "07"
inline constexpr Text spaces_668{668, 80};

static_assert(fields::tiles(kLength, title, line, function, document_code, zeros_506, printer_code,
                            spaces_512, zeros_662, host_664, code_666, spaces_668));

// What the printer routine may leave, copied into the journal.
inline constexpr Text printer_values_506{506, 6};
inline constexpr Text printer_values_666{666, 2};
inline constexpr Text printer_values_668{668, 80};

}  // namespace cambio::records::print_request

#endif  // CAMBIO_RECORDS_PRINT_REQUEST_HPP_
