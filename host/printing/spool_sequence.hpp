// The spool's sequence numbers: the last one given is kept in HOST\SPOOL\SEQUENCE, six digits and
// a line feed (fewer digits are read too), and taken under a lock of the spool's partial folder
// (spool_partial.hpp), so that processes printing at the same time never take one number twice.
// After 999999 the numbers start again at 1.
//
// The file is never written in place: a new value is written whole under a temporary name in
// the spool's partial folder and renamed over it, so that it holds the old value or the new
// one, never less, whatever stops the process or fills the disk. A file that holds no number for
// all that (made by hand, left empty by an earlier version of the host on a full disk, or by a
// machine that went down before the new value reached the disk: it is not synced) is taken to
// mean the highest sequence number of the spool's documents, so the numbering goes on.
#ifndef CAMBIO_HOST_PRINTING_SPOOL_SEQUENCE_HPP_
#define CAMBIO_HOST_PRINTING_SPOOL_SEQUENCE_HPP_

#include <string>
#include <string_view>

namespace cambio::host::spool {

inline constexpr std::string_view kSequencePath = "HOST\\SPOOL\\SEQUENCE";

// The sequence lock, held for the life of the object: one process at a time takes numbers and
// makes its partial files under it. The spool folder must be there.
class SequenceLock {
 public:
  SequenceLock() = default;
  ~SequenceLock();
  SequenceLock(const SequenceLock&) = delete;
  SequenceLock& operator=(const SequenceLock&) = delete;

  // Waits for the lock of the partial folder (the path partial_folder() gave); false with
  // problem set when it cannot be had.
  bool take(const std::string& partial_folder, std::string& problem);

  // The last number given: from the sequence file, or from the spool's documents when the file
  // holds none; 0 when there is neither. -1 with problem set when the file cannot be read.
  int last_given(std::string& problem) const;

  // Keeps number as the last one given; false with problem set, and the file as it was, when it
  // cannot.
  bool keep(int number, std::string& problem) const;

 private:
  int fd_ = -1;  // the partial folder, locked
  std::string partial_folder_;
};

}  // namespace cambio::host::spool

#endif  // CAMBIO_HOST_PRINTING_SPOOL_SEQUENCE_HPP_
