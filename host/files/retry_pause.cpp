/*
 * Picks out the statuses worth another try and spaces the tries with sleeps until a fixed total is
 * spent.
 */
#include "host/files/retry_pause.hpp"

#include <time.h>

#include <algorithm>
#include <cerrno>

#include "cambio/recmgr.h"

namespace cambio::host {
namespace {

constexpr long kLongestPauseUs = 100'000;
constexpr long kTotalWaitUs = 1'000'000;

}  // namespace

bool is_busy_status(int status) {
  return status == RECMGR_STATUS_RECORD_LOCKED || status == RECMGR_STATUS_FILE_LOCKED;
}

bool RetryPause::operator()() {
  if (waited_us_ >= kTotalWaitUs) return false;
  // Pauses of 1, 2, 4 to 64 ms make 127 ms and eight of 100 ms make 927, so the last is cut to 73
  // ms.
  const long pause = std::min(next_us_, kTotalWaitUs - waited_us_);
  timespec nap{0, pause * 1000};
  // A signal leaves the unslept time in nap, so only the rest is slept.
  while (::nanosleep(&nap, &nap) != 0 && errno == EINTR) {
  }
  waited_us_ += pause;
  next_us_ = std::min(next_us_ * 2, kLongestPauseUs);
  return true;
}

}  // namespace cambio::host
