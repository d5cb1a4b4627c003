/*
 * Keeps one record per branch and day with the day's state, and reads it back. set_day makes the
 * file when it is missing, inserts or updates the day's record and then appends a line to the log,
 * while day_closed opens the file for reading only. Both find the record through key_of, so they
 * agree on its key. Opening a day again rewrites its state and deletes nothing.
 */
#include "host/operations/closed_days.hpp"

#include <fmt/format.h>

#include "cambio/recmgr.h"
#include "host/files/keyed_file.hpp"
#include "host/system/error_log_line.hpp"
#include "host/system/host_file.hpp"
#include "host/system/record_manager_names.hpp"

namespace cambio::host::closed_days {
namespace {

constexpr char kClosed = 'C';
constexpr char kOpenAgain = 'O';

// Cuts the parts to 4 and 8 characters and makes the whole exactly 12, so that the state character
// set_day appends lands at offset 12, where day_closed looks: "0101" and "20261222" give
// "010120261222".
std::string key_of(std::string_view branch, std::string_view date) {
  std::string key = std::string(branch.substr(0, 4)) + std::string(date.substr(0, 8));
  key.resize(12, ' ');
  return key;
}

std::string cannot_be_used(int status) {
  return fmt::format("the closed days {} cannot be used: status {}", kFile.host_path,
                     status_with_name(status));
}

}  // namespace

// *closed is false after a failure too, so the status must be checked before the answer is used.
int day_closed(void* common, std::string_view branch, std::string_view date, bool* closed,
               std::string* problem) {
  *closed = false;
  KeyedFile file(kFile);
  int status = file.open_existing(common, RECMGR_MODE_READ_ONLY);
  if (status == RECMGR_STATUS_FILE_NOT_FOUND) return RECMGR_STATUS_OK;
  std::string record(kLength, ' ');
  if (status == RECMGR_STATUS_OK) status = file.read_equal(common, 0, key_of(branch, date), record);
  file.close(common);
  if (status == RECMGR_STATUS_KEY_NOT_FOUND) return RECMGR_STATUS_OK;
  if (status != RECMGR_STATUS_OK) {
    if (problem != nullptr) *problem = cannot_be_used(status);
    return status;
  }
  *closed = record[12] == kClosed;
  return RECMGR_STATUS_OK;
}

int set_day(void* common, std::string_view branch, std::string_view date, bool closed,
            std::string_view stamp, std::string* problem) {
  KeyedFile file(kFile);
  int status = file.create(common, -1);
  if (status == RECMGR_STATUS_OK || status == RECMGR_STATUS_FILE_EXISTS) {
    status = file.open_existing(common);
  }
  std::string record =
      key_of(branch, date) + (closed ? kClosed : kOpenAgain) + std::string(stamp.substr(0, 16));
  // 12 + 1 + 16 characters make kLength; a shorter stamp is filled with zeros on the right, so one
  // of 14 digits ends in "00".
  record.resize(kLength, '0');
  std::string existing(kLength, ' ');
  if (status == RECMGR_STATUS_OK) {
    // The read only decides between insert and update; the content it puts in existing is not
    // used.
    status = file.read_equal(common, 0, key_of(branch, date), existing);
    if (status == RECMGR_STATUS_KEY_NOT_FOUND) {
      status = file.insert(common, record);
    } else if (status == RECMGR_STATUS_OK) {
      status = file.update(common, record);
    }
  }
  file.close(common);
  if (status != RECMGR_STATUS_OK) {
    if (problem != nullptr) *problem = cannot_be_used(status);
    return status;
  }
  // The record is already written here, so a log that cannot be appended to gives an I/O error
  // although the day's state has changed.
  const std::string line = fmt::format("{} day={} {}\n", error_log_prefix(common),
                                       date.substr(0, 8), closed ? "closed" : "opened again");
  if (!append_to_host_file(kLogPath, line)) {
    if (problem != nullptr) *problem = fmt::format("the days' log {} cannot be written", kLogPath);
    return RECMGR_STATUS_IO_ERROR;
  }
  return RECMGR_STATUS_OK;
}

}  // namespace cambio::host::closed_days
