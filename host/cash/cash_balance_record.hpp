// The host's side of the teller's cash balance, whose fields are records/cash_balance.hpp: the
// files of the balance routines VANTA02 (HOST\CASHBAL.DAT) and VANTA91 (the balances of the "C"
// module, HOST\CASHBALC.DAT), each looked up in the file-location table under its name, their
// key (positions 1 to 31, unique), and the balance in words.
#ifndef CAMBIO_HOST_CASH_CASH_BALANCE_RECORD_HPP_
#define CAMBIO_HOST_CASH_CASH_BALANCE_RECORD_HPP_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "cambio/runtime.h"
#include "host/files/host_file_layout.hpp"
#include "records/cash_balance.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::cash_balance {

inline constexpr std::size_t kLength = records::cash_balance::kLength;

inline constexpr KeySegment kKey[] = {{1, 31, 0}};
inline constexpr HostFileLayout kFile{"HOST\\CASHBAL.DAT", kLength, 1024, kKey, nullptr, "VANTA02"};
inline constexpr HostFileLayout kModuleCFile{
    "HOST\\CASHBALC.DAT", kLength, 1024, kKey, nullptr, "VANTA91"};

// The balance whose key (branch, user, "00000", box, date, currency: 31 bytes) is `key`, read from
// `file` (kFile or kModuleCFile) into record (kLength bytes), without making a missing file. The
// record manager's status: 0 read; 4 no such balance; 12 no such file.
CAMBIO_RT_API int read_balance(void* common, const HostFileLayout& file, std::string_view key,
                               std::span<char> record);

// One line for a person:
//   0101 user 00000042 box 001 20261222 currency 840  received 1500.00  paid 0.00
CAMBIO_RT_API std::string describe(std::span<const char> record);

}  // namespace cambio::host::cash_balance

#endif  // CAMBIO_HOST_CASH_CASH_BALANCE_RECORD_HPP_
