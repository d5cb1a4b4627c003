#include "recmgr/fault_guard.hpp"

#include <setjmp.h>
#include <signal.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "cambio/recmgr.h"
#include "recmgr/environment.hpp"
#include "recmgr/storage_io.hpp"
#include "recmgr/transaction.hpp"

namespace cambio::recmgr {
namespace {

// The call under way: where to jump back to, and what it works on. One thread calls at a time
// (the entry lock), so plain statics do.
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

// The signals a fault on the map, or arithmetic on a damaged header, raises.
constexpr int kSignals[] = {SIGBUS, SIGSEGV, SIGFPE};
struct sigaction g_previous[std::size(kSignals)];
bool g_installed = false;
// Write transactions open in this process: a fault while one is open is not caught (the
// storage's write state cannot be undone from outside it).
int g_writes_open = 0;

void leave_call() {
  sigjmp_buf* target = g_return;
  if (target == nullptr || g_writes_open > 0) return;
  g_return = nullptr;
  siglongjmp(*target, 1);
}

void forward(int signal_number, siginfo_t* info, void* context) {
  std::size_t index = 0;
  while (index + 1 < std::size(kSignals) && kSignals[index] != signal_number) ++index;
  const struct sigaction& previous = g_previous[index];
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal_number, info, context);
    return;
  }
  if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN &&
      previous.sa_handler != nullptr) {
    previous.sa_handler(signal_number);
    return;
  }
  // The default action: let the faulting instruction run again without this handler.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
}

void on_fault(int signal_number, siginfo_t* info, void* context) {
  leave_call();
  forward(signal_number, info, context);
}

void install() {
  if (g_installed) return;
  struct sigaction action {};
  action.sa_sigaction = on_fault;
  // No deferral: the jump leaves the handler without restoring the signal mask, and the next
  // fault must still reach it.
  action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], &action, &g_previous[i]);
  }
  g_installed = true;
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
  const std::size_t outer_cleanups = cleanups().size();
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
    return status;
  }
  g_return = &here;
  const Status status = body(argument);
  g_return = outer;
  g_environment = outer_environment;
  return status;
}

void note_write_begun() { ++g_writes_open; }
void note_write_ended() {
  if (g_writes_open > 0) --g_writes_open;
}

void on_storage_assertion(MDB_env* /*env*/, const char* /*message*/) { leave_call(); }

UsingEnvironment::UsingEnvironment(Environment* environment) : previous_(g_environment) {
  g_environment = environment;
}

UsingEnvironment::~UsingEnvironment() { g_environment = previous_; }

FaultCleanup::FaultCleanup(const std::string& path, void (*undo)(void*), void* argument) {
  cleanups().push_back({path, undo, argument});
}

FaultCleanup::~FaultCleanup() { cleanups().pop_back(); }

}  // namespace cambio::recmgr
