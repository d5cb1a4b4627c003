// What the record manager answers a call with, kept apart from LMDB's result codes.
//
// Inside the record manager a Status is what an operation answers its caller; a plain int is
// always a result of LMDB or the system (MDB_SUCCESS, an MDB_ code or an errno) and becomes a
// Status only through status_of. A write that filled the storage's map is neither: it is a
// WriteResult that says so, and the write is tried again in a bigger map.
#ifndef CAMBIO_RECMGR_STATUS_HPP_
#define CAMBIO_RECMGR_STATUS_HPP_

#include <cstdint>

#include "cambio/recmgr.h"

namespace cambio::recmgr {

enum class Status : std::int16_t {
  ok = RECMGR_STATUS_OK,
  invalid_operation = RECMGR_STATUS_INVALID_OPERATION,
  io_error = RECMGR_STATUS_IO_ERROR,
  file_not_open = RECMGR_STATUS_FILE_NOT_OPEN,
  key_not_found = RECMGR_STATUS_KEY_NOT_FOUND,
  duplicate_key = RECMGR_STATUS_DUPLICATE_KEY,
  invalid_key_number = RECMGR_STATUS_INVALID_KEY_NUMBER,
  different_key_number = RECMGR_STATUS_DIFFERENT_KEY_NUMBER,
  invalid_positioning = RECMGR_STATUS_INVALID_POSITIONING,
  end_of_file = RECMGR_STATUS_END_OF_FILE,
  key_not_modifiable = RECMGR_STATUS_KEY_NOT_MODIFIABLE,
  invalid_file_name = RECMGR_STATUS_INVALID_FILE_NAME,
  file_not_found = RECMGR_STATUS_FILE_NOT_FOUND,
  disk_full = RECMGR_STATUS_DISK_FULL,
  data_length = RECMGR_STATUS_DATA_LENGTH,
  invalid_key_count = RECMGR_STATUS_INVALID_KEY_COUNT,
  invalid_key_position = RECMGR_STATUS_INVALID_KEY_POSITION,
  invalid_record_length = RECMGR_STATUS_INVALID_RECORD_LENGTH,
  invalid_key_length = RECMGR_STATUS_INVALID_KEY_LENGTH,
  not_a_record_file = RECMGR_STATUS_NOT_A_RECORD_FILE,
  transaction_error = RECMGR_STATUS_TRANSACTION_ERROR,
  transaction_active = RECMGR_STATUS_TRANSACTION_ACTIVE,
  no_transaction = RECMGR_STATUS_NO_TRANSACTION,
  not_allowed = RECMGR_STATUS_NOT_ALLOWED,
  invalid_record_address = RECMGR_STATUS_INVALID_RECORD_ADDRESS,
  invalid_key_flags = RECMGR_STATUS_INVALID_KEY_FLAGS,
  read_only = RECMGR_STATUS_READ_ONLY,
  file_exists = RECMGR_STATUS_FILE_EXISTS,
  record_changed = RECMGR_STATUS_RECORD_CHANGED,
  record_locked = RECMGR_STATUS_RECORD_LOCKED,
  file_locked = RECMGR_STATUS_FILE_LOCKED,
  incompatible_mode = RECMGR_STATUS_INCOMPATIBLE_MODE,
  reopen = RECMGR_STATUS_REOPEN,
};

// The number written into the caller's status field.
constexpr int code(Status status) { return static_cast<int>(status); }

// The record-manager status for an LMDB or system result code.
Status status_of(int lmdb_result);

// The end of a write body or a commit: a status, or a map too small for the write, which more
// room may cure.
class WriteResult {
 public:
  constexpr WriteResult(Status status) : status_(status) {}  // NOLINT: a status is a result
  static constexpr WriteResult map_full() { return WriteResult(Status::disk_full, true); }
  // The result of an LMDB call inside a write body.
  static WriteResult of_lmdb(int lmdb_result);

  bool ok() const { return status_ == Status::ok && !map_full_; }
  bool needs_room() const { return map_full_; }
  // Whether the storage itself failed (an LMDB call of the body gave an error): its write
  // transaction can then not go on, whatever the status says.
  bool storage_failed() const { return storage_failed_; }
  // What the caller is told when no more room is tried for: a full map is a full disk.
  Status status() const { return status_; }

 private:
  constexpr WriteResult(Status status, bool map_full, bool storage_failed = true)
      : status_(status), map_full_(map_full), storage_failed_(storage_failed) {}
  Status status_;
  bool map_full_ = false;
  bool storage_failed_ = false;
};

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_STATUS_HPP_
