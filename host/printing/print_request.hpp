// The print request the module passes to the printer routine Fendralock, 748 bytes: one line of
// a document, or the document's end.
//
//   offset 0    width 200  document title
//          200        300  the line to print
//          500        2    function: "01" print the line, "98" end of the document
//          502        4    document code ("0138" the wide voucher, "0038" the narrow one)
//          506        4    "0000"               the reference host leaves the spool file's
//          510        2    the printer's code   sequence number (6 digits) over these two
//          512        150  spaces
//          662        2    "00"
//          664        2    not set by the caller
//          666        2    "07", left as it is
//          668        80   spaces; the reference host leaves here the spool file's host path
#ifndef CAMBIO_HOST_PRINTING_PRINT_REQUEST_HPP_
#define CAMBIO_HOST_PRINTING_PRINT_REQUEST_HPP_

#include <cstddef>
#include <string_view>

#include "runtime/fields/fields.hpp"

namespace cambio::host::print_request {

inline constexpr std::size_t kLength = 748;

inline constexpr fields::Text kTitle{0, 200};
inline constexpr fields::Text kLine{200, 300};
inline constexpr fields::Text kFunction{500, 2};
inline constexpr fields::Text kDocumentCode{502, 4};
inline constexpr fields::Text kPrinterCode{510, 2};
// What the reference host leaves after a call.
inline constexpr fields::Zoned kSpoolSequence{506, 6};
inline constexpr fields::Text kMark{666, 2};
inline constexpr fields::Text kSpoolPath{668, 80};

inline constexpr std::string_view kPrintLine = "01";
inline constexpr std::string_view kEndOfDocument = "98";
inline constexpr std::string_view kMarkValue = "07";

}  // namespace cambio::host::print_request

#endif  // CAMBIO_HOST_PRINTING_PRINT_REQUEST_HPP_
