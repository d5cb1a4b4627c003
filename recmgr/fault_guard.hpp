// Faults on a mapped record file turned into a status.
//
// Record files are read through a memory map. A file cut short by another process while it is
// mapped, or a damaged page that makes the storage reach outside the map, raises SIGBUS or
// SIGSEGV in the middle of a call. Every RECMGR call runs under the guard: such a signal while
// the call runs ends the call with the status 2 (the caller's buffers may hold part of what the
// call was writing), and the environment the call was using is marked broken: its write
// transaction is undone, the process's transaction can only be aborted (End answers 36), the
// next call on its handles answers 3006, and an Open maps the file anew and checks it again.
// A signal outside a guarded call goes on to the handler that was there before (the host's own,
// or the default action).
//
// What a call was holding when the signal came (strings, buffers) is not given back: the guard
// leaves by a long jump. That costs a little memory once per fault. While a write transaction
// is open the guard does not jump (the storage's write state cannot be undone from outside):
// a write never meets a damaged page, since a file is checked whole before this process first
// writes to it (page_check.hpp), but a file cut by another process during a write still faults.
#ifndef CAMBIO_RECMGR_FAULT_GUARD_HPP_
#define CAMBIO_RECMGR_FAULT_GUARD_HPP_

#include <lmdb.h>

#include <string>

#include "recmgr/status.hpp"

namespace cambio::recmgr {

class Environment;

// Runs body(argument) under the guard and answers its status, or 2 after a fault.
Status run_guarded(Status (*body)(const void*), const void* argument);

// Write transactions begun and ended (Environment::begin_write, commit, abort).
void note_write_begun();
void note_write_ended();

// The storage's own consistency checks fail on damaged pages too: set as an environment's
// assertion handler, this ends the guarded call as a fault does instead of the process.
void on_storage_assertion(MDB_env* env, const char* message);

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

#endif  // CAMBIO_RECMGR_FAULT_GUARD_HPP_
