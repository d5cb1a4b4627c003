/*
 * Turns a record-manager operation given as native integers into the nine by-address arguments of
 * the call. The numbers go into two-byte fields, the call is made through site_, and length and
 * status are read back from the same fields. The form for operations without a file only fills in
 * blank arguments and uses the full form.
 */
#include "host/files/record_manager_call.hpp"

#include <cstring>

#include "cambio/recmgr.h"
#include "records/common_area.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host {
namespace {

// The common-area fields passed on to the record manager.
constexpr std::size_t kArg8Offset = records::common_area::record_manager_arg_8.offset;
constexpr std::size_t kArg9Offset = records::common_area::record_manager_arg_9.offset;

struct Binary16 {
  char bytes[2] = {0, 0};
  void set(std::int64_t value) {
    fields::write(fields::Record(bytes, 2), fields::Binary16{0}, value);
  }
  std::int16_t get() const {
    return fields::read(fields::ConstRecord(bytes, 2), fields::Binary16{0});
  }
};

}  // namespace

int RecordManagerCall::operator()(void* common, int operation, char* position_block, char* data,
                                  std::uint16_t& data_length, char* key_buffer, int key_number) {
  Binary16 op, status, length, key;
  op.set(operation);
  length.set(data_length);
  key.set(key_number);
  char no_arg8[2] = {0, 0};
  char no_arg9[2] = {0, 0};
  // These point straight into the caller's common area, so whatever the call writes to arg 8 or
  // arg 9 lands there.
  char* arg8 = common != nullptr ? static_cast<char*>(common) + kArg8Offset : no_arg8;
  char* arg9 = common != nullptr ? static_cast<char*>(common) + kArg9Offset : no_arg9;
  site_(op.bytes, status.bytes, position_block, data, length.bytes, key_buffer, key.bytes, arg8,
        arg9);
  // get() answers a signed value; the cast turns -25536 back into the length 40000.
  data_length = static_cast<std::uint16_t>(length.get());
  return status.get();
}

int RecordManagerCall::operator()(void* common, int operation) {
  // The block lasts for this call only, so no position carries over.
  char block[RECMGR_POSITION_BLOCK_SIZE] = {};
  char data[1] = {0};
  char key[44];
  std::memset(key, ' ', sizeof key);
  std::uint16_t length = 0;
  return (*this)(common, operation, block, data, length, key, 0);
}

}  // namespace cambio::host
