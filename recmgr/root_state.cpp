/*
 * Begins and ends the process's single hold on a data root, kept in one shared RootState. Begin
 * refuses while a hold or a transaction is active, then takes a server snapshot or an LMDB read
 * transaction; held is set only once that has worked. End gives back what begin took and clears
 * the state.
 */
#include "recmgr/root_state.hpp"

#include "recmgr/lmdb/root_store.hpp"
#include "recmgr/lmdb/transaction.hpp"
#include "recmgr/postgresql/file_snapshot.hpp"
#include "recmgr/postgresql/session.hpp"
#include "recmgr/storage_choice.hpp"

namespace cambio::recmgr {

RootState& root_state() {
  // Never deleted, so no destructor runs on it at process exit.
  static auto* state = new RootState;
  return *state;
}

Status begin_root_state() {
  RootState& state = root_state();
  if (state.held || Transaction::instance().active() || postgresql::transaction_wanted()) {
    return Status::transaction_active;
  }
  const StorageChoice& choice = storage_choice();
  switch (choice.backend) {
    case StorageChoice::Backend::unusable:
      return Status::io_error;
    case StorageChoice::Backend::postgresql: {
      const Status status = postgresql::begin_root_snapshot(choice);
      if (status == Status::ok) state.held = true;
      return status;
    }
    case StorageChoice::Backend::lmdb:
      break;
  }
  if (choice.one_store) {
    Status status = Status::ok;
    std::shared_ptr<Environment> store = open_root_store(false, &status);
    // A root with no store yet is held too, with store and txn left null.
    if (!store && status != Status::file_not_found) return status;
    if (store) {
      UsingEnvironment using_environment(store.get());
      const int result = store->begin_read(&state.txn);
      if (result != MDB_SUCCESS) {
        // A non-null txn would be aborted by end_root_state.
        state.txn = nullptr;
        return status_of(result);
      }
      state.store = std::move(store);
    }
  }
  state.held = true;
  return Status::ok;
}

Status end_root_state() {
  RootState& state = root_state();
  if (!state.held) return Status::no_transaction;
  Status status = Status::ok;
  if (storage_choice().backend == StorageChoice::Backend::postgresql) {
    status = postgresql::end_root_snapshot(storage_choice());
  }
  // The abort comes before the reset, which drops this reference to the store the transaction
  // belongs to. The hold is cleared even when the server's end fails.
  if (state.txn != nullptr && !state.store->broken()) mdb_txn_abort(state.txn);
  state = {};
  return status;
}

}  // namespace cambio::recmgr
