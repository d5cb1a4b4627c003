// The record manager's locks: open-file-description locks on the file NAME-locks beside a record
// file. Each descriptor (one per handle, one per process for the writer lock) owns its locks;
// they are never waited for here, and they vanish when the descriptor is closed or its process
// dies, however it ends.
//
// The file is its owner's only (kSideFileMode): a descriptor opened just for reading can take a
// shared lock on any byte of it, and so keep exclusive Opens, set-ups and record locks from
// being granted. Every wait for one of its locks is bounded (kOpenWaitMs, the writer's bound)
// and then answers its status.
//
// The first page of the file is the writer lock (writer_gate.hpp), held while a write transaction
// is open on the file.
// Byte 1: the open lock, shared by every open handle, exclusive for an exclusive open.
// Byte 2: held shared by every process that has the file open (the writer lock's users).
// Byte 3: held while a process sets up the writer lock.
// Byte 4: held while a process maps the file (LMDB sets up its reader table then, under a lock
// of its own that it would wait for without end).
// Byte kRecordLockBase + id: the lock of record id.
#ifndef CAMBIO_RECMGR_LMDB_LOCK_FILE_HPP_
#define CAMBIO_RECMGR_LMDB_LOCK_FILE_HPP_

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

#include "recmgr/status.hpp"

namespace cambio::recmgr {

inline constexpr std::int64_t kOpenLockByte = 1;
inline constexpr std::int64_t kGateUsersByte = 2;
inline constexpr std::int64_t kGateSetUpByte = 3;
inline constexpr std::int64_t kMapOpenByte = 4;
inline constexpr std::int64_t kRecordLockBase = 1024;

std::string lock_file_path(const std::string& data_path);

// The mode of a record file's side files (NAME-lock, NAME-locks), whatever the root's group:
// a descriptor that may only read them can still take the byte locks every process waits on.
inline constexpr mode_t kSideFileMode = 0600;

// A descriptor on the lock file, created (kSideFileMode) when missing; -1 on failure.
int open_lock_file(const std::string& data_path);

enum class LockKind { kShared, kExclusive };

// A descriptor of its own on the lock file of data_path, holding the open lock at byte (shared
// for an Open or a walk, exclusive for an exclusive Open, a replace or a removal): -1 with
// *status 85 when another descriptor holds it, 11 when the lock file is a link, 2 when it
// cannot be opened.

// Takes the lock on one byte without waiting; false when another descriptor holds it.
bool try_lock(int fd, std::int64_t byte, LockKind kind);
void unlock(int fd, std::int64_t byte);
int take_open_lock(const std::string& data_path, std::int64_t byte, LockKind kind, Status* status);
// How long an Open waits for the locks other processes hold for a moment while they open the
// same file; past it the Open answers 85.
inline constexpr int kOpenWaitMs = 1000;

// Asks done() again and again, with growing pauses, until it answers true or wait_ms
// milliseconds have passed: whether it did. For a lock someone holds for a moment, waited for by
// polling rather than in the kernel, so that a holder that never lets go (a process stopped in a
// debugger) cannot stop this one.
bool poll_within(int wait_ms, const std::function<bool()>& done);

// Takes an exclusive lock, trying for at most wait_ms milliseconds: for locks held only for a
// moment. false when it fails (errno set; EAGAIN when another descriptor still holds it).
bool lock_within(int fd, std::int64_t byte, int wait_ms);

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_LMDB_LOCK_FILE_HPP_
