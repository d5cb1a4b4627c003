// A printer assignment, as the host's KEPLA54 and Kepla148 (8-character key: station or operator)
// and KEPLA118 and Kepla149 (12-character key: user code and box code) keep them: 151 bytes. With
// the longer key the same 139 bytes follow the key. Described here once for the voucher routines
// and the host; the fields below are those of the 8-character-key layout.
#ifndef CAMBIO_RECORDS_PRINTER_ASSIGNMENT_HPP_
#define CAMBIO_RECORDS_PRINTER_ASSIGNMENT_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"
#include "runtime/fields/layout_check.hpp"

namespace cambio::records::printer_assignment {

using fields::Text;

inline constexpr std::size_t kLength = 151;
inline constexpr std::size_t kStationKeyLength = 8;
inline constexpr std::size_t kBoxKeyLength = 12;
inline constexpr std::size_t kAfterBoxKey = kLength - kBoxKeyLength;  // 139

inline constexpr Text key{0, kStationKeyLength};
inline constexpr Text description{8, 35};   // printer name and description
inline constexpr Text printer_code{43, 2};  // goes into every print request
inline constexpr Text further_fields{45, 106};

// The work area every printer-assignment routine is passed after the record: the caller's.
inline constexpr std::size_t kWorkAreaLength = 80;

static_assert(fields::tiles(kLength, key, description, printer_code, further_fields));

}  // namespace cambio::records::printer_assignment

#endif  // CAMBIO_RECORDS_PRINTER_ASSIGNMENT_HPP_
