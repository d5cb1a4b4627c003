/*
 * Groups writes to several environments under one begin and end. begin() only sets a flag;
 * write_txn() opens an environment's write transaction at its first use and adds it to files_,
 * which end() commits in that order and abort() drops.
 */
#include "recmgr/transaction.hpp"

#include "cambio/recmgr.h"
#include "recmgr/fault_guard.hpp"

namespace cambio::recmgr {

Transaction& Transaction::instance() {
  static auto* transaction = new Transaction;
  return *transaction;
}

int Transaction::begin() {
  if (active_) return RECMGR_STATUS_TRANSACTION_ACTIVE;
  active_ = true;
  return RECMGR_STATUS_OK;
}

// Once a commit fails, the rest are aborted: with A, B and C joined in that order and B failing, A
// stays committed and C is aborted.
int Transaction::end() {
  if (!active_) return RECMGR_STATUS_NO_TRANSACTION;
  int status = doomed_ ? RECMGR_STATUS_TRANSACTION_ERROR : RECMGR_STATUS_OK;
  doomed_ = false;
  for (auto& [environment, txn] : files_) {
    UsingEnvironment using_environment(environment.get());
    if (status == RECMGR_STATUS_OK) {
      if (environment->commit(txn, true) != RECMGR_STATUS_OK) {
        status = RECMGR_STATUS_TRANSACTION_ERROR;
      }
    } else {
      environment->abort(txn);
    }
  }
  files_.clear();
  active_ = false;
  return status;
}

int Transaction::abort() {
  if (!active_) return RECMGR_STATUS_NO_TRANSACTION;
  doomed_ = false;
  for (auto& [environment, txn] : files_) environment->abort(txn);
  files_.clear();
  active_ = false;
  return RECMGR_STATUS_OK;
}

// active_ stays set, so the caller must still finish with end(), which reports the error, or
// abort().
void Transaction::doom_if_writing(const Environment& environment) {
  if (!active_ || find(environment) == nullptr) return;
  for (auto& [file, txn] : files_) file->abort(txn);
  files_.clear();
  doomed_ = true;
}

int Transaction::write_txn(const std::shared_ptr<Environment>& environment, MDB_txn** txn) {
  if (doomed_) return RECMGR_STATUS_TRANSACTION_ERROR;
  if (MDB_txn* found = find(*environment)) {
    *txn = found;
    return RECMGR_STATUS_OK;
  }
  const int status = environment->begin_write(txn);
  // The entry shares ownership, keeping the environment alive until its transaction is finished.
  if (status == RECMGR_STATUS_OK) files_.emplace_back(environment, *txn);
  return status;
}

MDB_txn* Transaction::find(const Environment& environment) const {
  for (const auto& [file, txn] : files_) {
    if (file.get() == &environment) return txn;
  }
  return nullptr;
}

}  // namespace cambio::recmgr
