/*
 * Carries out one call on a host file: it decodes the zoned operation, key number and open mode,
 * refuses what the routine does not serve before the file is opened, then opens the file and does
 * the operation. The outcome, good or bad, goes into the caller's status field and is also
 * returned. Where callers read a record and write it back, reads take a lock and an insert that
 * meets a duplicate becomes an addition to the record already there.
 */
#include "host/files/access_routine.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "cambio/recmgr.h"
#include "host/system/noted_problems.hpp"
#include "host/system/record_manager_names.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host {
namespace {

constexpr int kRead = 5;
constexpr int kInsert = 2;
constexpr int kUpdate = 3;
constexpr int kClose = 1;

std::int64_t zoned(const char* field, std::size_t digits) {
  return fields::read(fields::ConstRecord(field, digits), fields::Zoned{0, digits}).to_int64();
}

// The ServedOperations bit of an operation; 0 for one that no routine serves.
unsigned served_as(std::int64_t operation) {
  if (operation == kRead) return kServesRead;
  if (operation == kInsert) return kServesInsert;
  if (operation == kUpdate) return kServesUpdate;
  return 0;
}

std::int64_t signed_zoned(const char* field, std::size_t digits) {
  return fields::read(fields::ConstRecord(field, digits), fields::SignedZoned{0, digits})
      .to_int64();
}

}  // namespace

int AccessRoutine::serve(void* common, const char* operation, char* record, char* status,
                         const char* key_number, const char* open_mode) {
  const auto op = zoned(operation, 5);
  const auto key = zoned(key_number, 4);
  const auto mode = static_cast<int>(signed_zoned(open_mode, 3));
  const std::span<char> bytes(record, file_.layout().record_length);

  int answer = RECMGR_STATUS_OK;
  if (op == kClose) {
    answer = file_.close(common);
  } else if ((served_ & served_as(op)) == 0) {
    // A routine that serves only inserts (2) refuses a read (1), since 2 & 1 is 0. An unknown
    // operation maps to 0 and so is refused by every routine.
    answer = RECMGR_STATUS_INVALID_OPERATION;
  } else if (static_cast<std::size_t>(key) >= key_count(file_.layout())) {
    // A file with one key accepts only number 0. The test comes before the open, so a refused call
    // cannot make a missing file.
    answer = RECMGR_STATUS_INVALID_KEY_NUMBER;
  } else {
    answer = file_.open(common, mode);
    const int k = static_cast<int>(key);
    const bool read_to_write = read_modify_write_.add_into != nullptr;
    if (answer == RECMGR_STATUS_OK && op == kRead) {
      answer = read_to_write ? file_.read_locked(common, bytes, k) : file_.read(common, bytes, k);
    }
    if (answer == RECMGR_STATUS_OK && op == kInsert) {
      answer = read_to_write ? insert_or_add(common, bytes, k) : file_.insert(common, bytes, k);
    }
    if (answer == RECMGR_STATUS_OK && op == kUpdate) answer = file_.update(common, bytes, k);
    // A read that finds no record is an answer; every other status is a failure of the file.
    const bool found_nothing = op == kRead && (answer == RECMGR_STATUS_KEY_NOT_FOUND ||
                                               answer == RECMGR_STATUS_END_OF_FILE);
    if (answer != RECMGR_STATUS_OK && !found_nothing) {
      note_problem(
          ProblemKind::kFailure,
          file_.layout().routine.empty() ? file_.layout().host_path : file_.layout().routine,
          fmt::format("a record could not be {} {}: status {}",
                      op == kRead     ? "read from"
                      : op == kInsert ? "added to"
                                      : "changed in",
                      file_.host_path().empty() ? file_.layout().host_path
                                                : std::string_view(file_.host_path()),
                      status_with_name(answer)));
    }
  }
  fields::write(fields::Record(status, 7), fields::Zoned{0, 7}, answer);
  return answer;
}

int AccessRoutine::insert_or_add(void* common, std::span<char> record, int key) {
  const int status = file_.insert(common, record, key);
  if (status != RECMGR_STATUS_DUPLICATE_KEY) return status;
  // Another caller inserted the record since this one found none: add to it.
  std::string existing(record.begin(), record.end());
  // The copy gives this read the key to look for; the read then fills it with the stored record,
  // while record keeps the amounts to add. The lock keeps other callers' reads out until the
  // update below.
  int read = file_.read_locked(common, existing, key);
  if (read != RECMGR_STATUS_OK) return read;
  // For a cash balance, 100.00 in record and 250.00 in the file leave 350.00 in existing.
  read_modify_write_.add_into(record, existing);
  const int updated = file_.update(common, existing, key);
  // Copied back only once the update has succeeded, so after a failure record still holds the
  // caller's own amounts, not a sum that was never stored.
  if (updated == RECMGR_STATUS_OK) std::copy(existing.begin(), existing.end(), record.begin());
  return updated;
}

}  // namespace cambio::host
