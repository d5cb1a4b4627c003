/*
 * Spaces out retries up to a fixed deadline: is_busy_status picks the statuses worth another try,
 * and RetryPause sleeps between them.
 */
#include "host/files/retry_pause.hpp"

#include <time.h>

#include <algorithm>
#include <cerrno>

#include "cambio/recmgr.h"

namespace cambio::host {
namespace {

constexpr std::chrono::microseconds kLongestPause{100'000};

}  // namespace

bool is_busy_status(int status) {
  return status == RECMGR_STATUS_RECORD_LOCKED || status == RECMGR_STATUS_FILE_LOCKED;
}

RetryPause::RetryPause() : until_(std::chrono::steady_clock::now() + kBusyBound) {}

bool RetryPause::operator()() {
  const auto now = std::chrono::steady_clock::now();
  if (now >= until_) return false;
  // The last pause is cut to the time left: after 1, 2, 4 up to 64 ms and eight of 100, 73 ms
  // remain.
  const auto pause =
      std::min(next_, std::chrono::duration_cast<std::chrono::microseconds>(until_ - now));
  timespec nap{static_cast<time_t>(pause.count() / 1'000'000),
               static_cast<long>(pause.count() % 1'000'000) * 1000};
  // An interrupted sleep goes on with the rest nanosleep left in nap.
  while (::nanosleep(&nap, &nap) != 0 && errno == EINTR) {
  }
  next_ = std::min(next_ * 2, kLongestPause);
  return true;
}

}  // namespace cambio::host
