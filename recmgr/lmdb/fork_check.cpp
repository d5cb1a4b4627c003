/*
 * Compares the generation recorded at the first call with the current one and, when they differ,
 * drops the transaction, root state, handles and environments in that order.
 */
#include "recmgr/lmdb/fork_check.hpp"

#include "recmgr/lmdb/environment.hpp"
#include "recmgr/lmdb/handle_table.hpp"
#include "recmgr/lmdb/transaction.hpp"
#include "recmgr/process_generation.hpp"
#include "recmgr/root_state.hpp"

namespace cambio::recmgr {

void leave_the_parents_state_behind() {
  static std::uint64_t owner = process_generation();
  const std::uint64_t now = process_generation();
  if (now == owner) return;
  // Recorded before the cleanup, so the child's later calls return at the comparison.
  owner = now;
  Transaction::instance().abandon();
  root_state() = {};  // its read transaction is the parent's
  HandleTable::instance().abandon_all();
  Environment::abandon_all_after_fork();
}

}  // namespace cambio::recmgr
