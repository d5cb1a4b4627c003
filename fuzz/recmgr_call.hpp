// RECMGR called as a caller calls it: every argument in heap storage of exactly the size the
// call claims (the 16-bit binaries in two bytes each, the data buffer in data-length bytes, the
// key buffer in the bytes the caller owns), so AddressSanitizer reports any access past one.
//
// Every call is checked against two promises of the record manager that hold for any input:
// the return value is the status written, and the status is one of the documented ones. A
// broken promise traps.
#ifndef CAMBIO_FUZZ_RECMGR_CALL_HPP_
#define CAMBIO_FUZZ_RECMGR_CALL_HPP_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "cambio/recmgr.h"

namespace cambio::fuzz {

inline constexpr std::size_t kBlockSize = RECMGR_POSITION_BLOCK_SIZE;
inline constexpr std::size_t kPathLength = 44;

// Caller-owned storage of exactly `size` bytes. A size of 0 is a real zero-byte allocation: any
// access to it is reported.
class Buffer {
 public:
  explicit Buffer(std::size_t size = 0, char fill = '\xEE');
  explicit Buffer(std::string_view bytes);
  Buffer(Buffer&&) = default;
  Buffer& operator=(Buffer&&) = default;

  char* data() { return bytes_.get(); }
  const char* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {bytes_.get(), size_}; }
  // Copies as much of `bytes` as fits from the start, leaving the rest as it is.
  void fill_from(std::string_view bytes);

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_;
};

// A position block as a caller first has it: 128 zero bytes.
inline Buffer new_block() { return Buffer(kBlockSize, '\0'); }

// A host path as the key buffer of Open, Create and Set Directory: 44 characters, space-padded.
Buffer path_field(std::string_view host_path);

struct Answer {
  int status = -1;
  int data_len = -1;  // what the data-length field holds afterwards
};

// One call. `data` and `key` may be the same storage or overlap (a caller that passes its
// record as both).
Answer call(int op, char* block, char* data, int data_len, char* key, int key_num);

// A call whose buffers the operation does not use (Close, the transactions, Unlock, Reset).
int call_plain(int op, char* block);
int reset();
int open_file(char* block, std::string_view host_path, int mode);
int create_file(std::string_view host_path, std::string_view definition, int key_num = 0);

bool is_documented_status(int status);

// The reads by key, by position and in record order: the operations a lock bias may go with.
inline bool is_get(int op) {
  return (op >= RECMGR_OP_GET_EQUAL && op <= RECMGR_OP_GET_LAST) || op == RECMGR_OP_GET_DIRECT ||
         op == RECMGR_OP_STEP_NEXT;
}

// Whether the record manager lists this code (with its bias) among its operations.
inline bool is_listed_code(int code) {
  if (code < 0) return false;
  const int op = code % 100;
  const int bias = code - op;
  if (bias > 400) return false;
  if (bias != 0) return is_get(op);
  return op <= RECMGR_OP_STEP_NEXT || op == RECMGR_OP_UNLOCK || op == RECMGR_OP_RESET;
}

}  // namespace cambio::fuzz

#endif  // CAMBIO_FUZZ_RECMGR_CALL_HPP_
