// The business days a branch has closed, HOST\DAYCLOSE.DAT: `cambio day close` closes a day
// once its position report is written, and no posting for that day (nor a reversal of one of
// its operations) is taken afterwards, so the closed day's report stays true; `cambio day
// reopen` opens it again, and every change goes to HOST\DAYS.LOG.
//
//   offset 0   width 4    branch
//          4         8    business date, YYYYMMDD
//          12        1    "C" closed, "O" opened again
//          13        16   when it last changed, YYYYMMDDHHMMSSCC
//
// Key 0, unique: positions 1 to 12.
#ifndef CAMBIO_HOST_OPERATIONS_CLOSED_DAYS_HPP_
#define CAMBIO_HOST_OPERATIONS_CLOSED_DAYS_HPP_

#include <cstddef>
#include <string>
#include <string_view>

#include "cambio/runtime.h"
#include "host/files/host_file_layout.hpp"

namespace cambio::host::closed_days {

inline constexpr std::size_t kLength = 29;
inline constexpr KeySegment kKey[] = {{1, 12, 0}};
inline constexpr HostFileLayout kFile{"HOST\\DAYCLOSE.DAT", kLength, 1024, kKey};
inline constexpr std::string_view kLogPath = "HOST\\DAYS.LOG";

// Whether the branch's day is closed: 0 with *closed set (a root without the file has closed
// none); another status when the file cannot be read, *problem saying so.
CAMBIO_RT_API int day_closed(void* common, std::string_view branch, std::string_view date,
                             bool* closed, std::string* problem);

// Closes (closed true) or opens again the branch's day at the time `stamp` (16 digits), and
// writes one line to the days' log saying so and by whom (the common area's user). The status:
// 0 done; another when the file cannot be used, *problem saying so.
CAMBIO_RT_API int set_day(void* common, std::string_view branch, std::string_view date, bool closed,
                          std::string_view stamp, std::string* problem);

}  // namespace cambio::host::closed_days

#endif  // CAMBIO_HOST_OPERATIONS_CLOSED_DAYS_HPP_
