/*
 * Packs a failed operation and its status into two-byte binaries on the stack and passes them by
 * address to KEPLR31.
 */
#include "module/frame/error_path.hpp"

#include "runtime/fields/fields.hpp"

namespace cambio::fx {

void report_record_manager_failure(Keplr31& keplr31, void* common, char* routine_name_field,
                                   std::string_view routine_name, std::int16_t operation,
                                   std::int16_t status) {
  constexpr fields::Text kRoutineName{0, 8};
  constexpr fields::Binary16 kValue{0};
  // This overwrites the caller's own field and the name stays there, so TransferMerge sets its
  // name again before each lookup.
  fields::write(fields::Record(routine_name_field, 8), kRoutineName, routine_name);
  char operation_binary[2];
  char status_binary[2];
  fields::write(fields::Record(operation_binary, 2), kValue, operation);
  fields::write(fields::Record(status_binary, 2), kValue, status);
  keplr31(common, routine_name_field, operation_binary, status_binary);
  Keplr31::cancel();
}

}  // namespace cambio::fx
