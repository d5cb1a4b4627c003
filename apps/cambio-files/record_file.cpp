/*
 * Wraps RECMGR's pointer-style interface in a class for one open file and a few free functions.
 * Calls pass through recmgr(), which packs the numbers into two-byte fields and unpacks the status
 * and length; RecordFile supplies its own position block and buffers, recmgr_free() fresh ones. A
 * Get leaves its record in data_ and sets record_length_, which record() reads. The same data_ and
 * key_ serve the later calls, so a view from record() or key() is good until the next call that
 * writes them.
 */
#include "apps/cambio-files/record_file.hpp"

#include <algorithm>
#include <utility>

#include "apps/cambio-files/failure.hpp"
#include "apps/cambio-files/host_file_name.hpp"
#include "apps/cambio-files/little_endian.hpp"

namespace cambio::files {
namespace {

// The 16-bit little-endian binaries RECMGR reads and writes.
class Binary {
 public:
  // A negative value is stored in two's complement: -1 becomes the bytes FF FF.
  explicit Binary(std::int64_t value = 0) {
    put_le(bytes_.data(), 2, static_cast<std::uint64_t>(value));
  }
  void* address() { return bytes_.data(); }
  // Read as unsigned, so a length of 65535 does not come back as -1.
  std::uint16_t unsigned_value() const {
    return static_cast<std::uint16_t>(get_le(bytes_.data(), 2));
  }

