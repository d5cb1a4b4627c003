// The fields of the host's common area that the reference host's routines read and write. The
// common area is the host's own record of 250542 bytes, passed first to every routine; a
// routine touches only the fields it names here and leaves every other byte as it found it.
#ifndef CAMBIO_HOST_SYSTEM_COMMON_FIELDS_HPP_
#define CAMBIO_HOST_SYSTEM_COMMON_FIELDS_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"

namespace cambio::host::common_area {

inline constexpr std::size_t kLength = 250'542;

// The workstation the call comes from.
inline constexpr fields::Text kStation{11, 8};
inline constexpr fields::Text kBranchCode{24, 4};
inline constexpr fields::Zoned kBusinessDate{98, 8};
inline constexpr fields::Text kUserCode{165, 8};
inline constexpr fields::Text kAuditCode{181, 8};
inline constexpr fields::Text kPostingContext{216, 88};
// Passed on to the record manager as its arguments 9 and 8.
inline constexpr fields::Binary16 kRecordManagerArg9{2059};
inline constexpr fields::Binary16 kRecordManagerArg8{2061};
// "1": the posting routines copy every record they write into the posting journal.
inline constexpr fields::Text kJournalSwitch{2076, 1};
// "0" no error; the host's routines set "1" when they refuse or fail.
inline constexpr fields::Text kErrorFlag{2122, 1};
inline constexpr fields::Text kJournalPath{2123, 44};
inline constexpr fields::Binary16 kJournalKeyNumber{2167};
inline constexpr fields::Binary16 kJournalLength{2169};
inline constexpr fields::Bytes kJournalPositionBlock{2171, 128};

}  // namespace cambio::host::common_area

#endif  // CAMBIO_HOST_SYSTEM_COMMON_FIELDS_HPP_
