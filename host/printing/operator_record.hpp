// The operators of the counter, HOST\OPERATOR.DAT, served by KEPLA06: one record of 128 bytes
// per operator. The voucher routines read it for the operator's voucher printer.
//
// Its fields are records/operator.hpp.
//
// Key 0, unique: positions 1 to 8, the user code. The file is looked up in the file-location
// table under KEPLA06.
#ifndef CAMBIO_HOST_PRINTING_OPERATOR_RECORD_HPP_
#define CAMBIO_HOST_PRINTING_OPERATOR_RECORD_HPP_

#include <cstddef>
#include <string>
#include <string_view>

#include "host/files/host_file_layout.hpp"
#include "records/operator.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::operators {

inline constexpr std::size_t kLength = records::operator_record::kLength;

inline constexpr std::string_view kPath = "HOST\\OPERATOR.DAT";
inline constexpr KeySegment kKey[] = {{1, 8, 0}};
inline constexpr HostFileLayout kFile{kPath, kLength, 1024, kKey, nullptr, "KEPLA06"};

// An operator's record, spaces where it has no field.
std::string make(std::string_view user_code, std::string_view printer_type, std::string_view name);

}  // namespace cambio::host::operators

#endif  // CAMBIO_HOST_PRINTING_OPERATOR_RECORD_HPP_
