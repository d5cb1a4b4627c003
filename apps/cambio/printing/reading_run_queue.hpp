// The print queue of a report run on a root its user cannot write (an auditor's, a read-only
// copy). The root's queue cannot take the run's job, so the job is made in a folder of the run's
// own: made private (mode 0700) under $TMPDIR (else /tmp), lent to the process as a host folder
// (runtime/host_path.hpp), with the queue's job and index files given locations there
// (host/locations/process_locations.hpp) -- the lines file goes beside the job file -- and the
// root's job numbers copied in, so that the job is numbered, laid out and read back as the
// root's queue would have it. Nothing is written below the root.
//
// Everything goes with the object: the locations, the lending and the folder with what the run
// put in it. A run that the run-time or the module ends (rt::stop_run, an exit) removes the
// folder on its way out as well. Ctrl-C and SIGTERM are the report's to take
// (interruption.hpp), before the folder is made, so that they end the run through the same
// door.
#ifndef CAMBIO_APPS_CAMBIO_PRINTING_READING_RUN_QUEUE_HPP_
#define CAMBIO_APPS_CAMBIO_PRINTING_READING_RUN_QUEUE_HPP_

#include <memory>
#include <string>

namespace cambio::app {

class ReadingRunQueue {
 public:
  // The queue of the run, ready; nullptr with the reason in problem when it cannot be made.
  static std::unique_ptr<ReadingRunQueue> make(void* common, std::string& problem);
  ~ReadingRunQueue();
  ReadingRunQueue(const ReadingRunQueue&) = delete;
  ReadingRunQueue& operator=(const ReadingRunQueue&) = delete;

  // The folder on disk, and the host folder lent to it ("READING-1A2B3C").
  const std::string& folder() const { return folder_; }
  const std::string& host_folder() const { return host_folder_; }

 private:
  ReadingRunQueue() = default;

  std::string folder_;
  std::string host_folder_;
};

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_PRINTING_READING_RUN_QUEUE_HPP_
