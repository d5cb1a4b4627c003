/*
 * Builds the list of files that a posting with the given routing letter needs, then tries to
 * create each one. Seven files are always on the list; a letter found in kRoutingLetters adds its
 * movement file and a cash balance file. A file that exists already counts as success, so the call
 * can be repeated before every posting.
 */
#include "host/operations/posting_files.hpp"

#include <fmt/format.h>

#include <string_view>
#include <vector>

#include "cambio/recmgr.h"
#include "host/accounting/accounting_configuration_record.hpp"
#include "host/accounting/accounting_rate_record.hpp"
#include "host/accounting/ledger_record.hpp"
#include "host/accounting/voucher_record.hpp"
#include "host/cash/cash_balance_record.hpp"
#include "host/cash/movement_files.hpp"
#include "host/files/keyed_file.hpp"
#include "host/operations/reversals.hpp"
#include "host/operations/transaction_numbers.hpp"
#include "host/printing/unprinted_vouchers.hpp"
#include "host/system/record_manager_names.hpp"

namespace cambio::host {
namespace {

// The routing letters in the order of the movement files (movement_files.hpp).
constexpr std::string_view kRoutingLetters = "VCABILMNOPHX";

}  // namespace

int prepare_posting_files(void* common, char routing_letter, std::string* problem) {
  std::vector<const HostFileLayout*> files = {
      &transaction_numbers::kFile, &reversals::kFile, &accounting_configuration::kFile,
      &accounting_rate::kFile,     &ledger::kFile,    &voucher::kFile,
      &unprinted_vouchers::kFile};
  const char letter = routing_letter == ' ' ? 'V' : routing_letter;
  // The letter's position is the index into kMovementFiles, so both must keep the same order: "C"
  // is at 1 and takes kMovementFiles[1]. "Z" is not found and leaves the seven common files.
  const auto routed = kRoutingLetters.find(letter);
  if (routed != std::string_view::npos) {
    files.push_back(&movement::kMovementFiles[routed]);
    files.push_back(letter == 'C' ? &cash_balance::kModuleCFile : &cash_balance::kFile);
  }
  for (const HostFileLayout* layout : files) {
    KeyedFile file(*layout);
    const int status = file.create(common, -1);
    if (status == RECMGR_STATUS_OK || status == RECMGR_STATUS_FILE_EXISTS) continue;
    if (problem != nullptr) {
      *problem = fmt::format(
          "{} cannot be made: status {}",
          file.host_path().empty() ? layout->host_path : std::string_view(file.host_path()),
          status_with_name(status));
    }
    // The first failure ends the loop; files made before it stay.
    return status;
  }
  return RECMGR_STATUS_OK;
}

}  // namespace cambio::host
