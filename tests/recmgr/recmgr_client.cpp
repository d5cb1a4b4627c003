/*
 * Carries record operations to RECMGR as the flat byte buffers it takes and brings the results
 * back as C++ values. A RecordFile wrapper fills a RawCall, which passes through call and the
 * virtual execute to call_recmgr, where the arguments are copied into heap storage and the results
 * copied out again. The position block belongs to the RecordFile and is rewritten by each call
 * made here, so open, the operations after it and close have to go through the same object. Layout
 * supplies the definition bytes and the buffer sizes. Buffers that RECMGR may fill start as 0xEE,
 * which makes bytes it left alone recognisable.
 */
#include "tests/recmgr/recmgr_client.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace cambio::testing::recmgr {
namespace {

// Caller-owned storage of exactly `size` bytes on the heap, so that an access past it is seen.
class Storage {
 public:
  // A size of 0 still gives a non-null pointer, so RECMGR receives an address even for an empty
  // buffer.
  explicit Storage(std::size_t size) : size_(size), bytes_(std::make_unique<char[]>(size)) {}
  Storage(const void* from, std::size_t size) : Storage(size) {
    // memcpy must not be given a null pointer even for zero bytes, hence the guard.
    if (size > 0) std::memcpy(bytes_.get(), from, size);
  }
  char* data() { return bytes_.get(); }
  std::size_t size() const { return size_; }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> bytes_;
};

Storage binary16(int value) {
  Bytes bytes = le16(value);
  return Storage(bytes.data(), 2);
}

int signed16(Storage& storage) {
  Bytes bytes(storage.data(), 2);
  // Key numbers can be negative: the bytes FF FF read as 65535 and become -1 through the 16-bit
  // casts.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(read_le16(bytes, 0)));
}

}  // namespace

