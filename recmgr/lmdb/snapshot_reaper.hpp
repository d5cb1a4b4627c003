// Lets go of the read snapshots of handles that sit idle.
//
// A handle keeps its read snapshot and its cursors from one call to the next, so a walk with
// Get Next costs one cursor step a record. While a snapshot is held, no writer of the file, in
// any process, can reuse the pages freed after it: a handle that read once and then waits would
// make every writer grow the file. So a thread of the record manager looks at the held
// snapshots every kIdleRound; a handle that made no call since the last look lets its snapshot
// go (its next call takes a fresh one and seeks again from its position). A snapshot is thus
// held at most two rounds past the handle's last call.
//
// The thread is started with the first snapshot held and waits without waking while none is.
// Every round runs under the entry lock. After a fork the child starts its own thread when it
// needs one.
#ifndef CAMBIO_RECMGR_LMDB_SNAPSHOT_REAPER_HPP_
#define CAMBIO_RECMGR_LMDB_SNAPSHOT_REAPER_HPP_

#include <chrono>

namespace cambio::recmgr {

inline constexpr std::chrono::milliseconds kIdleRound{5};

// Called under the entry lock at the end of a call that leaves a snapshot held.
void watch_snapshots();

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_LMDB_SNAPSHOT_REAPER_HPP_
