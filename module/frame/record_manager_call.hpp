// The call site of the record manager: RECMGR (operation, status, position block, data buffer,
// data length, key buffer, key number, arg 8, arg 9), the last two being the common area's
// record-manager-arg-8 and record-manager-arg-9, passed by address. Operation, status, data
// length and key number are 16-bit binaries.
#ifndef CAMBIO_MODULE_FRAME_RECORD_MANAGER_CALL_HPP_
#define CAMBIO_MODULE_FRAME_RECORD_MANAGER_CALL_HPP_

#include <cstdint>

#include "runtime/call_site.hpp"

namespace cambio::fx {

class RecordManager {
 public:
  int operator()(void* common, char* operation, char* status, char* position_block, char* data,
                 char* data_length, char* key_buffer, char* key_number);

  // The same call with arguments 8 and 9 given, for a routine that has no common area at hand
  // (one that closes its file while it is cancelled).
  int with_arguments(char* arg_8, char* arg_9, char* operation, char* status, char* position_block,
                     char* data, char* data_length, char* key_buffer, char* key_number) {
    return site_(operation, status, position_block, data, data_length, key_buffer, key_number,
                 arg_8, arg_9);
  }

 private:
  rt::CallSite site_{"RECMGR"};
};

// A 16-bit binary field of private data.
struct Binary16Field {
  char bytes[2] = {0, 0};
  std::int16_t get() const;
  void set(std::int64_t value);
  char* data() { return bytes; }
};

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_FRAME_RECORD_MANAGER_CALL_HPP_
