// The lock every RECMGR call runs under.
//
// A process calls the record manager from one thread, but the snapshot reaper lets go of idle
// read snapshots from a thread of its own: the two never touch a handle at the same time.
#ifndef CAMBIO_RECMGR_ENTRY_LOCK_HPP_
#define CAMBIO_RECMGR_ENTRY_LOCK_HPP_

#include <mutex>

namespace cambio::recmgr {

std::mutex& entry_lock();

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_ENTRY_LOCK_HPP_
