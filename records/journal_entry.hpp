// The posting journal's entry: 3571 bytes, one per record the posting routines write, in a
// record-manager file of the host whose key covers the first 61 bytes (audit-id to
// journal-writer), so entries of the same hundredth of a second differ by their sequence.
// Described here once for the module, which writes the entries, and the host, which lists them.
#ifndef CAMBIO_RECORDS_JOURNAL_ENTRY_HPP_
#define CAMBIO_RECORDS_JOURNAL_ENTRY_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"
#include "runtime/fields/layout_check.hpp"

namespace cambio::records::journal_entry {

using fields::Packed;
using fields::Text;
using fields::Zoned;

inline constexpr std::size_t kLength = 3571;

inline constexpr Text audit_id{0, 18};
inline constexpr Text journal_target{18, 10};  // the routine the data was written through
inline constexpr Zoned entry_date{28, 8};
inline constexpr Zoned entry_time{36, 8};
inline constexpr Zoned journal_kind{44, 2};  // "00" inserted, "01" updated
inline constexpr Zoned journal_sequence{46, 5};
inline constexpr Text journal_writer{51, 10};  // the routine that writes the entry
inline constexpr Text data{61, 3500};
inline constexpr Packed user_code{3561, 8};
inline constexpr Packed audit_code{3566, 8};

static_assert(fields::tiles(kLength, audit_id, journal_target, entry_date, entry_time, journal_kind,
                            journal_sequence, journal_writer, data, user_code, audit_code));

}  // namespace cambio::records::journal_entry

#endif  // CAMBIO_RECORDS_JOURNAL_ENTRY_HPP_
