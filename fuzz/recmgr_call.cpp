/*
 * Wraps RECMGR so that a harness passes plain values and gets back the status and data length. The
 * helpers at the end build their buffers and go through call, which encodes the 16-bit fields,
 * makes the call, traces it on request and then checks the answer. File state lives in the
 * caller's position block, so the block given to open_file has to be passed to later calls on that
 * file.
 */
#include "fuzz/recmgr_call.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/fail.hpp"

namespace cambio::fuzz {
namespace {

// A 16-bit little-endian binary in two bytes of its own.
Buffer binary16(int value) {
  Buffer field(2);
  // Keeps the low 16 bits: -1 becomes FF FF, and 65536 becomes 0.
  const auto v = static_cast<std::uint16_t>(value);
  field.data()[0] = static_cast<char>(v & 0xFFU);
  field.data()[1] = static_cast<char>(v >> 8);
  return field;
}

// CAMBIO_FUZZ_TRACE=1 prints every call and its answer: how a reproducer is read.
bool tracing() {
  // Read once per process; the variable counts as set whatever its value, even 0.
  static const bool on = std::getenv("CAMBIO_FUZZ_TRACE") != nullptr;
  return on;
}

int read_binary16(const Buffer& field) {
  return static_cast<unsigned char>(field.data()[0]) |
         (static_cast<unsigned char>(field.data()[1]) << 8);
}

}  // namespace

Buffer::Buffer(std::size_t size, char fill) : bytes_(new char[size]), size_(size) {
  if (size > 0) std::memset(bytes_.get(), fill, size);
}

Buffer::Buffer(std::string_view bytes) : Buffer(bytes.size()) { fill_from(bytes); }

void Buffer::fill_from(std::string_view bytes) {
  // The shorter size wins, so a long source is cut and a short one leaves the fill bytes in the
  // tail.
  const std::size_t count = bytes.size() < size_ ? bytes.size() : size_;
  if (count > 0) std::memcpy(bytes_.get(), bytes.data(), count);
}

Buffer path_field(std::string_view host_path) {
  // Filling with spaces first provides the padding: an 8-character path leaves 36 of them.
  Buffer field(kPathLength, ' ');
  field.fill_from(host_path.substr(0, kPathLength));
  return field;
}

bool is_documented_status(int status) {
  switch (status) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 18:
    case 22:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 36:
    case 37:
    case 39:
    case 41:
    case 43:
    case 45:
    case 46:
    case 59:
    case 80:
    case 84:
    case 85:
    case 88:
    case 3006:
      return true;
    default:
      return false;
  }
}

Answer call(int op, char* block, char* data, int data_len, char* key, int key_num) {
  Buffer op_field = binary16(op);
  // 0x7777 is 30583, which is not a documented status, so a call that never writes its status
  // fails one of the checks below.
  Buffer status_field = binary16(0x7777);
  Buffer data_len_field = binary16(data_len);
  Buffer key_num_field = binary16(key_num);
  Buffer arg8 = binary16(0);
  Buffer arg9 = binary16(0);
  const int returned =
      RECMGR(op_field.data(), status_field.data(), block, data, data_len_field.data(), key,
             key_num_field.data(), arg8.data(), arg9.data());
  const int status = read_binary16(status_field);
  // Printed before the checks, so the call that traps still shows up in the trace.
  if (tracing()) {
    std::fprintf(stderr, "RECMGR op %d block %p key %d data_len %d -> status %d data_len %d\n", op,
                 static_cast<void*>(block), key_num, data_len, status,
                 read_binary16(data_len_field));
  }
  // The field reads back as 0 to 65535, so the return value is narrowed the same way before
  // comparing; a returned -1 matches a stored 65535.
  if (static_cast<std::uint16_t>(returned) != status) {
    fail("op %d returned %d but wrote the status %d", op, returned, status);
  }
  if (!is_documented_status(status)) fail("op %d answered the undocumented status %d", op, status);
  return {status, read_binary16(data_len_field)};
}

int call_plain(int op, char* block) {
  // Zero-byte buffers make AddressSanitizer report an operation that touches data or key after
  // all.
  Buffer data(0);
  Buffer key(0);
  return call(op, block, data.data(), 0, key.data(), 0).status;
}

int reset() {
  // Reset gets a throwaway zeroed block, so no caller's block is involved.
  Buffer block = new_block();
  return call_plain(RECMGR_OP_RESET, block.data());
}

int open_file(char* block, std::string_view host_path, int mode) {
  Buffer data(0);  // Open does not read the data buffer
  Buffer key = path_field(host_path);
  // The open mode travels in the key number argument.
  return call(RECMGR_OP_OPEN, block, data.data(), 0, key.data(), mode).status;
}

int create_file(std::string_view host_path, std::string_view definition, int key_num) {
  // The block is dropped on return, so using the new file takes a separate open_file with a block
  // of its own.
  Buffer block = new_block();
  Buffer data(definition);
  Buffer key = path_field(host_path);
  return call(RECMGR_OP_CREATE, block.data(), data.data(), static_cast<int>(data.size()),
              key.data(), key_num)
      .status;
}

}  // namespace cambio::fuzz
