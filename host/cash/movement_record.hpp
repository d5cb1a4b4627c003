// The movement record of one leg of an operation, 279 bytes, as the posting routines hand it to
// the host's movement routines (movement_files.hpp), which keep it whole. The fields below are
// those a listing shows; the rest of the record is the module's.
#ifndef CAMBIO_HOST_CASH_MOVEMENT_RECORD_HPP_
#define CAMBIO_HOST_CASH_MOVEMENT_RECORD_HPP_

#include <cstddef>
#include <span>
#include <string>

#include "cambio/runtime.h"
#include "runtime/fields/fields.hpp"

namespace cambio::host::movement {

inline constexpr std::size_t kLength = 279;

inline constexpr fields::Text kBranch{0, 4};
inline constexpr fields::Zoned kBoxNumber{4, 3};
inline constexpr fields::Zoned kBusinessDate{7, 8};
inline constexpr fields::Zoned kUserCode{15, 8};
inline constexpr fields::Zoned kCurrency{23, 3};  // "000" local
inline constexpr fields::Zoned kMovementGroup{26, 3};
inline constexpr fields::Zoned kOperationType{29, 2};
inline constexpr fields::Text kSide{31, 1};  // "1" the teller receives, "2" the teller pays
inline constexpr fields::Zoned kTransactionNumber{73, 6};
inline constexpr fields::Text kDescription{95, 25};
// The leg's amount, in its currency: foreign on the first leg, local on the second.
inline constexpr fields::Packed kLegAmount{161, 15, 2};
inline constexpr fields::Packed kMovementDate{274, 8};

static_assert(kMovementDate.offset + kMovementDate.width() == kLength);

// One line for a person:
//   0101 user 00000042 20261222 box 001 currency 840 group 001 type 01 receives
//   transaction 000123  1500.00  COMPRA M.E.  dated 20261222
CAMBIO_RT_API std::string describe(std::span<const char> record);

}  // namespace cambio::host::movement

#endif  // CAMBIO_HOST_CASH_MOVEMENT_RECORD_HPP_
