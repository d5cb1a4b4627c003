/*
 * Carries out record operations on one host file by turning each into record-manager calls on a
 * shared position block. An open settles the path and fills that block; reads and writes before it
 * are turned away. They then go through run, which repeats a held-up call and renews a handle the
 * storage has given up. Records read for the caller land in scratch_ first and are copied out only
 * on success. A successful read also sets current_key_, which read_next, update_read and
 * remove_read pass on, so those belong after a read.
 */
#include "host/files/keyed_file.hpp"

#include <algorithm>
#include <cstring>

#include "host/files/retry_pause.hpp"
#include "host/locations/file_lookup.hpp"

namespace cambio::host {
namespace {

constexpr std::size_t kPathLength = 44;

}  // namespace

// The status is dropped, as a destructor has nobody to give it to. After forget() open_ is false,
// so no call is made here.
KeyedFile::~KeyedFile() { close(nullptr); }

// length is a copy the record manager may overwrite. What comes back is dropped, so a retry starts
// again from the full length.
int KeyedFile::call(void* common, int operation, char* data, std::uint16_t length, int key) {
  return record_manager_(common, operation, block_.data(), data, length, key_buffer_.data(), key);
}

template <class Operation>
int KeyedFile::run(void* common, Operation&& operation) {
  RetryPause pause;
  bool reopened = false;
  for (;;) {
    const int status = operation();
    if (status == RECMGR_STATUS_REOPEN && !reopened && open_) {
      // The storage could not recover this handle: a fresh one may.
      reopened = true;
      // close has to come before the open: while open_ is set, open_existing answers 0 for the
      // same mode without a call. The reopened flag allows this once, so a second request to
      // reopen is returned as the status.
      const int mode = mode_;
      close(common);
      const int reopen = open_existing(common, mode);
      if (reopen != RECMGR_STATUS_OK) return reopen;
      continue;
    }
    if (is_busy_status(status) && pause()) continue;
    return status;
  }
}

int KeyedFile::locate(void* common) {
  if (!path_.empty()) return RECMGR_STATUS_OK;
  std::string path;
  const int status = file_location::locate_host_file(common, layout_, path);
  if (status == RECMGR_STATUS_OK) path_ = std::move(path);
  return status;
}

int KeyedFile::open_existing(void* common, int mode) {
  if (open_ && mode_ == mode) return RECMGR_STATUS_OK;
  if (open_) close(common);
  const int located = locate(common);
  if (located != RECMGR_STATUS_OK) return located;
  if (path_.size() > kPathLength) return RECMGR_STATUS_INVALID_FILE_NAME;
  char data[1] = {0};
  RetryPause pause;
  int status = RECMGR_STATUS_OK;
  do {
    // The path is written anew for each try and padded with spaces: HOST\JOURNAL.DAT takes 16
    // bytes, and the other 240 are blank.
    key_buffer_.fill(' ');
    std::copy(path_.begin(), path_.end(), key_buffer_.begin());
    status = call(common, RECMGR_OP_OPEN, data, 0, mode);
  } while (is_busy_status(status) && pause());
  if (status == RECMGR_STATUS_OK) {
    open_ = true;
    mode_ = mode;
  }
  return status;
}

int KeyedFile::open(void* common, int mode) {
  const int status = open_existing(common, mode);
  if (status != RECMGR_STATUS_FILE_NOT_FOUND) return status;
  const int made =
      layout_.make_missing != nullptr ? layout_.make_missing(common) : create(common, -1);
  // A file that exists by now counts as made, since another process may have created it after the
  // first open missed it.
  if (made != RECMGR_STATUS_OK && made != RECMGR_STATUS_FILE_EXISTS) return made;
  return open_existing(common, mode);
}

int KeyedFile::create(void* common, int key_number) {
  const int located = locate(common);
  if (located != RECMGR_STATUS_OK) return located;
  if (path_.size() > kPathLength) return RECMGR_STATUS_INVALID_FILE_NAME;
  std::string specification = file_specification(layout_);
  // A block of its own keeps Create away from block_, which may belong to an open handle.
  std::array<char, RECMGR_POSITION_BLOCK_SIZE> block{};
  std::array<char, kPathLength> path;
  RetryPause pause;
  int status = RECMGR_STATUS_OK;
  do {
    path.fill(' ');
    std::copy(path_.begin(), path_.end(), path.begin());
    // Set again on each try, because the call writes the length back through its reference.
    auto length = static_cast<std::uint16_t>(specification.size());
    status = record_manager_(common, RECMGR_OP_CREATE, block.data(), specification.data(), length,
                             path.data(), key_number);
  } while (is_busy_status(status) && pause());
  return status;
}

int KeyedFile::close(void* common) {
  if (!open_) return RECMGR_STATUS_OK;
  char data[1] = {0};
  const int status = call(common, RECMGR_OP_CLOSE, data, 0, 0);
  // The handle counts as closed even when the call failed, and the next open starts from a zeroed
  // block.
  open_ = false;
  block_.fill(0);
  return status;
}

int KeyedFile::get(void* common, int operation, int key, std::span<char> record) {
  if (!open_) return RECMGR_STATUS_FILE_NOT_OPEN;
  if (record.size() != layout_.record_length) return RECMGR_STATUS_DATA_LENGTH;
  scratch_.assign(layout_.record_length, ' ');
  const int status = run(
      common, [&] { return call(common, operation, scratch_.data(), layout_.record_length, key); });
  if (status == RECMGR_STATUS_OK) {
    std::copy(scratch_.begin(), scratch_.end(), record.begin());
    current_key_ = key;
  }
  return status;
}

int KeyedFile::read(void* common, std::span<char> record, int key) {
  if (key < 0 || static_cast<std::size_t>(key) >= key_count(layout_)) {
    return RECMGR_STATUS_INVALID_KEY_NUMBER;
  }
  // record is both input and output: key_of copies the key value into a string of its own, so
  // overwriting record cannot disturb the search.
  return read_equal(common, key, key_of(layout_, static_cast<std::size_t>(key), record), record);
}

int KeyedFile::read_locked(void* common, std::span<char> record, int key) {
  if (key < 0 || static_cast<std::size_t>(key) >= key_count(layout_)) {
    return RECMGR_STATUS_INVALID_KEY_NUMBER;
  }
  const std::string key_value = key_of(layout_, static_cast<std::size_t>(key), record);
  return get_from(common, RECMGR_OP_GET_EQUAL + RECMGR_LOCK_SINGLE_NOWAIT, key, key_value, record);
}

int KeyedFile::get_from(void* common, int operation, int key, std::string_view key_value,
                        std::span<char> record) {
  if (!open_) return RECMGR_STATUS_FILE_NOT_OPEN;
  if (record.size() != layout_.record_length) return RECMGR_STATUS_DATA_LENGTH;
  if (key_value.size() > key_buffer_.size()) return RECMGR_STATUS_INVALID_KEY_LENGTH;
  scratch_.assign(layout_.record_length, ' ');
  const int status = run(common, [&] {
    // Filled inside the operation, not before it, because a reopen in run leaves the file's path
    // in key_buffer_. The repeated read would otherwise search for the path as its key.
    key_buffer_.fill(' ');
    std::copy(key_value.begin(), key_value.end(), key_buffer_.begin());
    return call(common, operation, scratch_.data(), layout_.record_length, key);
  });
  if (status == RECMGR_STATUS_OK) {
    std::copy(scratch_.begin(), scratch_.end(), record.begin());
    current_key_ = key;
  }
  return status;
}

int KeyedFile::read_equal(void* common, int key, std::string_view key_value,
                          std::span<char> record) {
  return get_from(common, RECMGR_OP_GET_EQUAL, key, key_value, record);
}

int KeyedFile::read_greater_or_equal(void* common, int key, std::string_view key_value,
                                     std::span<char> record) {
  return get_from(common, RECMGR_OP_GET_GREATER_OR_EQUAL, key, key_value, record);
}

int KeyedFile::read_less_or_equal(void* common, int key, std::string_view key_value,
                                  std::span<char> record) {
  return get_from(common, RECMGR_OP_GET_LESS_OR_EQUAL, key, key_value, record);
}

int KeyedFile::read_first(void* common, int key, std::span<char> record) {
  return get(common, RECMGR_OP_GET_FIRST, key, record);
}

int KeyedFile::read_next(void* common, std::span<char> record) {
  // The key number comes from the last successful read: after read_first on key 1, this goes on
  // along key 1.
  return get(common, RECMGR_OP_GET_NEXT, current_key_, record);
}

int KeyedFile::insert(void* common, std::span<const char> record, int key) {
  if (!open_) return RECMGR_STATUS_FILE_NOT_OPEN;
  if (record.size() != layout_.record_length) return RECMGR_STATUS_DATA_LENGTH;
  // The copy gives the record manager a writable buffer, as record is const and call takes a plain
  // char pointer.
  scratch_.assign(record.begin(), record.end());
  return run(common, [&] {
    return call(common, RECMGR_OP_INSERT, scratch_.data(), layout_.record_length, key);
  });
}

int KeyedFile::update(void* common, std::span<const char> record, int key) {
  if (!open_) return RECMGR_STATUS_FILE_NOT_OPEN;
  if (record.size() != layout_.record_length) return RECMGR_STATUS_DATA_LENGTH;
  if (key < 0 || static_cast<std::size_t>(key) >= key_count(layout_)) {
    return RECMGR_STATUS_INVALID_KEY_NUMBER;
  }
  // The record as it stands is read with a lock, so no other handle changes it in between.
  const std::string key_value = key_of(layout_, static_cast<std::size_t>(key), record);
  // Receives the old record, whose contents are not used: the read is there to find the record,
  // lock it and make it current for the update.
  std::string current(layout_.record_length, ' ');
  int status = run(common, [&] {
    key_buffer_.fill(' ');
    std::copy(key_value.begin(), key_value.end(), key_buffer_.begin());
    return call(common, RECMGR_OP_GET_EQUAL + RECMGR_LOCK_SINGLE_NOWAIT, current.data(),
                layout_.record_length, key);
  });
  if (status != RECMGR_STATUS_OK) return status;
  current_key_ = key;
  scratch_.assign(record.begin(), record.end());
  status = run(common, [&] {
    return call(common, RECMGR_OP_UPDATE, scratch_.data(), layout_.record_length, key);
  });
  if (status != RECMGR_STATUS_OK) {
    char data[1] = {0};
    // The caller gets the status of the refused update; the one from the unlock is dropped.
    call(common, RECMGR_OP_UNLOCK, data, 0, key);
  }
  return status;
}

int KeyedFile::update_read(void* common, std::span<const char> record) {
  if (!open_) return RECMGR_STATUS_FILE_NOT_OPEN;
  if (record.size() != layout_.record_length) return RECMGR_STATUS_DATA_LENGTH;
  scratch_.assign(record.begin(), record.end());
  return run(common, [&] {
    // No key value is passed in: the record replaced is the handle's current one, and current_key_
    // is the key number it was read on.
    return call(common, RECMGR_OP_UPDATE, scratch_.data(), layout_.record_length, current_key_);
  });
}

int KeyedFile::remove_read(void* common) {
  if (!open_) return RECMGR_STATUS_FILE_NOT_OPEN;
  return run(common,
             [&] { return call(common, RECMGR_OP_DELETE, scratch_.data(), 0, current_key_); });
}

}  // namespace cambio::host
