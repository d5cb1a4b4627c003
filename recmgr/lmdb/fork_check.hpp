// A process forked from one that used the record manager inherits its maps, snapshots and
// transaction, which still belong to the parent: LMDB's reader slots and writer lock are shared
// between the two, and a call through them from the child would take or free the parent's. The
// first call in the child lets go of all of it without a call into LMDB; the child's handles
// answer 3006 and are opened again on maps of its own.
#ifndef CAMBIO_RECMGR_LMDB_FORK_CHECK_HPP_
#define CAMBIO_RECMGR_LMDB_FORK_CHECK_HPP_

namespace cambio::recmgr {

// Called under the record manager's lock at every entry.
void leave_the_parents_state_behind();

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_LMDB_FORK_CHECK_HPP_
