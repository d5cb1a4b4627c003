// A line on the terminal while something long runs: "the position report runs, 12 s", said
// again every two seconds on stderr, and cleared when the run ends. Only when stderr is a
// terminal: a log or a pipe gets no such lines.
#ifndef CAMBIO_APPS_CAMBIO_TELLER_PROGRESS_TICKER_HPP_
#define CAMBIO_APPS_CAMBIO_TELLER_PROGRESS_TICKER_HPP_

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace cambio::app {

class ProgressTicker {
 public:
  explicit ProgressTicker(std::string what);
  ~ProgressTicker();
  ProgressTicker(const ProgressTicker&) = delete;
  ProgressTicker& operator=(const ProgressTicker&) = delete;

 private:
  void run();

  std::string what_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_TELLER_PROGRESS_TICKER_HPP_
