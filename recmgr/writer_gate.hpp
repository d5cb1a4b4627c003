// The writer lock of a record file, shared by every process that has the file open: a
// process-shared, robust mutex in the first page of NAME-locks.
//
// Taking and letting go of it costs two atomic operations when nobody else writes, where a lock
// on a byte of the file costs two system calls. It goes with a process that dies holding it:
// the next writer is told so and takes it over (the storage undoes what the dead writer left
// uncommitted). The page is made ready by the first process that maps it while no other
// process has the file open, so a page left behind by a machine crash or copied from elsewhere,
// its mutex still marked as held, is never waited for: each process holds a shared lock on a
// byte of NAME-locks for as long as it has the file open, and the page is set up again only
// under an exclusive lock on that byte.
#ifndef CAMBIO_RECMGR_WRITER_GATE_HPP_
#define CAMBIO_RECMGR_WRITER_GATE_HPP_

#include "recmgr/fault_guard.hpp"

namespace cambio::recmgr {

class WriterGate {
 public:
  WriterGate() = default;
  ~WriterGate();
  WriterGate(const WriterGate&) = delete;
  WriterGate& operator=(const WriterGate&) = delete;

  // Maps the gate of the lock file open on fd (a descriptor this process keeps for as long as
  // it has the file open), setting it up when no other process has the file open. 0, or the
  // errno of what failed (EAGAIN: another process kept setting it up past the open bound).
  int attach(int fd);

  bool attached() const { return page_ != nullptr; }

  // Takes the writer lock, trying for at most wait_ms milliseconds; false when not attached.
  bool lock_within(int wait_ms);
  void unlock();

  struct Page;  // the shared page: a mark, then the mutex

 private:
  Page* page_ = nullptr;
  OwnedMappings mapped_;  // the lock file, while its page is mapped
};

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_WRITER_GATE_HPP_
