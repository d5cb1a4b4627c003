// The operations reversed, HOST\REVERSAL.DAT: one record for each purchase or sale that a
// reversal reversed, written in the reversal's own record-manager transaction, so that an
// operation is reversed once however many counters try at the same moment.
//
//   offset 0   width 4   branch
//          4         8   business date of the operation reversed, YYYYMMDD
//          12        6   its transaction number
//          18        6   the reversal's transaction number
//          24        8   the reversal's business date
//
// Key 0, unique: positions 1 to 18. A second reversal of one operation meets the first one's
// record: 5 once it is committed, 84 while the first one's transaction holds it. Either way the
// second one aborts, reads the operation again and finds it reversed.
#ifndef CAMBIO_HOST_OPERATIONS_REVERSALS_HPP_
#define CAMBIO_HOST_OPERATIONS_REVERSALS_HPP_

#include <cstddef>
#include <string>
#include <string_view>

#include "cambio/runtime.h"
#include "host/files/host_file_layout.hpp"

namespace cambio::host::reversals {

inline constexpr std::size_t kLength = 32;
inline constexpr KeySegment kKey[] = {{1, 18, 0}};
inline constexpr HostFileLayout kFile{"HOST\\REVERSAL.DAT", kLength, 1024, kKey};

// Records, inside the caller's transaction, that the operation of branch, date and transaction
// is reversed by the reversal of reversal_date and reversal_transaction. The status: 0 recorded;
// 5, 80, 84, 85 another reversal of it came first (abort, and read the operation again); any
// other: the record manager's status of a file that cannot be used, *problem saying so.
CAMBIO_RT_API int record_reversal(void* common, std::string_view branch, std::string_view date,
                                  std::string_view transaction, std::string_view reversal_date,
                                  std::string_view reversal_transaction, std::string* problem);

}  // namespace cambio::host::reversals

#endif  // CAMBIO_HOST_OPERATIONS_REVERSALS_HPP_
