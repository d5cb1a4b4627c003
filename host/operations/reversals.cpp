/*
 * Stores the fact that an operation was reversed as a single insert. Nothing is read beforehand:
 * the unique key makes a second insert for the same operation fail, and that status tells the
 * caller that another reversal came first.
 */
#include "host/operations/reversals.hpp"

#include <fmt/format.h>

#include "cambio/recmgr.h"
#include "host/files/keyed_file.hpp"
#include "host/system/record_manager_names.hpp"

namespace cambio::host::reversals {

int record_reversal(void* common, std::string_view branch, std::string_view date,
                    std::string_view transaction, std::string_view reversal_date,
                    std::string_view reversal_transaction, std::string* problem) {
  std::string record = std::string(branch) + std::string(date) + std::string(transaction) +
                       std::string(reversal_transaction) + std::string(reversal_date);
  // 4 + 8 + 6 + 6 + 8 characters make 32; only the total is checked, before the file is opened.
  if (record.size() != kLength) {
    if (problem != nullptr) *problem = "the reversal names no operation";
    return RECMGR_STATUS_INVALID_KEY_LENGTH;
  }
  KeyedFile file(kFile);
  int status = file.open_existing(common);
  if (status == RECMGR_STATUS_OK) status = file.insert(common, record);
  file.close(common);
  // These statuses are returned without a problem text, because the caller answers them by
  // aborting and reading the operation again.
  const bool first = status == RECMGR_STATUS_OK || status == RECMGR_STATUS_DUPLICATE_KEY ||
                     status == RECMGR_STATUS_RECORD_CHANGED ||
                     status == RECMGR_STATUS_RECORD_LOCKED || status == RECMGR_STATUS_FILE_LOCKED;
  if (!first && problem != nullptr) {
    *problem = fmt::format("the reversals {} cannot be used: status {}", kFile.host_path,
                           status_with_name(status));
  }
  return status;
}

}  // namespace cambio::host::reversals
