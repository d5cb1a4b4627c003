/*
 * Forwards record-manager calls to RECMGR with the last two arguments taken from the common area,
 * and holds 16-bit binaries as two raw bytes.
 */
#include "module/frame/record_manager_call.hpp"

#include "records/common_area.hpp"

namespace cambio::fx {

int RecordManager::operator()(void* common, char* operation, char* status, char* position_block,
                              char* data, char* data_length, char* key_buffer, char* key_number) {
  // Both arguments are addresses inside the caller's common area, so it must be present and
  // outlive the call.
  char* area = static_cast<char*>(common);
  return site_(operation, status, position_block, data, data_length, key_buffer, key_number,
               area + records::common_area::record_manager_arg_8.offset,
               area + records::common_area::record_manager_arg_9.offset);
}

std::int16_t Binary16Field::get() const {
  return fields::read(fields::ConstRecord(bytes, 2), fields::Binary16{0});
}

void Binary16Field::set(std::int64_t value) {
  fields::write(fields::Record(bytes, 2), fields::Binary16{0}, value);
}

}  // namespace cambio::fx
