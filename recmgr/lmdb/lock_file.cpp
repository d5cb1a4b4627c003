/*
 * Locks single bytes of the lock file with non-blocking requests that belong to the descriptor,
 * not the process. take_open_lock opens a descriptor and hands it over only with its lock held,
 * while lock_within repeats the request through poll_within until a deadline.
 */
#include "recmgr/lmdb/lock_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "runtime/root_files.hpp"

namespace cambio::recmgr {
namespace {

bool set_lock(int fd, std::int64_t byte, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  lock.l_pid = 0;  // open-file-description locks require 0
  int result;
  do {
    result = ::fcntl(fd, F_OFD_SETLK, &lock);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

}  // namespace

std::string lock_file_path(const std::string& data_path) { return data_path + "-locks"; }

int open_lock_file(const std::string& data_path) {
  // Write access is needed for exclusive locks, and O_NOFOLLOW makes a link fail with ELOOP, which
  // take_open_lock reports as a bad name.
  return rt::open_with_mode(AT_FDCWD, lock_file_path(data_path).c_str(),
                            O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kSideFileMode);
}

int take_open_lock(const std::string& data_path, std::int64_t byte, LockKind kind, Status* status) {
  const int fd = open_lock_file(data_path);
  if (fd < 0) {
    *status = errno == ELOOP ? Status::invalid_file_name : Status::io_error;
    return -1;
  }
  if (!try_lock(fd, byte, kind)) {
    ::close(fd);
    *status = Status::file_locked;
    return -1;
  }
  *status = Status::ok;
  return fd;
}

bool try_lock(int fd, std::int64_t byte, LockKind kind) {
  return set_lock(fd, byte, kind == LockKind::kShared ? F_RDLCK : F_WRLCK);
}

bool poll_within(int wait_ms, const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  for (auto pause = std::chrono::microseconds(20);;) {
    // Asked before the clock is read, so a wait of 0 still tries once.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(pause);
    // Pauses run 20, 40, 80 up to 1280 microseconds, then stay at 2000.
    pause = std::min(pause * 2, std::chrono::microseconds(2000));
  }
}

bool lock_within(int fd, std::int64_t byte, int wait_ms) {
  bool failed = false;  // for a reason other than another holder
  const bool locked = poll_within(wait_ms, [&] {
    if (set_lock(fd, byte, F_WRLCK)) return true;
    // Any other error ends the polling early by answering true; failed then keeps it from passing
    // as a lock.
    failed = errno != EAGAIN && errno != EACCES;
    return failed;
  });
  if (locked && !failed) return true;
  // Set again because the clock and the sleep may have changed errno.
  if (!locked) errno = EAGAIN;
  return false;
}

void unlock(int fd, std::int64_t byte) {
  if (fd >= 0) set_lock(fd, byte, F_UNLCK);
}

}  // namespace cambio::recmgr
