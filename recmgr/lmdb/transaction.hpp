// The process's explicit transaction (Begin, End, Abort Transaction).
//
// While it is active, every write of every handle in this process joins it: the first write to
// a file begins that file's write transaction (taking its writer lock, which other processes'
// writers then wait for up to their bound and answer 84) and reads of that file go through it.
// End commits the files one by one in the order they were first written, each synced; Abort
// undoes them all. End answers 18 when the disk is full at the first commit (nothing of the
// transaction is kept then) and 36 for every other commit that fails.
#ifndef CAMBIO_RECMGR_LMDB_TRANSACTION_HPP_
#define CAMBIO_RECMGR_LMDB_TRANSACTION_HPP_

#include <lmdb.h>

#include <memory>
#include <utility>
#include <vector>

#include "recmgr/lmdb/environment.hpp"

namespace cambio::recmgr {

class Transaction {
 public:
  static Transaction& instance();

  bool active() const { return active_; }
  Status begin();
  Status end();
  Status abort();

  // The transaction's write transaction on this file, begun when first asked for.
  Status write_txn(const std::shared_ptr<Environment>& environment, MDB_txn** txn);
  // The transaction's write transaction on this file when it has one, else nullptr.
  MDB_txn* find(const Environment& environment) const;

  // After a fault on a file the transaction wrote: every file's writes are undone at once, and
  // the transaction can only end as failed (End answers 36, later writes 36, Abort 0).
  void doom_if_writing(const Environment& environment);
  // Undoes every file's writes at once; the transaction can then only end as failed.
  void doom();

  // A file the transaction made in a store that holds several (its tables go if the
  // transaction is undone, and with them the handles opened on it).
  void note_made(const Environment& store, std::uint64_t number);

  // In a child process: the parent's transaction is the parent's to end; the child has none.
  void abandon();

 private:
  bool active_ = false;
  bool doomed_ = false;
  // Undoing the writes also undoes the files made: their handles can only be opened again.
  void forget_made();

  std::vector<std::pair<std::shared_ptr<Environment>, MDB_txn*>> files_;
  std::vector<std::pair<const Environment*, std::uint64_t>> made_;
};

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_LMDB_TRANSACTION_HPP_
