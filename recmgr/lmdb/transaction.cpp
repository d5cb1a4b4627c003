/*
 * Keeps one process-wide set of open LMDB write transactions, one per file, and commits or aborts
 * them together. write_txn() adds a file to files_ at its first write, and later writes and find()
 * get the same MDB_txn back. end() and abort() empty that list and made_ before another begin()
 * can succeed. doom() undoes the writes early but leaves active_ set, so the caller still has to
 * finish with end() or abort().
 */
#include "recmgr/lmdb/transaction.hpp"

#include "recmgr/lmdb/fault_guard.hpp"
#include "recmgr/lmdb/handle_table.hpp"

namespace cambio::recmgr {

Transaction& Transaction::instance() {
  static auto* transaction = new Transaction;
  return *transaction;
}

Status Transaction::begin() {
  if (active_) return Status::transaction_active;
  active_ = true;
  return Status::ok;
}

Status Transaction::end() {
  if (!active_) return Status::no_transaction;
  // A doomed transaction lost its files in doom() and write_txn() added none since, so the loop
  // below has nothing to commit and only the failure is reported.
  Status status = doomed_ ? Status::transaction_error : Status::ok;
  doomed_ = false;
  bool committed_any = false;
  for (auto& [environment, txn] : files_) {
    UsingEnvironment using_environment(environment.get());
    if (status == Status::ok) {
      const WriteResult committed = environment->commit(txn, true);
      // A full disk before any file committed keeps nothing of the transaction, and says so;
      // once a file has committed, the transaction is no longer all or nothing.
      if (!committed.ok()) {
        // With three files where the second meets a full disk, the first stays committed, the
        // answer is transaction_error instead of disk_full, and the third is aborted.
        status = !committed_any && committed.status() == Status::disk_full
                     ? Status::disk_full
                     : Status::transaction_error;
      }
      committed_any = committed_any || committed.ok();
    } else {
      environment->abort(txn);
    }
  }
  files_.clear();
  if (status != Status::ok) forget_made();
  made_.clear();
  active_ = false;
  return status;
}

Status Transaction::abort() {
  if (!active_) return Status::no_transaction;
  doomed_ = false;
  for (auto& [environment, txn] : files_) environment->abort(txn);
  files_.clear();
  forget_made();
  active_ = false;
  return Status::ok;
}

void Transaction::doom_if_writing(const Environment& environment) {
  if (active_ && find(environment) != nullptr) doom();
}

void Transaction::doom() {
  if (!active_) return;
  for (auto& [file, txn] : files_) file->abort(txn);
  files_.clear();
  forget_made();
  doomed_ = true;
}

// Drops the LMDB transactions without committing or aborting them, unlike abort().
void Transaction::abandon() {
  files_.clear();
  made_.clear();
  active_ = false;
  doomed_ = false;
}

void Transaction::note_made(const Environment& store, std::uint64_t number) {
  made_.emplace_back(&store, number);
}

void Transaction::forget_made() {
  for (const auto& [store, number] : made_) {
    HandleTable::instance().forget_tables(*store, number);
  }
  made_.clear();
}

Status Transaction::write_txn(const std::shared_ptr<Environment>& environment, MDB_txn** txn) {
  if (doomed_) return Status::transaction_error;
  if (MDB_txn* found = find(*environment)) {
    *txn = found;
    return Status::ok;
  }
  // The transaction's commits are synced: the file is mapped plainly for them, with a map that
  // holds all its disk can give it.
  Status status = environment->map_for_synced_writes();
  if (status == Status::ok) status = environment->map_for_transaction();
  if (status != Status::ok) return status;
  status = environment->begin_write(txn);
  // Listed only once begun, so end() and abort() never touch a transaction that failed to start;
  // the shared pointer keeps the environment alive until then.
  if (status == Status::ok) files_.emplace_back(environment, *txn);
  return status;
}

MDB_txn* Transaction::find(const Environment& environment) const {
  for (const auto& [file, txn] : files_) {
    if (file.get() == &environment) return txn;
  }
  return nullptr;
}

}  // namespace cambio::recmgr
