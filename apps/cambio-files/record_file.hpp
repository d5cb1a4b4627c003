// One record file, used only through RECMGR. The object owns the handle's position block, a
// data buffer as long as the longest record (65535 bytes) and a key buffer as long as the
// longest key; it closes the file when it goes. open_or_fail and stat throw a Failure naming
// the file and the status; every other call answers the record manager's status, and after a
// 0 record() and key() hold what it returned.
//
// Record-manager calls that concern no open file (Create, transactions) are free functions
// beside the class.
#ifndef CAMBIO_APPS_CAMBIO_FILES_RECORD_FILE_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_RECORD_FILE_HPP_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "apps/cambio-files/file_specification.hpp"
#include "cambio/recmgr.h"

namespace cambio::files {

inline constexpr std::size_t kMaxRecordLength = 65535;

class RecordFile {
 public:
  // Throws Failure when host_path cannot be a record file's path (host_file_name.hpp); the file
  // is not open yet.
  explicit RecordFile(std::string host_path);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  const std::string& host_path() const { return host_path_; }

  // Opens the file in mode (RECMGR_MODE_*): the record manager's status, or a Failure naming
  // the file and the status.
  int open(int mode);
  void open_or_fail(int mode);

  FileSpec stat();

  // A Get operation (RECMGR_OP_GET_*) on key key_num.
  int get(int op, int key_num);
  int step_next();
  // The lowest record position on key key_num (9 when the key holds no record). Positions are
  // record ids, given in insertion order; there is no Step First, so a Step Next walk starts
  // with Get Direct to the lowest position a key shows.
  int lowest_position(int key_num, std::uint32_t& lowest);
  // Makes the record with the lowest position on key 0 current, for a Step Next walk.
  int step_first();
  int get_position(std::uint32_t& position);
  int get_direct(std::uint32_t position, int key_num);
  int insert(std::string_view record);

  std::string_view record() const { return {data_.data(), record_length_}; }
  std::string_view key(std::size_t length) const { return {key_.data(), length}; }

  // "C:\X.DAT: duplicate key (status 5)".
  std::string failure(int status) const;

  // Closes the file now; the object then answers 3 (file not open) to every call.
  void close();

 private:
  int call(int op, char* data, std::size_t& data_length, int key_num);

  std::string host_path_;
  bool open_ = false;
  std::array<unsigned char, RECMGR_POSITION_BLOCK_SIZE> position_block_{};
  std::array<char, kMaxKeyLength + 1> key_{};
  std::vector<char> data_;
  std::size_t record_length_ = 0;
};

// Create with the file specification image; replace false answers 59 when the file exists.
int create_record_file(std::string_view host_path, std::string_view spec_image, bool replace);

int begin_transaction();
int end_transaction();
int abort_transaction();

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_RECORD_FILE_HPP_
