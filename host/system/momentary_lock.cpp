/*
 * Polls a non-blocking flock until a steady-clock deadline, pausing longer between tries.
 */
#include "host/system/momentary_lock.hpp"

#include <sys/file.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace cambio::host {

int lock_for_a_moment(int fd, int wait_ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  long pause_us = 20;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return errno;
    // Checked after a try, so a wait of 0 still makes one attempt.
    if (std::chrono::steady_clock::now() >= until) return EWOULDBLOCK;
    timespec nap{0, pause_us * 1000};
    while (::nanosleep(&nap, &nap) != 0 && errno == EINTR) {
    }
    // Pauses run 20, 40, 80 and on to 1280, then stay at 2000 microseconds.
    pause_us = std::min(pause_us * 2, 2000L);
  }
}

}  // namespace cambio::host
