// The wait between tries of a record-manager operation that another handle holds up: a locked
// record (84), a writer that could not get in (84), a file another process holds exclusive
// (85). The first pause is a millisecond and each one doubles, up to a tenth of a second, so a
// short lock costs little and a long one keeps no core busy. The bound is a second of time in
// all, counted from the first try, the tries' own waits inside the record manager included (an
// Open waits up to a second there itself): past it the operation's status is given to the
// caller, who decides whether to go on waiting.
#ifndef CAMBIO_HOST_FILES_RETRY_PAUSE_HPP_
#define CAMBIO_HOST_FILES_RETRY_PAUSE_HPP_

#include <chrono>

namespace cambio::host {

inline constexpr std::chrono::milliseconds kBusyBound{1000};

// True for a status that another handle's hold explains and that a later try may not get.
bool is_busy_status(int status);

class RetryPause {
 public:
  // The bound starts now: make one just before the first try.
  RetryPause();
  // Waits before the next try and returns true; false, at once, when the time is used up.
  bool operator()();

 private:
  std::chrono::steady_clock::time_point until_;
  std::chrono::microseconds next_{1000};
};

}  // namespace cambio::host

#endif  // CAMBIO_HOST_FILES_RETRY_PAUSE_HPP_
