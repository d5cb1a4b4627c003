// How a read hands a found record to the caller, the same on every backend (record_reads.hpp
// says what a backend provides): the lock a Get asks for first, then the length check, then the
// key value and the record, then the handle's position.
#ifndef CAMBIO_RECMGR_RECORD_DELIVERY_HPP_
#define CAMBIO_RECMGR_RECORD_DELIVERY_HPP_

#include <cstring>
#include <optional>

#include "recmgr/found_record.hpp"
#include "recmgr/position.hpp"
#include "recmgr/request.hpp"
#include "recmgr/status.hpp"

namespace cambio::recmgr {

// A locking Get tries this many times to lock a record that others keep moving.
inline constexpr int kLockTries = 100;

// What one try of a Get ends with: a status, or nothing when the record it locked moved away
// before the lock was taken, and the Get is tried again.
using Attempt = std::optional<Status>;
inline constexpr Attempt kMoved = std::nullopt;

// What a backend's search answers when there is no such record (or the record it looked at
// again is gone): the read then answers the not-found status of its operation.
inline constexpr Status kNoRecord = Status::end_of_file;

// Takes the lock a Get asks for on the record it found, and makes sure the record handed over is
// the record as it is once the lock is held: the backend waits out any write that looked for the
// lock before it was taken and reads the record again when anything may have changed it.
// kMoved when it is gone or no longer has the key value it was found by (the lock is let go).
template <class Backend>
Attempt lock_found(Backend& backend, const Request& request, int key, FoundRecord& found) {
  const bool held = backend.file().holds_lock(found.id);
  const Status locked = backend.lock_record(found.id, request.single_lock());
  if (locked != Status::ok) return locked;
  if (held) return Status::ok;
  bool read_again = false;
  const Status refreshed = backend.refresh_after_lock(found, &read_again);
  if (refreshed == Status::ok &&
      (!read_again || key < 0 ||
       found.has_key_value(backend.file().spec().keys[static_cast<std::size_t>(key)]))) {
    return Status::ok;
  }
  backend.file().unlock_record(found.id);
  if (refreshed == Status::ok || refreshed == kNoRecord) return kMoved;
  return refreshed;
}

// Writes a found record into the caller's buffers and makes it current. The key value first,
// the record after it: a caller that passes its record as the key buffer too gets the record
// whole.
inline void hand_over(const Request& request, int key, const FoundRecord& found,
                      Position& position) {
  if (key >= 0) std::memmove(request.key, found.key_bytes.data(), found.key_length);
  std::memcpy(request.data, found.bytes, found.size);
  request.set_data_length(found.size);
  position.valid = true;
  position.on_record = true;
  position.key = key;
  position.key_value.assign(found.key_value());
  position.id = found.id;
  position.version = found.version;
}

// Hands a found record to the caller and makes it current: the lock first (when asked for),
// then the length check, then the bytes, its length and its key value. Nothing is written when
// the lock or the length fails; a refused lock keeps the current record so the call can be
// repeated, a short buffer leaves none.
template <class Backend>
Attempt deliver(Backend& backend, const Request& request, int key, FoundRecord& found) {
  if (request.locking()) {
    const Attempt locked = lock_found(backend, request, key, found);
    if (locked != Status::ok) return locked;
  }
  if (found.size > request.data_length) return backend.lost(Status::data_length);
  hand_over(request, key, found, backend.file().position());
  return Status::ok;
}

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_RECORD_DELIVERY_HPP_
