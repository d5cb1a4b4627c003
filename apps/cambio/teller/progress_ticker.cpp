/*
 * Repaints one stderr line from a background thread for as long as the object lives. The
 * destructor raises done_, wakes the thread and joins it, so nothing more is painted afterwards.
 */
#include "apps/cambio/teller/progress_ticker.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace cambio::app {

ProgressTicker::ProgressTicker(std::string what) : what_(std::move(what)) {
  if (::isatty(STDERR_FILENO) == 1) thread_ = std::thread([this] { run(); });
}

ProgressTicker::~ProgressTicker() {
  if (!thread_.joinable()) return;
  {
    // Setting the flag under the lock keeps the wake from falling between the thread's test of
    // done_ and its sleep.
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void ProgressTicker::run() {
  const auto start = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lock(mutex_);
  bool shown = false;
  // A timeout gives false and paints; work that ends within two seconds shows nothing.
  while (!wake_.wait_for(lock, std::chrono::seconds(2), [this] { return done_; })) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count();
    std::fprintf(stderr, "\r%s, %lld s", what_.c_str(), static_cast<long long>(seconds));
    std::fflush(stderr);
    shown = true;
  }
  if (shown) {
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
  }
}

}  // namespace cambio::app
