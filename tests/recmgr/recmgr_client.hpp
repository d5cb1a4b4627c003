// A test client of RECMGR that calls it exactly as a caller does: 16-bit little-endian binaries,
// a 128-byte position block kept between calls, 44-character space-padded paths, a data buffer
// and a key buffer of exactly the sizes the caller owns (each call hands the record manager
// freshly allocated buffers of those sizes, so the sanitizers see any access past them).
//
// A Layout describes a file as Create is given it; the client uses it to size the data buffer
// (the record length) and the key buffer (the key's length), and to cut the key value out of a
// record. Every wrapper returns the status RECMGR wrote and fails the current test when the
// return value differs from it.
#ifndef CAMBIO_TESTS_RECMGR_RECMGR_CLIENT_HPP_
#define CAMBIO_TESTS_RECMGR_RECMGR_CLIENT_HPP_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cambio/recmgr.h"

namespace cambio::testing::recmgr {

// Byte strings: records, keys, definitions.
using Bytes = std::string;

// One key segment of a file definition: position counting from 1, length, key flags.
struct Segment {
  int position;
  int length;
  int flags;
};
using Key = std::vector<Segment>;

// The definition of a file, as Create takes it.
struct Layout {
  int record_length = 0;
  int page_size = 1024;
  int file_flags = 32;
  std::vector<Key> keys;
  // The bytes the definition does not set (the count at offset 6, offsets 12 to 15, and the
  // last ten bytes of every segment).
  char fill = ' ';

  // The Create bytes: 16 for the file part, 16 per segment.
  Bytes definition() const;
  // What Stat answers: the definition with the record count at offset 6 and zeros in the
  // unread bytes of every segment. Offsets 12 to 15 are copied from `definition()`: Stat makes
  // no promise about them, so callers compare around them.
  Bytes stat_image(std::uint32_t records) const;
  int segment_count() const;
  std::size_t key_length(int key) const;
  // The key value of a record: the key's segments, in order.
  Bytes key_of(const Bytes& record, int key) const;
  bool duplicates(int key) const;
  bool modifiable(int key) const;
};

// Raw definition pieces, for malformed definitions.
Bytes definition_header(int record_length, int page_size, int key_count, int file_flags,
                        char fill = ' ');
Bytes definition_segment(int position, int length, int flags, char fill = ' ');

// 16-bit and 32-bit little-endian helpers.
Bytes le16(int value);
Bytes le32(std::uint32_t value);
int read_le16(const Bytes& bytes, std::size_t offset);
std::uint32_t read_le32(const Bytes& bytes, std::size_t offset);

// A host path padded with spaces to 44 characters.
Bytes path44(std::string_view path);

// Statuses as the caller names them.
enum Status : int {
  kOk = RECMGR_STATUS_OK,
  kInvalidOperation = RECMGR_STATUS_INVALID_OPERATION,
  kFileNotOpen = RECMGR_STATUS_FILE_NOT_OPEN,
  kKeyNotFound = RECMGR_STATUS_KEY_NOT_FOUND,
  kDuplicateKey = RECMGR_STATUS_DUPLICATE_KEY,
  kInvalidKeyNumber = RECMGR_STATUS_INVALID_KEY_NUMBER,
  kDifferentKeyNumber = RECMGR_STATUS_DIFFERENT_KEY_NUMBER,
  kInvalidPositioning = RECMGR_STATUS_INVALID_POSITIONING,
  kEndOfFile = RECMGR_STATUS_END_OF_FILE,
  kKeyNotModifiable = RECMGR_STATUS_KEY_NOT_MODIFIABLE,
  kFileNotFound = RECMGR_STATUS_FILE_NOT_FOUND,
  kDataLength = RECMGR_STATUS_DATA_LENGTH,
  kReadOnly = RECMGR_STATUS_READ_ONLY,
  kFileExists = RECMGR_STATUS_FILE_EXISTS,
  kRecordChanged = RECMGR_STATUS_RECORD_CHANGED,
  kRecordLocked = RECMGR_STATUS_RECORD_LOCKED,
  kFileLocked = RECMGR_STATUS_FILE_LOCKED,
  kIncompatibleMode = RECMGR_STATUS_INCOMPATIBLE_MODE,
};

// What a Get answers.
struct Got {
  int status = -1;
  Bytes record;  // the first `data_len` bytes of the data buffer after the call
  Bytes key;     // the key buffer after the call
  int data_len = -1;
};

// One raw call's arguments and what the record manager left in them.
struct RawCall {
  int op = 0;
  Bytes data{};      // the data buffer: its size is the size of the caller's storage
  int data_len = 0;  // the data length passed; afterwards, what the record manager wrote
  Bytes key{};       // the key buffer: its size is the size of the caller's storage
  int key_num = 0;   // the key number passed; afterwards, what the record manager wrote
  int status = -1;   // afterwards, the status written
};

class RecordFile {
 public:
  static constexpr std::size_t kBlockSize = RECMGR_POSITION_BLOCK_SIZE;
  using Block = std::array<unsigned char, kBlockSize>;

  explicit RecordFile(Layout layout = {});
  virtual ~RecordFile() = default;
  RecordFile(const RecordFile&) = default;
  RecordFile& operator=(const RecordFile&) = default;

  // The raw call: every buffer as given. Returns the status written.
  int call(RawCall& raw);
  // An operation with empty buffers (Close, Begin/End/Abort Transaction, Unlock, Reset, ...).
  int call(int op, int key_num = 0);

  int create(std::string_view path, int key_num = 0);  // the layout's definition
  int create(std::string_view path, const Bytes& definition, int key_num = 0);
  int open(std::string_view path, int mode = RECMGR_MODE_NORMAL);
  int close();
  int insert(const Bytes& record, int key_num = 0);
  int update(const Bytes& record, int key_num = 0);
  int remove(int key_num = 0);
  // A Get (op may carry a lock bias) with a data buffer of the record length and a key buffer
  // of the key's length holding `key` (padded with 0xEE when shorter).
  Got get(int op, int key_num, const Bytes& key = {});
  Got step_next();
  Got stat(std::size_t buffer_size = 4096);
  // Get Position: the status and the 4-byte position.
  int get_position(std::uint32_t& position);
  Got get_direct(std::uint32_t position, int key_num);
  int unlock(int key_num = 0);

  // The key buffer after the last Insert or Update.
  const Bytes& key() const { return key_; }
  const Layout& layout() const { return layout_; }
  Block& block() { return block_; }
  const Block& block() const { return block_; }

 protected:
  // Carries one call out: here, on RECMGR in this process with this object's position block.
  virtual int execute(RawCall& raw);

 private:
  std::size_t key_buffer_size(int key_num) const;

  Layout layout_;
  Block block_{};
  Bytes key_;
};

// Calls RECMGR with every argument given, for cases the client cannot express. Returns the
// return value; `status` receives what was written.
int call_recmgr(int op, unsigned char* block, Bytes& data, int& data_len, Bytes& key, int& key_num,
                int& status);

}  // namespace cambio::testing::recmgr

#endif  // CAMBIO_TESTS_RECMGR_RECMGR_CLIENT_HPP_
