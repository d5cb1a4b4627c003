// The wait between tries of a record-manager operation that another handle holds up: a locked
// record (84), a writer that could not get in (84), a file another process holds exclusive
// (85). The first pause is a millisecond and each one doubles, up to a tenth of a second, so a
// short lock costs little and a long one keeps no core busy; after about a second in all the
// operation's status is given to the caller, who decides whether to go on waiting.
#ifndef CAMBIO_HOST_FILES_RETRY_PAUSE_HPP_
#define CAMBIO_HOST_FILES_RETRY_PAUSE_HPP_

namespace cambio::host {

// True for a status that another handle's hold explains and that a later try may not get.
bool is_busy_status(int status);

class RetryPause {
 public:
  // Waits before the next try and returns true; false, at once, when the time is used up.
  bool operator()();

 private:
  long waited_us_ = 0;
  long next_us_ = 1000;
};

}  // namespace cambio::host

#endif  // CAMBIO_HOST_FILES_RETRY_PAUSE_HPP_
