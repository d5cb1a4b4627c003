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
#ifndef CAMBIO_RECMGR_LMDB_WRITER_GATE_HPP_
#define CAMBIO_RECMGR_LMDB_WRITER_GATE_HPP_

#include <cstdint>
#include <utility>

#include "recmgr/lmdb/fault_guard.hpp"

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

  // What the last whole check of the data file's pages found sound (page_check.hpp), kept in
  // the lock file's first page beside the writer lock, and carried forward by every commit made
  // while it held: the file as stat saw it and the transaction it had then. A process that finds
  // the file exactly so needs no check of its own; anything else (a write from outside, a cut, a
  // copy, a commit that did not carry it forward) makes the next process check again. Read and
  // written under the writer lock; read without it, a torn mark only costs a check.
  struct CheckedState {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified_seconds = 0, modified_nanoseconds = 0;
    std::uint64_t transaction = 0;
    bool operator==(const CheckedState&) const = default;
  };
  bool checked_state(CheckedState* state) const;
  void set_checked_state(const CheckedState& state);

  // Takes the writer lock, trying for at most wait_ms milliseconds; false when not attached.
  bool lock_within(int wait_ms);
  void unlock();
  // Whether the lock just taken was left by a writer that died holding it (asked once).
  bool taken_from_dead_writer() { return std::exchange(taken_from_dead_, false); }

  struct Page;  // the shared page: a mark, then the mutex

 private:
  Page* page_ = nullptr;
  bool taken_from_dead_ = false;
  OwnedMappings mapped_;  // the lock file, while its page is mapped
};

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_LMDB_WRITER_GATE_HPP_
