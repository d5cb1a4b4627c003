// The host's signals stay the host's: a host that set its own handlers before its first RECMGR
// call keeps them and sees its own faults (in its own code, in a buffer it passed, in a callback
// of its own, in another thread while one thread is inside a call), a crash reporter that resets
// its handler runs once, and the one fault the record manager takes, a SIGBUS on a file of its own
// cut by someone else, is still taken beneath the host's handler.
//
// Each case runs in a child process of its own, which sets its handlers first (replacing the
// sanitizer's) and reports by its exit code.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/recmgr/child_process.hpp"
#include "tests/recmgr/layouts.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/recmgr/recmgr_fixture.hpp"

namespace cambio::testing::recmgr {
namespace {

volatile sig_atomic_t g_bus_seen = 0;
volatile sig_atomic_t g_segv_seen = 0;
volatile sig_atomic_t g_fpe_seen = 0;
sigjmp_buf g_host_jump;
volatile sig_atomic_t g_host_jump_armed = 0;
int g_report_fd = -1;

// The host's handlers: count, and leave the host's own faulting code when it armed a way out.
void host_handler(int signal_number, siginfo_t*, void*) {
  if (signal_number == SIGBUS) g_bus_seen = g_bus_seen + 1;
  if (signal_number == SIGSEGV) g_segv_seen = g_segv_seen + 1;
  if (signal_number == SIGFPE) g_fpe_seen = g_fpe_seen + 1;
  if (g_host_jump_armed) {
    g_host_jump_armed = 0;
    siglongjmp(g_host_jump, 1);
  }
}

// A host whose handlers end the process with a code of their own: 70 + the signal.
void ending_handler(int signal_number, siginfo_t*, void*) { _exit(70 + signal_number % 30); }

// A crash reporter: writes one byte, then lets the default action end the process (its handler
// was reset when it was called).
void reporter(int signal_number, siginfo_t*, void*) {
  [[maybe_unused]] const ssize_t written = ::write(g_report_fd, "x", 1);
  ::raise(signal_number);
}

void set_handler(int signal_number, void (*handler)(int, siginfo_t*, void*), unsigned flags = 0) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  action.sa_flags = static_cast<int>(SA_SIGINFO | flags);
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
}

void (*handler_of(int signal_number))(int, siginfo_t*, void*) {
  struct sigaction action {};
  ::sigaction(signal_number, nullptr, &action);
  return action.sa_sigaction;
}

// A genuine SIGBUS in the host's own code: a page of its own mapping whose file was cut.
bool host_reads_a_cut_mapping(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || ::ftruncate(fd, 4096) != 0) return false;
  auto* page =
      static_cast<volatile char*>(::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  ::close(fd);
  if (page == MAP_FAILED) return false;
  ::truncate(path.c_str(), 0);
  if (sigsetjmp(g_host_jump, 1) == 0) {
    g_host_jump_armed = 1;
    [[maybe_unused]] const char byte = page[0];
  }
  ::munmap(const_cast<char*>(page), 4096);
  return true;
}

// A stray write of the host's: into a page it may not touch (a null write would be caught by
// the undefined-behaviour sanitizer before it faults).
void null_write() {
  auto* page = static_cast<volatile int*>(
      ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  *page = 1;
}

class HostSignalsTest : public RecmgrTest {
 protected:
  // The file is made by a child too: the test's own process never calls the record manager,
  // so the children it forks start with no file in use.
  void SetUp() override {
    ASSERT_EQ(in_child([] {
                RecordFile file(operations_layout());
                if (file.create(kOperationsPath) != kOk || file.open(kOperationsPath) != kOk) {
                  return 1;
                }
                if (file.call(RECMGR_OP_BEGIN_TRANSACTION) != kOk) return 2;
                for (int n = 0; n < 300; ++n) {
                  if (file.insert(sample_operation("S", n)) != kOk) return 3;
                }
                if (file.call(RECMGR_OP_END_TRANSACTION) != kOk) return 4;
                return file.close() == kOk ? 0 : 5;
              }),
              0);
  }

  // Runs body in a child and answers its exit code (128 + a signal that ended it).
  int in_child(std::function<int()> body) {
    Child child([&body](Channel&) { return body(); });
    return child.wait(60000);
  }

  std::string scratch(const std::string& name) const { return (root_.path() / name).string(); }
};

TEST_F(HostSignalsTest, AHostKeepsItsHandlersAndSeesItsOwnSignals) {
  const std::string own_file = scratch("host-mapping");
  EXPECT_EQ(in_child([&] {
              for (int s : {SIGBUS, SIGSEGV, SIGFPE}) set_handler(s, host_handler);
              RecordFile file(operations_layout());
              if (file.open(kOperationsPath) != kOk) return 1;
              if (file.get(RECMGR_OP_GET_FIRST, 0).status != kOk) return 2;
              if (handler_of(SIGSEGV) != host_handler) return 3;
              if (handler_of(SIGFPE) != host_handler) return 4;
              ::raise(SIGBUS);
              ::raise(SIGSEGV);
              ::raise(SIGFPE);
              if (g_bus_seen != 1 || g_segv_seen != 1 || g_fpe_seen != 1) return 5;
              // The record manager's next call, then the host's signals again.
              if (file.get(RECMGR_OP_GET_NEXT, 0).status != kOk) return 6;
              ::raise(SIGBUS);
              if (g_bus_seen != 2) return 7;
              if (!host_reads_a_cut_mapping(own_file) || g_bus_seen != 3) return 8;
              if (file.get(RECMGR_OP_GET_NEXT, 0).status != kOk) return 9;
              return file.close() == kOk ? 0 : 10;
            }),
            0);
}

TEST_F(HostSignalsTest, ACrashReporterThatResetsItsHandlerRunsOnceAndTheProcessEnds) {
  const std::string report = scratch("crash-report");
  struct Case {
    const char* what;
    int signal_number;
    void (*fault)();
  };
  const Case cases[] = {
      {"a SIGBUS raised", SIGBUS, [] { ::raise(SIGBUS); }},
      {"a SIGSEGV of the host's code", SIGSEGV, null_write},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(report);
    EXPECT_EQ(in_child([&] {
                g_report_fd = ::open(report.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
                set_handler(c.signal_number, reporter, SA_RESETHAND);
                RecordFile file(operations_layout());
                if (file.open(kOperationsPath) != kOk) return 1;
                if (file.get(RECMGR_OP_GET_FIRST, 0).status != kOk) return 2;
                c.fault();
                return 3;
              }),
              128 + c.signal_number);
    EXPECT_EQ(std::filesystem::file_size(report), 1u) << "the reporter ran once";
  }
}

// A fault in the host's buffer or the host's callback is the host's, even while a call runs:
// it reaches the host's handler and is never answered as a damaged file.
TEST_F(HostSignalsTest, AHostBugInsideACallReachesTheHostsHandler) {
  struct Case {
    const char* what;
    std::function<int()> call;
  };
  const Case cases[] = {
      {"a Get into a buffer that is not mapped",
       [] {
         RecordFile file(operations_layout());
         if (file.open(kOperationsPath) != kOk) return 1;
         void* unmapped = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         std::int16_t op = RECMGR_OP_GET_FIRST, status = -1, length = 149, key_number = 0;
         char key[64] = {};
         return RECMGR(&op, &status, file.block().data(), unmapped, &length, key, &key_number,
                       nullptr, nullptr);
       }},
      {"a null write in a snapshot walk's callback",
       [] {
         return recmgr_snapshot_walk(
             kOperationsPath, [](const void*, unsigned, void*) { return 0; },
             [](const void*, unsigned, void*) {
               null_write();
               return 0;
             },
             nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(in_child([&] {
                set_handler(SIGSEGV, ending_handler);
                set_handler(SIGBUS, ending_handler);
                c.call();
                return 1;  // answered a status instead
              }),
              70 + SIGSEGV % 30);
  }
}

// While one thread is inside a call, a fault of another thread of the host is that thread's:
// the host's handler sees it, every time, and the call goes on undisturbed.
TEST_F(HostSignalsTest, AFaultOfAnotherThreadDuringACallIsTheHosts) {
  const std::string own_file = scratch("thread-mapping");
  struct Case {
    const char* what;
    int signal_number;
    std::function<void()> fault;
  };
  const Case cases[] = {
      {"a null write", SIGSEGV, null_write},
      {"a cut mapping of the host's own", SIGBUS, [&] { host_reads_a_cut_mapping(own_file); }},
  };
  for (const Case& c : cases) {
    for (int round = 0; round < 10; ++round) {
      SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
      ASSERT_EQ(in_child([&] {
                  set_handler(SIGSEGV, ending_handler);
                  set_handler(SIGBUS, ending_handler);
                  std::atomic<int> calls{0};
                  std::atomic<bool> failed{false};
                  std::thread reader([&] {
                    RecordFile file(operations_layout());
                    if (file.open(kOperationsPath) != kOk) failed = true;
                    for (int n = 0; n < 1000000 && !failed; ++n) {
                      const int status =
                          file.get(n % 2 ? RECMGR_OP_GET_NEXT : RECMGR_OP_GET_FIRST, 0).status;
                      if (status != kOk) failed = true;
                      ++calls;
                    }
                  });
                  while (calls < 50 + round * 20 && !failed) std::this_thread::yield();
                  if (!failed) c.fault();
                  reader.join();
                  return failed ? 1 : 2;
                }),
                70 + c.signal_number % 30);
    }
  }
}

TEST_F(HostSignalsTest, AFileCutWhileMappedIsStillTakenBeneathTheHostsHandler) {
  if (on_server()) GTEST_SKIP() << "files on a server are not mapped";
  const std::string data = data_file(data_folder() / "OPERATIONS.DAT");
  EXPECT_EQ(in_child([&] {
              set_handler(SIGBUS, host_handler);
              RecordFile file(operations_layout());
              if (file.open(kOperationsPath) != kOk) return 1;
              if (file.get(RECMGR_OP_GET_FIRST, 0).status != kOk) return 2;
              if (::truncate(data.c_str(), 2 * 4096) != 0) return 3;
              int status = kOk;
              for (int n = 0; n < 300 && status == kOk; ++n) {
                status = file.get(RECMGR_OP_GET_LAST - n % 2, n % 5).status;
              }
              if (status != RECMGR_STATUS_IO_ERROR) return 4;
              if (g_bus_seen != 0) return 5;
              // The host's own SIGBUS still reaches it afterwards.
              ::raise(SIGBUS);
              return g_bus_seen == 1 ? 0 : 6;
            }),
            0);
}

}  // namespace
}  // namespace cambio::testing::recmgr