 private:
  std::array<unsigned char, 2> bytes_{};
};

// data_length goes in as the size offered and comes back as the length RECMGR reports.
int recmgr(int op, void* position_block, char* data, std::size_t& data_length, char* key,
           int key_num) {
  Binary op_field(op);
  Binary status_field(0);
  // Without the cap, a size of 65536 would be cut to 0 in two bytes.
  Binary length_field(static_cast<std::int64_t>(std::min(data_length, kMaxRecordLength)));
  Binary key_num_field(key_num);
  RECMGR(op_field.address(), status_field.address(), position_block, data, length_field.address(),
         key, key_num_field.address(), nullptr, nullptr);
  data_length = length_field.unsigned_value();
  return status_field.unsigned_value();
}

// A call that needs no open file: its own position block and buffers.
int recmgr_free(int op, std::string_view path, std::string_view data, int key_num) {
  std::array<unsigned char, RECMGR_POSITION_BLOCK_SIZE> position_block{};
  std::array<char, kMaxKeyLength + 1> key{};
  std::fill(key.begin(), key.end(), ' ');
  std::copy(path.begin(), path.end(), key.begin());
  std::string buffer(data);
  std::size_t length = buffer.size();
  return recmgr(op, position_block.data(), buffer.data(), length, key.data(), key_num);
}

}  // namespace

RecordFile::RecordFile(std::string host_path)
    : host_path_(std::move(host_path)), data_(kMaxRecordLength) {
  // Called for its check alone: it throws on a path that cannot be used, and the result is
  // dropped.
  path_field(host_path_);
}

int RecordFile::open(int mode) {
  // The position block is reused, so a file still open has to be closed before the block is
  // overwritten.
  close();
  const PathField field = path_field(host_path_);
  std::fill(key_.begin(), key_.end(), ' ');
  std::copy(field.begin(), field.end(), key_.begin());
  std::size_t length = 0;
  const int status = call(RECMGR_OP_OPEN, data_.data(), length, mode);
  open_ = status == RECMGR_STATUS_OK;
  return status;
}

void RecordFile::open_or_fail(int mode) {
  const int status = open(mode);
  if (status != RECMGR_STATUS_OK) throw Failure(failure(status));
}

RecordFile::~RecordFile() { close(); }

void RecordFile::close() {
  // Makes a second close, or the destructor after a failed open, do nothing.
  if (!open_) return;
  std::size_t length = 0;
  call(RECMGR_OP_CLOSE, data_.data(), length, 0);
  open_ = false;
}

int RecordFile::call(int op, char* data, std::size_t& data_length, int key_num) {
  return recmgr(op, position_block_.data(), data, data_length, key_.data(), key_num);
}

std::string RecordFile::failure(int status) const { return file_failure(host_path_, status); }

FileSpec RecordFile::stat() {
  std::size_t length = data_.size();
  const int status = call(RECMGR_OP_STAT, data_.data(), length, 0);
  if (status != RECMGR_STATUS_OK) throw Failure(failure(status));
  ParsedSpec parsed = parse_file_spec({data_.data(), std::min(length, data_.size())});
  if (!parsed.spec)
    throw Failure(host_path_ + ": Stat returned no usable file specification: " + parsed.refusal);
  return std::move(*parsed.spec);
}

int RecordFile::get(int op, int key_num) {
  std::size_t length = data_.size();
  const int status = call(op, data_.data(), length, key_num);
  // After a failed Get the length is 0, so record() is empty and does not show the record read
  // before.
  record_length_ = status == RECMGR_STATUS_OK ? std::min(length, data_.size()) : 0;
  return status;
}

int RecordFile::step_next() { return get(RECMGR_OP_STEP_NEXT, 0); }

// Reads the whole key, because key order says nothing about positions: for positions 7, 3, 5 in
// key order, lowest goes 7, 3, 3.
int RecordFile::lowest_position(int key_num, std::uint32_t& lowest) {
  int status = get(RECMGR_OP_GET_FIRST, key_num);
  if (status != RECMGR_STATUS_OK) return status;
  if ((status = get_position(lowest)) != RECMGR_STATUS_OK) return status;
  while ((status = get(RECMGR_OP_GET_NEXT, key_num)) == RECMGR_STATUS_OK) {
    std::uint32_t position = 0;
    if ((status = get_position(position)) != RECMGR_STATUS_OK) return status;
    lowest = std::min(lowest, position);
  }
  // Reaching the end is the success case here; another status stopped the walk early.
  return status == RECMGR_STATUS_END_OF_FILE ? RECMGR_STATUS_OK : status;
}

int RecordFile::step_first() {
  std::uint32_t lowest = 0;
  const int status = lowest_position(0, lowest);
  return status == RECMGR_STATUS_OK ? get_direct(lowest, 0) : status;
}

// Uses its own 4-byte buffer, so the record in data_ survives the call.
int RecordFile::get_position(std::uint32_t& position) {
  std::array<char, 4> bytes{};
  std::size_t length = bytes.size();
  const int status = call(RECMGR_OP_GET_POSITION, bytes.data(), length, 0);
  position = status == RECMGR_STATUS_OK ? static_cast<std::uint32_t>(get_le(bytes.data(), 4)) : 0;
  return status;
}

int RecordFile::get_direct(std::uint32_t position, int key_num) {
  // The wanted position travels in the first four bytes of the data buffer, which the record then
  // overwrites.
  put_le(data_.data(), 4, position);
  return get(RECMGR_OP_GET_DIRECT, key_num);
}

int RecordFile::insert(std::string_view record) {
  if (record.size() > data_.size()) return RECMGR_STATUS_DATA_LENGTH;
  std::copy(record.begin(), record.end(), data_.begin());
  std::size_t length = record.size();
  const int status = call(RECMGR_OP_INSERT, data_.data(), length, 0);
  // data_ now holds what was inserted and not a record that was read, so record() is made empty.
  record_length_ = 0;
  return status;
}

int create_record_file(std::string_view host_path, std::string_view spec_image, bool replace) {
  const PathField field = path_field(host_path);
  // The key number carries the choice: 0 replaces an existing file, -1 refuses it.
  return recmgr_free(RECMGR_OP_CREATE, {field.data(), field.size()}, spec_image, replace ? 0 : -1);
}

// The three transaction calls pass a blank key and no data, and touch no RecordFile.
int begin_transaction() { return recmgr_free(RECMGR_OP_BEGIN_TRANSACTION, {}, {}, 0); }
int end_transaction() { return recmgr_free(RECMGR_OP_END_TRANSACTION, {}, {}, 0); }
int abort_transaction() { return recmgr_free(RECMGR_OP_ABORT_TRANSACTION, {}, {}, 0); }

}  // namespace cambio::files
