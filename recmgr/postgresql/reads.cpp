// The Get operations, Step Next, Get Position and Stat on PostgreSQL.
#include <algorithm>
#include <optional>

#include "cambio/recmgr.h"
#include "recmgr/postgresql/file_operations.hpp"
#include "recmgr/postgresql/operations.hpp"
#include "recmgr/postgresql/record_checks.hpp"
#include "recmgr/postgresql/statements.hpp"

namespace cambio::recmgr::postgresql {
namespace {

// A locking Get tries this many times to lock a record that others keep moving.
constexpr int kLockTries = 100;
// A walk reads ahead this many records at first, then four times as many each time, up to the
// most.
constexpr std::size_t kFirstBatch = 8;
constexpr std::size_t kMostBatch = 256;

// What one try of a Get ends with: a status, or nothing when the record it locked moved away
// before the lock was taken, and the Get is tried again.
using Attempt = std::optional<Status>;
constexpr Attempt kMoved = std::nullopt;

// A row of id, version and data as a record of the file: false when it cannot be one.
bool read_row(const Result& result, int row, const FileSpec& spec, ReadRecord* out) {
  const std::string_view data = result.bytes(row, 2);
  if (data.size() < spec.record_length) return false;
  if (data.size() > spec.record_length && !spec.variable_length()) return false;
  out->id = static_cast<std::uint64_t>(result.number(row, 0));
  out->version = static_cast<std::uint64_t>(result.number(row, 1));
  out->bytes.assign(data);
  return true;
}

// The record of an id as it is now: 0, 9 when it is gone, or the failure.
Status read_record(OpenFile& file, std::uint64_t id, ReadRecord* out) {
  const Statement statement = record_statement(file);
  Result result;
  const Status status = file.session().run(
      statement.name, statement.text, Parameters().number(static_cast<std::int64_t>(id)), &result);
  if (status != Status::ok) return status;
  if (result.rows() == 0) return Status::end_of_file;
  return read_row(result, 0, file.spec(), out) ? Status::ok : Status::io_error;
}

// Takes the lock a Get asks for and makes sure the record handed over is the record as it is
// once the lock is held: a writer checks the lock inside its statement, so any change made
// before the lock has committed by then, and the record is read again. kMoved when it is gone
// or no longer has the key value it was found by (the lock is let go).
Attempt lock_found(OpenFile& file, const Request& request, int key, ReadRecord& found) {
  const bool held = file.holds_lock(found.id);
  const Status locked = file.lock_record(found.id, request.single_lock());
  if (locked != Status::ok) return locked;
  if (held) return Status::ok;
  ReadRecord now;
  const Status status = read_record(file, found.id, &now);
  if (status == Status::ok && key >= 0) {
    const KeySpec& spec = file.spec().keys[static_cast<std::size_t>(key)];
    std::string was;
    std::string is;
    extract_key(spec, found.bytes.data(), was);
    extract_key(spec, now.bytes.data(), is);
    if (was != is) {
      file.unlock_record(found.id);
      return kMoved;
    }
  }
  if (status == Status::end_of_file) {
    file.unlock_record(found.id);
    return kMoved;
  }
  if (status != Status::ok) {
    file.unlock_record(found.id);
    return status;
  }
  found = std::move(now);
  return Status::ok;
}

// Hands a found record to the caller and makes it current, as on LMDB files: the lock first,
// then the length check, then the key value and the record.
Attempt deliver(OpenFile& file, const Request& request, int key, ReadRecord& found) {
  if (request.locking()) {
    const Attempt locked = lock_found(file, request, key, found);
    if (locked != Status::ok) return locked;
  }
  if (found.bytes.size() > request.data_length) return lost(file, Status::data_length);
  std::string value;
  if (key >= 0) {
    extract_key(file.spec().keys[static_cast<std::size_t>(key)], found.bytes.data(), value);
    std::memmove(request.key, value.data(), value.size());
  }
  std::memcpy(request.data, found.bytes.data(), found.bytes.size());
  request.set_data_length(found.bytes.size());
  Position& position = file.position();
  position.valid = true;
  position.on_record = true;
  position.key = key;
  position.key_value = std::move(value);
  position.id = found.id;
  position.version = found.version;
  return Status::ok;
}

bool walks(int operation) {
  return operation == RECMGR_OP_GET_NEXT || operation == RECMGR_OP_GET_PREVIOUS ||
         operation == RECMGR_OP_STEP_NEXT;
}

// The next record of a walk: from the batch read ahead when it still holds, else from a new
// batch. Without a record: 9, or the failure.
Status next_of_walk(OpenFile& file, const Request& request, int key, ReadRecord* out) {
  Batch& batch = file.batch();
  const int operation = request.operation;
  const bool same_walk = batch.operation == operation && batch.key == key &&
                         batch.writes_seen == file.writes() && !request.locking();
  if (!same_walk || batch.records.empty()) {
    const std::size_t asked = request.locking() ? 1
                              : same_walk
                                  ? std::min(kMostBatch, std::max(kFirstBatch, batch.asked * 4))
                                  : kFirstBatch;
    const Position& position = file.position();
    const Statement statement = operation == RECMGR_OP_STEP_NEXT
                                    ? step_statement(file)
                                    : get_statement(file, operation, key);
    Parameters parameters;
    if (operation != RECMGR_OP_STEP_NEXT) parameters.bytes(position.key_value);
    parameters.number(static_cast<std::int64_t>(position.id))
        .number(static_cast<std::int64_t>(asked));
    Result result;
    const Status status = file.session().run(statement.name, statement.text, parameters, &result);
    if (status != Status::ok) return status;
    batch = {};
    batch.operation = operation;
    batch.key = key;
    batch.writes_seen = file.writes();
    batch.asked = asked;
    for (int row = 0; row < result.rows(); ++row) {
      ReadRecord record;
      if (!read_row(result, row, file.spec(), &record)) return Status::io_error;
      batch.records.push_back(std::move(record));
    }
  }
  if (batch.records.empty()) return Status::end_of_file;
  *out = std::move(batch.records.front());
  batch.records.pop_front();
  return Status::ok;
}

Attempt get_once(OpenFile& file, const Request& request) {
  const int key = request.key_number;
  const int operation = request.operation;
  const Status status = ready(file);
  if (status != Status::ok) return status;
  ReadRecord found;
  if (walks(operation)) {
    const Status walked = next_of_walk(file, request, key, &found);
    if (walked == Status::end_of_file) return lost(file, Status::end_of_file);
    if (walked != Status::ok) return lost(file, walked);
  } else {
    file.batch() = {};
    const Statement statement = get_statement(file, operation, key);
    if (statement.text.empty()) return Status::invalid_operation;
    Parameters parameters;
    if (operation != RECMGR_OP_GET_FIRST && operation != RECMGR_OP_GET_LAST) {
      parameters.bytes(
          std::string_view(request.key, file.spec().keys[static_cast<std::size_t>(key)].length));
    }
    Result result;
    const Status ran = file.session().run(statement.name, statement.text, parameters, &result);
    if (ran != Status::ok) return lost(file, ran);
    if (result.rows() == 0) {
      return lost(file,
                  operation == RECMGR_OP_GET_EQUAL ? Status::key_not_found : Status::end_of_file);
    }
    if (!read_row(result, 0, file.spec(), &found)) return lost(file, Status::io_error);
  }
  return deliver(file, request, key, found);
}

}  // namespace

Status get_by_key(OpenFile& file, const Request& request) {
  const int key = request.key_number;
  if (!valid_key(file, key)) return lost(file, Status::invalid_key_number);
  const int operation = request.operation;
  if (operation == RECMGR_OP_GET_NEXT || operation == RECMGR_OP_GET_PREVIOUS) {
    const Position& position = file.position();
    if (!position.valid) return Status::invalid_positioning;
    if (position.key != key) return lost(file, Status::different_key_number);
  }
  for (int attempt = 0; attempt < kLockTries; ++attempt) {
    if (const Attempt status = get_once(file, request); status != kMoved) return *status;
  }
  return Status::record_locked;
}

Status get_direct(OpenFile& file, const Request& request) {
  const int key = request.key_number;
  if (!valid_key(file, key)) return lost(file, Status::invalid_key_number);
  if (request.data_length < 4) return Status::data_length;
  std::uint32_t position = 0;
  std::memcpy(&position, request.data, sizeof position);
  Status status = ready(file);
  if (status != Status::ok) return status;
  file.batch() = {};
  if (position == 0) return lost(file, Status::invalid_record_address);
  for (int attempt = 0; attempt < kLockTries; ++attempt) {
    ReadRecord found;
    status = read_record(file, position, &found);
    if (status == Status::end_of_file) return lost(file, Status::invalid_record_address);
    if (status != Status::ok) return lost(file, status);
    if (const Attempt delivered = deliver(file, request, key, found); delivered != kMoved) {
      return *delivered;
    }
  }
  return Status::record_locked;
}

Status step_next(OpenFile& file, const Request& request) {
  if (!file.position().valid) return Status::invalid_positioning;
  for (int attempt = 0; attempt < kLockTries; ++attempt) {
    const Status status = ready(file);
    if (status != Status::ok) return status;
    ReadRecord found;
    const Status walked = next_of_walk(file, request, -1, &found);
    if (walked != Status::ok) return lost(file, walked);
    if (const Attempt delivered = deliver(file, request, -1, found); delivered != kMoved) {
      return *delivered;
    }
  }
  return Status::record_locked;
}

Status get_position(OpenFile& file, const Request& request) {
  const Position& position = file.position();
  if (!position.on_record) return Status::invalid_positioning;
  if (request.data_length < 4) return Status::data_length;
  const auto value = static_cast<std::uint32_t>(position.id);
  std::memcpy(request.data, &value, sizeof value);
  request.set_data_length(sizeof value);
  return Status::ok;
}

Status stat(OpenFile& file, const Request& request) {
  Status status = ready(file);
  if (status != Status::ok) return status;
  const Statement statement = count_statement(file);
  Result result;
  status = file.session().run(statement.name, statement.text, Parameters(), &result);
  if (status != Status::ok) return status;
  const std::string image =
      stat_image(file.spec(), static_cast<std::uint64_t>(result.number(0, 0)));
  if (image.size() > request.data_length) return Status::data_length;
  std::memcpy(request.data, image.data(), image.size());
  request.set_data_length(image.size());
  return Status::ok;
}

}  // namespace cambio::recmgr::postgresql
