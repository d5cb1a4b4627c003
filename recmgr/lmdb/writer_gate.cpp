#include "recmgr/lmdb/writer_gate.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "recmgr/lmdb/lock_file.hpp"
#include "recmgr/lmdb/storage_io.hpp"

namespace cambio::recmgr {

struct WriterGate::Page {
  char mark[16];
  pthread_mutex_t mutex;
};

namespace {

// The checked state lies past the writer lock and outlives its set-up: a lock file whose mutex is
// made anew (nobody had the file open) keeps what the last check found.
constexpr std::size_t kCheckedOffset = 2048;
constexpr char kCheckedMark[8] = "checked";

struct CheckedPlace {
  char mark[8];
  WriterGate::CheckedState state;
};

CheckedPlace* checked_place(WriterGate::Page* page) {
  return reinterpret_cast<CheckedPlace*>(reinterpret_cast<char*>(page) + kCheckedOffset);
}

}  // namespace

bool WriterGate::checked_state(CheckedState* state) const {
  if (page_ == nullptr) return false;
  const CheckedPlace* place = checked_place(page_);
  if (std::memcmp(place->mark, kCheckedMark, sizeof kCheckedMark) != 0) return false;
  *state = place->state;
  return true;
}

void WriterGate::set_checked_state(const CheckedState& state) {
  if (page_ == nullptr) return;
  CheckedPlace* place = checked_place(page_);
  std::memcpy(place->mark, kCheckedMark, sizeof kCheckedMark);
  place->state = state;
}

namespace {

constexpr std::size_t kPageLength = 4096;
constexpr char kMark[16] = "cambio writer 1";

int set_up(void* place) {
  std::memset(place, 0, sizeof(WriterGate::Page));
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK);
  const int result = pthread_mutex_init(&static_cast<WriterGate::Page*>(place)->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
  return result;
}

}  // namespace

WriterGate::~WriterGate() {
  if (page_ != nullptr) ::munmap(page_, kPageLength);
  mapped_.release();
}

int WriterGate::attach(int fd) {
  // Set-ups happen one at a time; a process that has the file open holds the users byte shared.
  if (!recmgr::lock_within(fd, kGateSetUpByte, kOpenWaitMs)) return errno;
  int error = 0;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (info.st_size < static_cast<off_t>(kPageLength)) {
    // Disk room first: a page of the map without a block behind it cannot be written.
    error = storage_io().extend(fd, static_cast<off_t>(kPageLength));
  }
  void* place = MAP_FAILED;
  if (error == 0) {
    place = ::mmap(nullptr, kPageLength, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (place == MAP_FAILED) error = errno;
  }
  if (error == 0) {
    auto* page = static_cast<Page*>(place);
    const bool alone = try_lock(fd, kGateUsersByte, LockKind::kExclusive);
    if (alone || std::memcmp(page->mark, kMark, sizeof kMark) != 0) {
      error = set_up(place);
      if (error == 0) std::memcpy(page->mark, kMark, sizeof kMark);
    }
    if (error == 0 && !try_lock(fd, kGateUsersByte, LockKind::kShared)) error = errno;
  }
  recmgr::unlock(fd, kGateSetUpByte);
  if (error != 0) {
    if (place != MAP_FAILED) ::munmap(place, kPageLength);
    return error;
  }
  page_ = static_cast<Page*>(place);
  mapped_.own(info);
  return 0;
}

bool WriterGate::lock_within(int wait_ms) {
  if (page_ == nullptr) return false;
  int result = pthread_mutex_trylock(&page_->mutex);
  if (result == EBUSY) {
    timespec until{};
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += wait_ms / 1000;
    until.tv_nsec += static_cast<long>(wait_ms % 1000) * 1'000'000;
    if (until.tv_nsec >= 1'000'000'000) {
      until.tv_sec += 1;
      until.tv_nsec -= 1'000'000'000;
    }
    do {
      result = pthread_mutex_timedlock(&page_->mutex, &until);
    } while (result == EINTR);
  }
  // A writer died holding it: what it left uncommitted was never part of the file.
  taken_from_dead_ = result == EOWNERDEAD;
  if (result == EOWNERDEAD) result = pthread_mutex_consistent(&page_->mutex);
  return result == 0;
}

void WriterGate::unlock() {
  if (page_ != nullptr) pthread_mutex_unlock(&page_->mutex);
}

}  // namespace cambio::recmgr
