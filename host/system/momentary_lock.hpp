// A whole-file lock (flock) that the host holds only for a moment: a log while a line is
// appended, the spool's partial folder while a document takes its number, a partial file while
// it is made. It is taken within a bound, never waited for without end: a process that holds it
// and does not let go (one stopped in a debugger, or another user's that could open the file)
// cannot stop the others, who are told it is held and say so.
#ifndef CAMBIO_HOST_SYSTEM_MOMENTARY_LOCK_HPP_
#define CAMBIO_HOST_SYSTEM_MOMENTARY_LOCK_HPP_

namespace cambio::host {

inline constexpr int kMomentaryLockWaitMs = 1000;

// Takes an exclusive flock on fd within wait_ms milliseconds: 0, or errno (EWOULDBLOCK when
// another descriptor still held it at the end).
int lock_for_a_moment(int fd, int wait_ms = kMomentaryLockWaitMs);

}  // namespace cambio::host

#endif  // CAMBIO_HOST_SYSTEM_MOMENTARY_LOCK_HPP_
