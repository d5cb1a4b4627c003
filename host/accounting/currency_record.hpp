// The host's currency table HOST\CURRENCY.DAT, served by GLIRA15: one record of 64 bytes per
// branch and currency, whose name the position report prints in its currency headings.
//
// Its fields are records/currency.hpp, followed by spaces.
//
// Key 0, unique: positions 1 to 7, branch and currency. The file is looked up in the
// file-location table under GLIRA15.
#ifndef CAMBIO_HOST_ACCOUNTING_CURRENCY_RECORD_HPP_
#define CAMBIO_HOST_ACCOUNTING_CURRENCY_RECORD_HPP_

#include <cstddef>
#include <string_view>

#include "host/files/host_file_layout.hpp"
#include "records/currency.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::currency {

inline constexpr std::size_t kLength = 64;

inline constexpr std::size_t kKeyLength = 7;

inline constexpr std::string_view kPath = "HOST\\CURRENCY.DAT";
inline constexpr KeySegment kKey[] = {{1, kKeyLength, 0}};
inline constexpr HostFileLayout kFile{kPath, kLength, 1024, kKey, nullptr, "GLIRA15"};

}  // namespace cambio::host::currency

#endif  // CAMBIO_HOST_ACCOUNTING_CURRENCY_RECORD_HPP_
