// The vouchers of posted operations that could not be printed, HOST\UNPRINT.DAT: the records the
// counter handed to the voucher routine ZUVOR08 for an operation whose voucher did not reach the
// spool whole (a full disk), kept so that the voucher can be printed later exactly as the
// posting would have printed it (`cambio reprint`). The print journal cannot stand in for it:
// the voucher routine journals a line only once the printer took it.
//
//   offset 0    width 4    branch
//          4          8    business date, YYYYMMDD
//          12         6    transaction number
//          18         1    "1" waiting to be printed, "2" printed since
//          19         853  the voucher's records: operation-context (512), exchange-movement
//                          (128), the currency-table record (64), exchange-amounts (149)
//
// Key 0, unique: positions 1 to 18.
#ifndef CAMBIO_HOST_PRINTING_UNPRINTED_VOUCHERS_HPP_
#define CAMBIO_HOST_PRINTING_UNPRINTED_VOUCHERS_HPP_

#include <cstddef>
#include <string>
#include <string_view>

#include "cambio/runtime.h"
#include "host/files/host_file_layout.hpp"

namespace cambio::host::unprinted_vouchers {

inline constexpr std::size_t kContextLength = 512;
inline constexpr std::size_t kMovementLength = 128;
inline constexpr std::size_t kCurrencyLength = 64;
inline constexpr std::size_t kAmountsLength = 149;
inline constexpr std::size_t kKeyLength = 18;
inline constexpr std::size_t kLength =
    kKeyLength + 1 + kContextLength + kMovementLength + kCurrencyLength + kAmountsLength;
inline constexpr KeySegment kKey[] = {{1, kKeyLength, 0}};
inline constexpr HostFileLayout kFile{"HOST\\UNPRINT.DAT", kLength, 4096, kKey};

struct Voucher {
  std::string context, movement, currency, amounts;  // each of its length above
};

// Keeps the records of the voucher of branch, date and transaction, waiting (a voucher kept
// before under that key is replaced). A status: 0 kept.
CAMBIO_RT_API int keep_unprinted_voucher(void* common, std::string_view branch,
                                         std::string_view date, std::string_view transaction,
                                         const Voucher& voucher);

// The records of that voucher while it waits: 0 and *voucher filled; 4 when none waits (or it
// was printed since); 12 when there is no file; another status when it cannot be read.
CAMBIO_RT_API int find_unprinted_voucher(void* common, std::string_view branch,
                                         std::string_view date, std::string_view transaction,
                                         Voucher* voucher);

// Marks that voucher printed. A status: 0 marked, 4 none waited.
CAMBIO_RT_API int mark_voucher_printed(void* common, std::string_view branch, std::string_view date,
                                       std::string_view transaction);

}  // namespace cambio::host::unprinted_vouchers

#endif  // CAMBIO_HOST_PRINTING_UNPRINTED_VOUCHERS_HPP_
