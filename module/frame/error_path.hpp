// The common error path: a record-manager failure that a routine does not handle itself is
// shown to the operator. The routine's name goes into its routine-name field, KEPLR31 gets the
// common area, that field, and the failed operation and status as 16-bit binaries, and KEPLR31
// is cancelled. Nothing is read back; the caller goes on to its exit sequence or wherever its
// own logic says.
#ifndef CAMBIO_MODULE_FRAME_ERROR_PATH_HPP_
#define CAMBIO_MODULE_FRAME_ERROR_PATH_HPP_

#include <cstdint>
#include <string_view>

#include "module/frame/host_calls.hpp"

namespace cambio::fx {

// routine_name_field: the routine's 8-byte routine-name field; routine_name: what goes in it
// ("ZUVOA01 ", "KEPLA02 ").
void report_record_manager_failure(Keplr31& keplr31, void* common, char* routine_name_field,
                                   std::string_view routine_name, std::int16_t operation,
                                   std::int16_t status);

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_FRAME_ERROR_PATH_HPP_