Bytes le16(int value) {
  // Keeps the low 16 bits: 1024 (0x0400) gives the bytes 00 04, and -1 gives FF FF.
  const auto v = static_cast<std::uint16_t>(value);
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

Bytes le32(std::uint32_t value) {
  Bytes bytes(4, '\0');
  for (int i = 0; i < 4; ++i)
    bytes[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

int read_le16(const Bytes& bytes, std::size_t offset) {
  // -1 cannot be mistaken for a value read, which lies between 0 and 65535.
  if (offset + 2 > bytes.size()) return -1;
  // Without the unsigned casts a byte of 0x80 or more could be sign-extended and spoil the upper
  // bits.
  return static_cast<unsigned char>(bytes[offset]) |
         (static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

std::uint32_t read_le32(const Bytes& bytes, std::size_t offset) {
  if (offset + 4 > bytes.size()) return 0xFFFFFFFF;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  return value;
}

Bytes path44(std::string_view path) {
  Bytes field(path);
  // The resize also cuts: a path longer than 44 characters loses its end without an error.
  field.resize(44, ' ');
  return field;
}

Bytes definition_header(int record_length, int page_size, int key_count, int file_flags,
                        char fill) {
  // Offsets: record length 0, page size 2, key count 4, fill 6 to 9, file flags 10, fill 12 to 15.
  return le16(record_length) + le16(page_size) + le16(key_count) + Bytes(4, fill) +
         le16(file_flags) + Bytes(4, fill);
}

Bytes definition_segment(int position, int length, int flags, char fill) {
  return le16(position) + le16(length) + le16(flags) + Bytes(10, fill);
}

// The header counts keys, not segments: two keys with three segments between them give a count of
// 2 and 16 + 3 * 16 = 64 bytes. No boundary between keys is written, so only the segment flags of
// the layout can mark one.
Bytes Layout::definition() const {
  Bytes bytes =
      definition_header(record_length, page_size, static_cast<int>(keys.size()), file_flags, fill);
  for (const Key& key : keys)
    for (const Segment& s : key) bytes += definition_segment(s.position, s.length, s.flags, fill);
  return bytes;
}

Bytes Layout::stat_image(std::uint32_t records) const {
  Bytes bytes = definition();
  bytes.replace(6, 4, le32(records));
  // Each segment keeps its first 6 bytes (position, length, flags); for the first segment, offsets
  // 22 to 31 are zeroed.
  for (std::size_t at = 16; at < bytes.size(); at += 16) bytes.replace(at + 6, 10, Bytes(10, '\0'));
  return bytes;
}

int Layout::segment_count() const {
  int count = 0;
  for (const Key& key : keys) count += static_cast<int>(key.size());
  return count;
}

std::size_t Layout::key_length(int key) const {
  // An unknown key has length 0 rather than being an error; key_buffer_size relies on this.
  if (key < 0 || static_cast<std::size_t>(key) >= keys.size()) return 0;
  std::size_t length = 0;
  for (const Segment& s : keys[static_cast<std::size_t>(key)])
    length += static_cast<std::size_t>(s.length);
  return length;
}

Bytes Layout::key_of(const Bytes& record, int key) const {
  Bytes value;
  // Positions count from 1, so segments (1, 4) and (9, 2) of ABCDEFGHIJ give ABCDIJ. An unknown
  // key, or a segment starting beyond the record's end, throws std::out_of_range.
  for (const Segment& s : keys.at(static_cast<std::size_t>(key)))
    value +=
        record.substr(static_cast<std::size_t>(s.position - 1), static_cast<std::size_t>(s.length));
  return value;
}

bool Layout::duplicates(int key) const {
  // Only the first segment's flags decide, and the key must have at least one segment.
  return (keys.at(static_cast<std::size_t>(key)).front().flags & RECMGR_KEY_DUPLICATES) != 0;
}

bool Layout::modifiable(int key) const {
  return (keys.at(static_cast<std::size_t>(key)).front().flags & RECMGR_KEY_MODIFIABLE) != 0;
}

int call_recmgr(int op, unsigned char* block, Bytes& data, int& data_len, Bytes& key, int& key_num,
                int& status) {
  Storage op_storage = binary16(op);
  // A preset status: if RECMGR writes none, 30583 comes back instead of a plausible result.
  Storage status_storage = binary16(0x7777);
  Storage block_storage(block, RecordFile::kBlockSize);
  Storage data_storage(data.data(), data.size());
  // The length is passed independently of the storage size, so a test can state a length that
  // differs from its buffer.
  Storage data_len_storage = binary16(data_len);
  Storage key_storage(key.data(), key.size());
  Storage key_num_storage = binary16(key_num);
  Storage arg8 = binary16(0);
  Storage arg9 = binary16(0);
  const int returned = RECMGR(op_storage.data(), status_storage.data(), block_storage.data(),
                              data_storage.data(), data_len_storage.data(), key_storage.data(),
                              key_num_storage.data(), arg8.data(), arg9.data());
  // The next call must start from the block as RECMGR left it, or it would lose the file and
  // position.
  std::memcpy(block, block_storage.data(), RecordFile::kBlockSize);
  // The whole buffer comes back, not just the reported length, so a test can also inspect the
  // bytes behind it.
  data.assign(data_storage.data(), data_storage.size());
  key.assign(key_storage.data(), key_storage.size());
  data_len = read_le16(Bytes(data_len_storage.data(), 2), 0);
  key_num = signed16(key_num_storage);
  status = read_le16(Bytes(status_storage.data(), 2), 0);
  return returned;
}

RecordFile::RecordFile(Layout layout) : layout_(std::move(layout)) {}

int RecordFile::execute(RawCall& raw) {
  const int returned =
      call_recmgr(raw.op, block_.data(), raw.data, raw.data_len, raw.key, raw.key_num, raw.status);
  // A mismatch fails the test but does not stop it; the written status is still returned.
  EXPECT_EQ(returned, raw.status) << "RECMGR returned another value than the status it wrote, op "
                                  << raw.op;
  return raw.status;
}

// Both call overloads end in execute, so a subclass that overrides it redirects every wrapper.
int RecordFile::call(RawCall& raw) { return execute(raw); }

int RecordFile::call(int op, int key_num) {
  RawCall raw{.op = op, .key_num = key_num};
  return call(raw);
}

int RecordFile::create(std::string_view path, int key_num) {
  return create(path, layout_.definition(), key_num);
}

int RecordFile::create(std::string_view path, const Bytes& definition, int key_num) {
  // The path travels in the key buffer, for Create as for Open; Open also passes its mode as the
  // key number.
  RawCall raw{.op = RECMGR_OP_CREATE,
              .data = definition,
              .data_len = static_cast<int>(definition.size()),
              .key = path44(path),
              .key_num = key_num};
  return call(raw);
}

int RecordFile::open(std::string_view path, int mode) {
  // The data buffer is not read; a caller hands some buffer all the same.
  RawCall raw{.op = RECMGR_OP_OPEN,
              .data = Bytes(16, ' '),
              .data_len = 0,
              .key = path44(path),
              .key_num = mode};
  return call(raw);
}

int RecordFile::close() { return call(RECMGR_OP_CLOSE); }

std::size_t RecordFile::key_buffer_size(int key_num) const {
  const std::size_t length = layout_.key_length(key_num);
  // A key the layout does not know still gets a buffer of 255 bytes, so calls with invalid key
  // numbers can be tested.
  return length == 0 ? 255 : length;
}

int RecordFile::insert(const Bytes& record, int key_num) {
  RawCall raw{.op = RECMGR_OP_INSERT,
              .data = record,
              .data_len = static_cast<int>(record.size()),
              .key = Bytes(key_buffer_size(key_num), '\xEE'),
              .key_num = key_num};
  const int status = call(raw);
  // Stored whatever the status, so after a failed insert key() shows what that call left.
  key_ = raw.key;
  return status;
}

int RecordFile::update(const Bytes& record, int key_num) {
  RawCall raw{.op = RECMGR_OP_UPDATE,
              .data = record,
              .data_len = static_cast<int>(record.size()),
              .key = Bytes(key_buffer_size(key_num), '\xEE'),
              .key_num = key_num};
  const int status = call(raw);
  key_ = raw.key;
  return status;
}

int RecordFile::remove(int key_num) {
  RawCall raw{.op = RECMGR_OP_DELETE,
              .data = Bytes(static_cast<std::size_t>(layout_.record_length), '\xEE'),
              .data_len = layout_.record_length,
              .key = Bytes(key_buffer_size(key_num), '\xEE'),
              .key_num = key_num};
  return call(raw);
}

Got RecordFile::get(int op, int key_num, const Bytes& key) {
  Bytes key_buffer = key;
  // Pads but never cuts: for a key of length 10, a 3-byte value gains seven 0xEE bytes, while a
  // 12-byte value stays whole.
  key_buffer.resize(std::max(key_buffer_size(key_num), key.size()), '\xEE');
  RawCall raw{.op = op,
              .data = Bytes(static_cast<std::size_t>(layout_.record_length), '\xEE'),
              .data_len = layout_.record_length,
              .key = key_buffer,
              .key_num = key_num};
  Got got;
  got.status = call(raw);
  got.data_len = raw.data_len;
  // The reported length is capped by the buffer: with 100 bytes, a length of 40 gives 40 bytes and
  // 120 gives 100. After a failed call the record may be mere filler, so check the status first.
  got.record =
      raw.data.substr(0, std::min(raw.data.size(), static_cast<std::size_t>(raw.data_len)));
  got.key = raw.key;
  return got;
}

Got RecordFile::step_next() {
  RawCall raw{.op = RECMGR_OP_STEP_NEXT,
              .data = Bytes(static_cast<std::size_t>(layout_.record_length), '\xEE'),
              .data_len = layout_.record_length,
              .key = Bytes(255, '\xEE'),
              .key_num = 0};
  Got got;
  got.status = call(raw);
  got.data_len = raw.data_len;
  got.record =
      raw.data.substr(0, std::min(raw.data.size(), static_cast<std::size_t>(raw.data_len)));
  got.key = raw.key;
  return got;
}

Got RecordFile::stat(std::size_t buffer_size) {
  // The length travels in 16 bits, so buffer_size must not exceed 65535; 65536 would be passed as
  // 0.
  RawCall raw{.op = RECMGR_OP_STAT,
              .data = Bytes(buffer_size, '\xEE'),
              .data_len = static_cast<int>(buffer_size),
              .key = Bytes(255, '\xEE'),
              .key_num = 0};
  Got got;
  got.status = call(raw);
  got.data_len = raw.data_len;
  got.record =
      raw.data.substr(0, std::min(raw.data.size(), static_cast<std::size_t>(raw.data_len)));
  got.key = raw.key;
  return got;
}

int RecordFile::get_position(std::uint32_t& position) {
  // The position needs 4 bytes even when the layout's records are shorter or its record length is
  // 0.
  const std::size_t size =
      std::max<std::size_t>(4, static_cast<std::size_t>(layout_.record_length));
  RawCall raw{.op = RECMGR_OP_GET_POSITION,
              .data = Bytes(size, '\xEE'),
              .data_len = static_cast<int>(size),
              .key = Bytes(255, '\xEE'),
              .key_num = 0};
  const int status = call(raw);
  // Set on failure too: an untouched buffer reads as 0xEEEEEEEE, so position counts only when the
  // status is kOk.
  position = read_le32(raw.data, 0);
  return status;
}

Got RecordFile::get_direct(std::uint32_t position, int key_num) {
  // One buffer serves both ways: the position goes in through its first 4 bytes, and the record
  // comes back from offset 0 over it.
  Bytes data = le32(position);
  data.resize(std::max<std::size_t>(4, static_cast<std::size_t>(layout_.record_length)), '\xEE');
  RawCall raw{.op = RECMGR_OP_GET_DIRECT,
              .data = data,
              .data_len = static_cast<int>(data.size()),
              .key = Bytes(key_buffer_size(key_num), '\xEE'),
              .key_num = key_num};
  Got got;
  got.status = call(raw);
  got.data_len = raw.data_len;
  got.record =
      raw.data.substr(0, std::min(raw.data.size(), static_cast<std::size_t>(raw.data_len)));
  got.key = raw.key;
  return got;
}

int RecordFile::unlock(int key_num) { return call(RECMGR_OP_UNLOCK, key_num); }

}  // namespace cambio::testing::recmgr
