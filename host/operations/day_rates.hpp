// The day's buying and selling rates of a branch, HOST\DAYRATES.DAT (records/day_rate.hpp):
// set by `cambio rates set`, read by the counter commands, which post at the day's rate unless
// the teller names another.
#ifndef CAMBIO_HOST_OPERATIONS_DAY_RATES_HPP_
#define CAMBIO_HOST_OPERATIONS_DAY_RATES_HPP_

#include <string>
#include <vector>

#include "cambio/runtime.h"
#include "host/files/host_file_layout.hpp"
#include "records/day_rate.hpp"
#include "runtime/fields/decimal.hpp"

namespace cambio::host::day_rates {

inline constexpr KeySegment kKey[] = {{1, 15, 2}};
inline constexpr HostFileLayout kFile{"HOST\\DAYRATES.DAT", records::day_rate::kLength, 1024, kKey};

struct DayRate {
  std::string branch;    // 4 characters
  std::string date;      // YYYYMMDD
  std::string currency;  // 3 digits
  fields::Decimal buy;
  fields::Decimal sell;
  std::string set_at;
};

// Stores the rates of a branch, date and currency, replacing those set before. A status.
CAMBIO_RT_API int set_rate(void* common, const DayRate& rate);

// The rates of a branch on a day, by currency; a status (0 also when there are none).
CAMBIO_RT_API int rates_of_day(void* common, const std::string& branch, const std::string& date,
                               std::vector<DayRate>* rates);

}  // namespace cambio::host::day_rates

#endif  // CAMBIO_HOST_OPERATIONS_DAY_RATES_HPP_
