/*
 * Turns the record manager's numeric operation and status codes into words for messages. Two
 * functions each search their own fixed table from the top and return a view of a string literal,
 * so the result stays valid for the whole run and nobody frees it. The third builds on the status
 * search and returns a new string that always keeps the number.
 */
#include "host/system/record_manager_names.hpp"

#include <fmt/format.h>

#include <utility>

#include "cambio/recmgr.h"

namespace cambio::host {

// The code must match a row exactly. A Get carrying a lock bias, such as 105 (5 + 100), matches
// none and comes back as "unknown operation".
std::string_view operation_name(int operation) {
  static constexpr std::pair<int, std::string_view> kNames[] = {
      {RECMGR_OP_OPEN, "Open"},
      {RECMGR_OP_CLOSE, "Close"},
      {RECMGR_OP_INSERT, "Insert"},
      {RECMGR_OP_UPDATE, "Update"},
      {RECMGR_OP_DELETE, "Delete"},
      {RECMGR_OP_GET_EQUAL, "Get Equal"},
      {RECMGR_OP_GET_NEXT, "Get Next"},
      {RECMGR_OP_GET_PREVIOUS, "Get Previous"},
      {RECMGR_OP_GET_GREATER, "Get Greater"},
      {RECMGR_OP_GET_GREATER_OR_EQUAL, "Get Greater or Equal"},
      {RECMGR_OP_GET_LESS, "Get Less"},
      {RECMGR_OP_GET_LESS_OR_EQUAL, "Get Less or Equal"},
      {RECMGR_OP_GET_FIRST, "Get First"},
      {RECMGR_OP_GET_LAST, "Get Last"},
      {RECMGR_OP_CREATE, "Create"},
      {RECMGR_OP_STAT, "Stat"},
      {RECMGR_OP_EXTEND, "Extend"},
      {RECMGR_OP_SET_DIRECTORY, "Set Directory"},
      {RECMGR_OP_GET_DIRECTORY, "Get Directory"},
      {RECMGR_OP_BEGIN_TRANSACTION, "Begin Transaction"},
      {RECMGR_OP_END_TRANSACTION, "End Transaction"},
      {RECMGR_OP_ABORT_TRANSACTION, "Abort Transaction"},
      {RECMGR_OP_GET_POSITION, "Get Position"},
      {RECMGR_OP_GET_DIRECT, "Get Direct"},
      {RECMGR_OP_STEP_NEXT, "Step Next"},
      {RECMGR_OP_UNLOCK, "Unlock"},
      {RECMGR_OP_RESET, "Reset"},
  };
  for (const auto& [code, name] : kNames) {
    if (code == operation) return name;
  }
  return "unknown operation";
}

std::string_view status_name(int status) {
  // Not every status in recmgr.h has a row: 22 (RECMGR_STATUS_DATA_LENGTH), for one, falls through
  // to the empty result.
  static constexpr std::pair<int, std::string_view> kNames[] = {
      {RECMGR_STATUS_OK, "done"},
      {RECMGR_STATUS_IO_ERROR, "I/O error or damaged file"},
      {RECMGR_STATUS_FILE_NOT_OPEN, "file not open"},
      {RECMGR_STATUS_KEY_NOT_FOUND, "key not found"},
      {RECMGR_STATUS_DUPLICATE_KEY, "duplicate key"},
      {RECMGR_STATUS_END_OF_FILE, "end of file"},
      {RECMGR_STATUS_FILE_NOT_FOUND, "file not found"},
      {RECMGR_STATUS_DISK_FULL, "disk full"},
      {RECMGR_STATUS_NOT_A_RECORD_FILE, "not a record-manager file"},
      {RECMGR_STATUS_TRANSACTION_ERROR, "transaction error"},
      {RECMGR_STATUS_TRANSACTION_ACTIVE, "a transaction is already active"},
      {RECMGR_STATUS_READ_ONLY, "read-only"},
      {RECMGR_STATUS_RECORD_CHANGED, "record changed since it was read"},
      {RECMGR_STATUS_RECORD_LOCKED, "record locked"},
      {RECMGR_STATUS_FILE_LOCKED, "file locked"},
      {RECMGR_STATUS_INCOMPATIBLE_MODE, "incompatible open mode"},
      {RECMGR_STATUS_REOPEN, "file must be opened again"},
  };
  for (const auto& [code, name] : kNames) {
    if (code == status) return name;
  }
  // Empty means "no name"; status_with_name tests for it, so a placeholder text here would end up
  // in its brackets.
  return {};
}

std::string status_with_name(int status) {
  const std::string_view name = status_name(status);
  // 3006 gives "3006 (file must be opened again)", while 22 gives just "22", without empty
  // brackets.
  return name.empty() ? fmt::format("{}", status) : fmt::format("{} ({})", status, name);
}

}  // namespace cambio::host
