// Faults on a mapped record file turned into a status, without taking the host's signals.
//
// Record files are read through a memory map. A file cut short by another process while this
// one has it mapped raises SIGBUS when a call reaches the pages that are gone. Every RECMGR call
// runs under the guard: a SIGBUS in the calling thread, while the call runs, at an address inside
// a mapping of one of the record manager's own files, ends the call with the status 2 (the
// caller's buffers may hold part of what the call was writing), and the environment the call
// was using is marked broken: its write transaction is undone, the process's transaction can only
// be aborted (End answers 36), the next call on its handles answers 3006, and an Open maps the
// file anew and checks it again.
//
// Nothing else is caught. SIGSEGV and SIGFPE are never touched: damage that could make the
// storage reach outside its map or divide by zero is found by checking the file before it is
// used (page_check.hpp), and a fault in the host's own code, or in a buffer the host passed,
// is the host's. Every other SIGBUS (another thread's, one outside the record manager's maps,
// one sent by kill or raise) goes to the action the host had: that action is put back and the
// signal raised again, so the host's handler runs as the kernel would have run it (with its own
// flags, SA_RESETHAND included). The guard's handler comes back at the next call. A host that
// installs its own SIGBUS handler after the record manager's first call without passing the
// signal on takes the cut-file faults for itself.
//
// What a call was holding when the fault came (strings, buffers) is not given back: the guard
// leaves by a long jump. That costs a little memory once per fault. While a write transaction is
// open the guard does not jump (the storage's write state cannot be undone from outside): such a
// fault goes to the host's action too.
#ifndef CAMBIO_RECMGR_LMDB_FAULT_GUARD_HPP_
#define CAMBIO_RECMGR_LMDB_FAULT_GUARD_HPP_

#include <lmdb.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "recmgr/status.hpp"

namespace cambio::recmgr {

class Environment;

// Runs body(argument) under the guard and answers its status, or 2 after a fault.
Status run_guarded(Status (*body)(const void*), const void* argument);

// Write transactions begun and ended in this thread (Environment::begin_write, commit, abort).
void note_write_begun();
void note_write_ended();

// The storage's own consistency checks fail on damaged pages too: set as an environment's
// assertion handler, this ends the guarded call as a fault does instead of the process.
void on_storage_assertion(MDB_env* env, const char* message);

// The files whose mappings are the record manager's own (a record file, its reader table, its
// lock file), by device and inode: a SIGBUS inside a mapping of one of them is a cut file. Each
// file counts its users.
void own_mapped_file(dev_t device, ino_t inode);
void disown_mapped_file(dev_t device, ino_t inode);

// The files one owner (an environment, a Create) has mapped, given back when it goes.
class OwnedMappings {
 public:
  OwnedMappings() = default;
  ~OwnedMappings() { release(); }
  OwnedMappings(const OwnedMappings&) = delete;
  OwnedMappings& operator=(const OwnedMappings&) = delete;

  // The file at path (not followed through a link), or the file info names.
  void own(const std::string& path);
  void own(const struct stat& info);
  void release();

 private:
  std::vector<std::pair<dev_t, ino_t>> files_;
};

// The environment a call is working on, for the guard to mark broken after a fault. Scoped:
// the one before comes back when it goes.
class UsingEnvironment {
 public:
  explicit UsingEnvironment(Environment* environment);
  ~UsingEnvironment();
  UsingEnvironment(const UsingEnvironment&) = delete;
  UsingEnvironment& operator=(const UsingEnvironment&) = delete;

 private:
  Environment* previous_;
};

// What a call that makes files outside an environment (Create) must undo after a fault, and the
// file whose disk is looked at: a fault on a full disk (a side file that cannot be given room)
// answers 18. Scoped like UsingEnvironment. The guard keeps its own copy of the path, and
// argument must outlive the call (the frames of a call the guard left are gone).
class FaultCleanup {
 public:
  FaultCleanup(const std::string& path, void (*undo)(void*), void* argument);
  ~FaultCleanup();
  FaultCleanup(const FaultCleanup&) = delete;
  FaultCleanup& operator=(const FaultCleanup&) = delete;
};

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_LMDB_FAULT_GUARD_HPP_
