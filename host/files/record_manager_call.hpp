// The reference host's call of the record manager: RECMGR called by name through the run-time,
// like every other routine, so whichever record manager the process provides is the one used.
//
// Arguments as the record manager takes them: operation, status, position block, data, data
// length, key buffer, key number (16-bit binaries where they are numbers), then arg 8 and arg 9.
// Those two are the common area's record-manager-arg-8 (offset 2061) and -arg-9 (offset 2059)
// when the caller has a common area, else two zeroed fields of the call's own. A name that cannot
// be resolved ends the run with a message, as every call by name does.
#ifndef CAMBIO_HOST_FILES_RECORD_MANAGER_CALL_HPP_
#define CAMBIO_HOST_FILES_RECORD_MANAGER_CALL_HPP_

#include <cstdint>

#include "runtime/call_site.hpp"

namespace cambio::host {

class RecordManagerCall {
 public:
  // One call; data_length goes in and comes back as the record manager left it. Answers the
  // status written.
  int operator()(void* common, int operation, char* position_block, char* data,
                 std::uint16_t& data_length, char* key_buffer, int key_number);

  // An operation that names no file (Begin, End and Abort Transaction, Reset).
  int operator()(void* common, int operation);

 private:
  rt::CallSite site_{"RECMGR"};
};

}  // namespace cambio::host

#endif  // CAMBIO_HOST_FILES_RECORD_MANAGER_CALL_HPP_
