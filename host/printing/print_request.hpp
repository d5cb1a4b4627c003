// The print request the module passes to the printer routine Fendralock, 748 bytes: one line of
// a document, or the document's end.
//
// Its fields are records/print_request.hpp. The reference host's printer routine leaves the
// spool file's sequence number (6 digits) over offsets 506-511 (the caller's "0000" and printer
// code) and the spool file's host path over 668-747.
#ifndef CAMBIO_HOST_PRINTING_PRINT_REQUEST_HPP_
#define CAMBIO_HOST_PRINTING_PRINT_REQUEST_HPP_

#include <cstddef>
#include <string_view>

#include "records/print_request.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::print_request {

inline constexpr std::size_t kLength = records::print_request::kLength;

// What the reference host leaves after a call.
inline constexpr fields::Zoned kSpoolSequence{records::print_request::printer_values_506.offset,
                                              records::print_request::printer_values_506.length};

inline constexpr std::string_view kPrintLine = "01";
inline constexpr std::string_view kEndOfDocument = "98";
inline constexpr std::string_view kMarkValue = "07";

}  // namespace cambio::host::print_request

#endif  // CAMBIO_HOST_PRINTING_PRINT_REQUEST_HPP_
