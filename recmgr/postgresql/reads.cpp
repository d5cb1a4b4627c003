// The reads of a file on PostgreSQL (record_reads.hpp): a Get by key is one statement, a walk
// (Get Next, Get Previous, Step Next) is handed over from records read ahead in batches. Every
// operation on an open file is run from here (operation_dispatch.hpp).
#include <algorithm>

#include "cambio/recmgr.h"
#include "recmgr/operation_dispatch.hpp"
#include "recmgr/postgresql/operations.hpp"
#include "recmgr/postgresql/record_checks.hpp"
#include "recmgr/postgresql/statements.hpp"
#include "recmgr/record_reads.hpp"

namespace cambio::recmgr::postgresql {
namespace {

// A walk reads ahead this many records at first, then four times as many each time, up to the
// most.
constexpr std::size_t kFirstBatch = 8;
constexpr std::size_t kMostBatch = 256;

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

// The reads' backend on an open file, for one call. The row found is held here, and the found
// record points into it.
class FileReads {
 public:
  explicit FileReads(OpenFile& file) : file_(file) {}

  OpenFile& file() { return file_; }
  Status lost(Status status) { return postgresql::lost(file_, status); }

  Status begin_read() { return ready(file_); }

  Status find_by_key(const Request& request, FoundRecord* found) {
    const int key = request.key_number;
    const int operation = request.operation;
    ReadRecord record;
    if (operation == RECMGR_OP_GET_NEXT || operation == RECMGR_OP_GET_PREVIOUS) {
      const Status walked = next_of_walk(file_, request, key, &record);
      if (walked == Status::end_of_file) return kNoRecord;
      if (walked != Status::ok) return lost(walked);
    } else {
      file_.batch() = {};
      const Statement statement = get_statement(file_, operation, key);
      if (statement.text.empty()) return Status::invalid_operation;
      Parameters parameters;
      if (operation != RECMGR_OP_GET_FIRST && operation != RECMGR_OP_GET_LAST) {
        parameters.bytes(
            std::string_view(request.key, file_.spec().keys[static_cast<std::size_t>(key)].length));
      }
      Result result;
      const Status ran = file_.session().run(statement.name, statement.text, parameters, &result);
      if (ran != Status::ok) return lost(ran);
      if (result.rows() == 0) return kNoRecord;
      if (!read_row(result, 0, file_.spec(), &record)) return lost(Status::io_error);
    }
    hold(std::move(record), found);
    found->set_key_of_record(file_.spec().keys[static_cast<std::size_t>(key)]);
    return Status::ok;
  }

  Status find_by_id(std::uint64_t id, FoundRecord* found) {
    file_.batch() = {};
    ReadRecord record;
    const Status status = read_record(file_, id, &record);
    if (status == Status::end_of_file) return kNoRecord;
    if (status != Status::ok) return lost(status);
    hold(std::move(record), found);
    return Status::ok;
  }

  Status find_after_current(const Request& request, FoundRecord* found) {
    ReadRecord record;
    const Status walked = next_of_walk(file_, request, -1, &record);
    if (walked == Status::end_of_file) return kNoRecord;
    if (walked != Status::ok) return lost(walked);
    hold(std::move(record), found);
    return Status::ok;
  }

  void got_by_key(const Request& /*request*/) {}

  Status count_records(std::uint64_t* count) {
    const Statement statement = count_statement(file_);
    Result result;
    const Status status =
        file_.session().run(statement.name, statement.text, Parameters(), &result);
    if (status != Status::ok) return status;
    *count = static_cast<std::uint64_t>(result.number(0, 0));
    return Status::ok;
  }

  Status lock_record(std::uint64_t id, bool single) { return file_.lock_record(id, single); }

  // A writer checks the lock inside its statement, so any change made before the lock was taken
  // has committed once it is held: the record is always read again.
  Status refresh_after_lock(FoundRecord& found, bool* read_again) {
    ReadRecord now;
    const Status status = read_record(file_, found.id, &now);
    if (status != Status::ok) return status;
    hold(std::move(now), &found);
    *read_again = true;
    return Status::ok;
  }

 private:
  void hold(ReadRecord record, FoundRecord* found) {
    row_ = std::move(record);
    found->id = row_.id;
    found->version = row_.version;
    found->bytes = row_.bytes.data();
    found->size = row_.bytes.size();
  }

  OpenFile& file_;
  ReadRecord row_;
};

}  // namespace

Status run_operation_on(OpenFile& file, const Request& request) {
  FileReads reads(file);
  return run_operation(reads, request);
}

}  // namespace cambio::recmgr::postgresql
