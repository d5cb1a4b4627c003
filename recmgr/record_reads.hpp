// The read operations of an open file, written once for every backend: the Gets by key, Get
// Direct, Step Next, Get Position and Stat. Here are the checks of a request, the tries of a
// locking Get, the hand-over of the record (record_delivery.hpp), the position it leaves and
// the status when nothing is found; the backend only finds records.
//
// A backend is a class made for one call on one open file, with:
//   file()                 the open file, with its spec(), position() (the current record),
//                          holds_lock(id) and unlock_record(id);
//   lost(status)           the handle has no current record after this answer; status;
//   begin_read()           before every try: the snapshot or statement to read through (its
//                          failure is answered as it is and the current record stays);
//   find_by_key(request, &found)
//                          the record a Get by key asks for, with its key value;
//   find_by_id(id, &found) the record of an id (Get Direct);
//   find_after_current(request, &found)
//                          the record whose id comes next after the current record's (Step
//                          Next);
//   got_by_key(request)    a Get by key handed its record over;
//   count_records(&count)  the records of the file;
//   lock_record(id, single)
//                          takes a record lock for the handle: 0, or 84 when another holds it;
//   refresh_after_lock(found, &read_again)
//                          once a lock is held: waits out the writes that may have missed it and
//                          reads the record again when it may have changed (read_again).
// A search or refresh answers 0 with the record, kNoRecord when there is none, or another
// status, having let go of the current record (lost) when the search had moved off it.
#ifndef CAMBIO_RECMGR_RECORD_READS_HPP_
#define CAMBIO_RECMGR_RECORD_READS_HPP_

#include <cstdint>
#include <cstring>

#include "cambio/recmgr.h"
#include "recmgr/found_record.hpp"
#include "recmgr/position.hpp"
#include "recmgr/record_delivery.hpp"
#include "recmgr/request.hpp"
#include "recmgr/request_checks.hpp"
#include "recmgr/status.hpp"

namespace cambio::recmgr {

// What a read answers when the record it asks for is not there: 4 for Get Equal, 43 for Get
// Direct, 9 for every other.
Status not_found_status(int operation);

Status get_position(const Position& position, const Request& request);

// Stat's answer for a file of this many records: the file's definition with the count.
Status stat_reply(const FileSpec& spec, std::uint64_t record_count, const Request& request);

template <class Backend>
Attempt get_once(Backend& backend, const Request& request) {
  Status status = backend.begin_read();
  if (status != Status::ok) return status;
  FoundRecord found;
  status = backend.find_by_key(request, &found);
  if (status == kNoRecord) return backend.lost(not_found_status(request.operation));
  if (status != Status::ok) return status;
  const Attempt delivered = deliver(backend, request, request.key_number, found);
  if (delivered == Status::ok) backend.got_by_key(request);
  return delivered;
}

template <class Backend>
Status get_by_key(Backend& backend, const Request& request) {
  const int key = request.key_number;
  if (!valid_key(backend.file().spec(), key)) return backend.lost(Status::invalid_key_number);
  const int operation = request.operation;
  if (operation == RECMGR_OP_GET_NEXT || operation == RECMGR_OP_GET_PREVIOUS) {
    const Position& position = backend.file().position();
    if (!position.valid) return Status::invalid_positioning;
    if (position.key != key) return backend.lost(Status::different_key_number);
  }
  for (int attempt = 0; attempt < kLockTries; ++attempt) {
    if (const Attempt status = get_once(backend, request); status != kMoved) return *status;
  }
  return Status::record_locked;
}

template <class Backend>
Status get_direct(Backend& backend, const Request& request) {
  const int key = request.key_number;
  if (!valid_key(backend.file().spec(), key)) return backend.lost(Status::invalid_key_number);
  if (request.data_length < 4) return Status::data_length;
  std::uint32_t address = 0;
  std::memcpy(&address, request.data, sizeof address);
  for (int attempt = 0; attempt < kLockTries; ++attempt) {
    Status status = backend.begin_read();
    if (status != Status::ok) return status;
    if (address == 0) return backend.lost(Status::invalid_record_address);
    FoundRecord found;
    status = backend.find_by_id(address, &found);
    if (status == kNoRecord) return backend.lost(not_found_status(RECMGR_OP_GET_DIRECT));
    if (status != Status::ok) return status;
    found.set_key_of_record(backend.file().spec().keys[static_cast<std::size_t>(key)]);
    if (const Attempt delivered = deliver(backend, request, key, found); delivered != kMoved) {
      return *delivered;
    }
  }
  return Status::record_locked;
}

template <class Backend>
Status step_next(Backend& backend, const Request& request) {
  if (!backend.file().position().valid) return Status::invalid_positioning;
  for (int attempt = 0; attempt < kLockTries; ++attempt) {
    Status status = backend.begin_read();
    if (status != Status::ok) return status;
    FoundRecord found;
    status = backend.find_after_current(request, &found);
    if (status == kNoRecord) return backend.lost(not_found_status(RECMGR_OP_STEP_NEXT));
    if (status != Status::ok) return status;
    if (const Attempt delivered = deliver(backend, request, -1, found); delivered != kMoved) {
      return *delivered;
    }
  }
  return Status::record_locked;
}

template <class Backend>
Status stat(Backend& backend, const Request& request) {
  Status status = backend.begin_read();
  if (status != Status::ok) return status;
  std::uint64_t count = 0;
  status = backend.count_records(&count);
  if (status != Status::ok) return status;
  return stat_reply(backend.file().spec(), count, request);
}

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_RECORD_READS_HPP_
