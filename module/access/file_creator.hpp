// ZUVOR01, the file creator: makes a missing record file of the module with the key layout of
// the access module that owns it.
//
// Parameters: common area, requester (8), routine name of the access module (8), file path
// (44), record length and page size (16-bit binaries), result (2): "00" created, "08" the
// routine name has no key layout, "09" the record manager refused the Create (reported once
// under the access module's routine name). With the common area's create-delegate-flag "S" the
// request first goes to the host's Keplr776 with the same seven parameters; when the flag is
// still "S" and the result "00" afterwards, the creator returns at once, with no usage trace.
#ifndef CAMBIO_MODULE_ACCESS_FILE_CREATOR_HPP_
#define CAMBIO_MODULE_ACCESS_FILE_CREATOR_HPP_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cambio::fx {

// The file specification Create receives for an access module's file, or nothing for a routine
// name without a key layout.
std::optional<std::string> file_specification(std::string_view routine_name,
                                              std::int16_t record_length, std::int16_t page_size);

}  // namespace cambio::fx

extern "C" int ZUVOR01(void* common, void* requester, void* routine_name, void* file_path,
                       void* record_length, void* page_size, void* result);

#endif  // CAMBIO_MODULE_ACCESS_FILE_CREATOR_HPP_
