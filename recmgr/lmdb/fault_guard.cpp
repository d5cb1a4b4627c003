#include "recmgr/lmdb/fault_guard.hpp"

#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "cambio/recmgr.h"
#include "recmgr/lmdb/environment.hpp"
#include "recmgr/lmdb/storage_io.hpp"
#include "recmgr/lmdb/transaction.hpp"

namespace cambio::recmgr {
namespace {

// The call under way: the thread making it, where to jump back to, and what it works on. One
// thread calls at a time (the entry lock); the handler acts only in that thread, so the rest is
// read only by the thread that writes it.
std::atomic<long> g_calling_thread{0};
sigjmp_buf* volatile g_return = nullptr;
Environment* volatile g_environment = nullptr;
struct Cleanup {
  std::string path;
  void (*undo)(void*);
  void* argument;
};
// Kept here, not in the frames of the call: those are gone when the guard has left it.
std::vector<Cleanup>& cleanups() {
  static auto* list = new std::vector<Cleanup>;
  return *list;
}

// The files the record manager maps, by device and inode, with their users.
struct OwnedFile {
  dev_t device;
  ino_t inode;
  int users;
};
std::vector<OwnedFile>& owned_files() {
  static auto* list = new std::vector<OwnedFile>;
  return *list;
}

struct sigaction g_previous;           // the host's action for SIGBUS
std::atomic<bool> g_installed{false};  // the guard's handler is in place
// Write transactions open in this process: a fault while one is open is not caught (the
// storage's write state cannot be undone from outside it).
int g_writes_open = 0;

long this_thread() {
  static thread_local const long id = ::syscall(SYS_gettid);
  return id;
}

// --- In the handler: only async-signal-safe work from here to on_bus. ---

bool parse_hex(const char*& at, const char* end, std::uint64_t* value) {
  std::uint64_t result = 0;
  const char* start = at;
  for (; at < end; ++at) {
    const char c = *at;
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) break;
    result = result * 16 + static_cast<std::uint64_t>(digit);
  }
  *value = result;
  return at > start;
}

bool parse_decimal(const char*& at, const char* end, std::uint64_t* value) {
  std::uint64_t result = 0;
  const char* start = at;
  for (; at < end && *at >= '0' && *at <= '9'; ++at) {
    result = result * 10 + static_cast<std::uint64_t>(*at - '0');
  }
  *value = result;
  return at > start;
}

// One line of /proc/self/maps: "start-end perms offset major:minor inode path". Whether it
// maps one of the record manager's files over address.
bool line_maps_owned(const char* at, const char* end, std::uintptr_t address) {
  std::uint64_t start = 0, stop = 0, offset = 0, major_number = 0, minor_number = 0, inode = 0;
  if (!parse_hex(at, end, &start) || at >= end || *at++ != '-') return false;
  if (!parse_hex(at, end, &stop)) return false;
  if (address < start || address >= stop) return false;
  while (at < end && *at == ' ') ++at;
  while (at < end && *at != ' ') ++at;  // the permissions
  while (at < end && *at == ' ') ++at;
  if (!parse_hex(at, end, &offset)) return false;
  while (at < end && *at == ' ') ++at;
  if (!parse_hex(at, end, &major_number) || at >= end || *at++ != ':') return false;
  if (!parse_hex(at, end, &minor_number)) return false;
  while (at < end && *at == ' ') ++at;
  if (!parse_decimal(at, end, &inode) || inode == 0) return false;
  for (const OwnedFile& file : owned_files()) {
    if (static_cast<std::uint64_t>(file.inode) == inode && ::major(file.device) == major_number &&
        ::minor(file.device) == minor_number) {
      return true;
    }
  }
  return false;
}

// Whether address lies in a mapping of one of the record manager's files.
bool in_owned_mapping(const void* address) {
  const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[4096];
  std::size_t held = 0;
  bool found = false;
  bool skipping = false;  // the rest of a line too long for the buffer
  for (;;) {
    const ssize_t got = ::read(fd, buffer + held, sizeof buffer - held);
    if (got <= 0) break;
    held += static_cast<std::size_t>(got);
    std::size_t begin = 0;
    for (std::size_t i = 0; i < held; ++i) {
      if (buffer[i] != '\n') continue;
      if (!skipping &&
          line_maps_owned(buffer + begin, buffer + i, reinterpret_cast<std::uintptr_t>(address))) {
        found = true;
      }
      skipping = false;
      begin = i + 1;
    }
    if (found) break;
    if (begin == 0 && held == sizeof buffer) {
      // A line longer than the buffer: its start is looked at, the rest skipped.
      if (!skipping &&
          line_maps_owned(buffer, buffer + held, reinterpret_cast<std::uintptr_t>(address))) {
        found = true;
        break;
      }
      skipping = true;
      held = 0;
      continue;
    }
    for (std::size_t i = begin; i < held; ++i) buffer[i - begin] = buffer[i];
    held -= begin;
  }
  ::close(fd);
  return found;
}

void leave_call() {
  sigjmp_buf* target = g_return;
  if (target == nullptr || g_writes_open > 0) return;
  if (g_calling_thread.load() != ::syscall(SYS_gettid)) return;
  g_return = nullptr;
  siglongjmp(*target, 1);
}

// Gives the signal to the host's action: that action is put back, and a signal that was sent
// (kill, raise, sigqueue) is sent again to this thread with the same information; a fault
// comes again when the faulting instruction runs again, and reaches that action from the kernel.
void pass_on(int signal_number, siginfo_t* info) {
  ::sigaction(signal_number, &g_previous, nullptr);
  g_installed.store(false);
  if (info == nullptr || info->si_code <= 0) {
    if (info == nullptr || ::syscall(SYS_rt_tgsigqueueinfo, ::getpid(), ::syscall(SYS_gettid),
                                     signal_number, info) != 0) {
      ::syscall(SYS_tgkill, ::getpid(), ::syscall(SYS_gettid), signal_number);
    }
  }
}

void on_bus(int signal_number, siginfo_t* info, void* /*context*/) {
  // A fault raised by the kernel (a page of a mapped file that is gone), in the thread inside a
  // call, on a file of the record manager's.
  if (info != nullptr && info->si_code > 0 && g_return != nullptr && g_writes_open == 0 &&
      g_calling_thread.load() == ::syscall(SYS_gettid) && in_owned_mapping(info->si_addr)) {
    leave_call();
  }
  pass_on(signal_number, info);
}

// --- End of the handler's code. ---

void install() {
  if (g_installed.load()) return;
  owned_files();  // made here, never first in the handler
  struct sigaction action {};
  action.sa_sigaction = on_bus;
  // No deferral: the jump leaves the handler without restoring the signal mask, and the next
  // fault must still reach it.
  action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  if (::sigaction(SIGBUS, &action, &previous) != 0) return;
  g_previous = previous;
  g_installed.store(true);
}

// Marks what the call was using broken and answers the status of the fault: 18 when the disk
// it was writing to is full (a page that cannot be given room faults too), else 2.
Status recover() {
  Environment* environment = g_environment;
  g_environment = nullptr;
  bool full = false;
  if (environment != nullptr) {
    full = storage_io().disk_nearly_full(environment->path());
    Transaction::instance().doom_if_writing(*environment);
    environment->mark_broken();
  }
  return full ? Status::disk_full : Status::io_error;
}

}  // namespace

Status run_guarded(Status (*body)(const void*), const void* argument) {
  install();
  sigjmp_buf here;
  sigjmp_buf* volatile outer = g_return;
  Environment* volatile outer_environment = g_environment;
  const long outer_thread = g_calling_thread.load();
  const std::size_t outer_cleanups = cleanups().size();
  g_calling_thread.store(this_thread());
  if (sigsetjmp(here, 0) != 0) {
    Status status = recover();
    auto& list = cleanups();
    while (list.size() > outer_cleanups) {
      if (storage_io().disk_nearly_full(list.back().path)) status = Status::disk_full;
      list.back().undo(list.back().argument);
      list.pop_back();
    }
    g_return = outer;
    g_environment = outer_environment;
    g_calling_thread.store(outer_thread);
    return status;
  }
  g_return = &here;
  const Status status = body(argument);
  g_return = outer;
  g_environment = outer_environment;
  g_calling_thread.store(outer_thread);
  return status;
}

void note_write_begun() { ++g_writes_open; }
void note_write_ended() {
  if (g_writes_open > 0) --g_writes_open;
}

void on_storage_assertion(MDB_env* /*env*/, const char* /*message*/) { leave_call(); }

void own_mapped_file(dev_t device, ino_t inode) {
  for (OwnedFile& file : owned_files()) {
    if (file.device == device && file.inode == inode) {
      ++file.users;
      return;
    }
  }
  owned_files().push_back({device, inode, 1});
}

void disown_mapped_file(dev_t device, ino_t inode) {
  auto& list = owned_files();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->device == device && it->inode == inode) {
      if (--it->users == 0) list.erase(it);
      return;
    }
  }
}

void OwnedMappings::own(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) own(info);
}

void OwnedMappings::own(const struct stat& info) {
  own_mapped_file(info.st_dev, info.st_ino);
  files_.emplace_back(info.st_dev, info.st_ino);
}

void OwnedMappings::release() {
  for (const auto& [device, inode] : files_) disown_mapped_file(device, inode);
  files_.clear();
}

UsingEnvironment::UsingEnvironment(Environment* environment) : previous_(g_environment) {
  g_environment = environment;
}

UsingEnvironment::~UsingEnvironment() { g_environment = previous_; }

FaultCleanup::FaultCleanup(const std::string& path, void (*undo)(void*), void* argument) {
  cleanups().push_back({path, undo, argument});
}

FaultCleanup::~FaultCleanup() { cleanups().pop_back(); }

}  // namespace cambio::recmgr
