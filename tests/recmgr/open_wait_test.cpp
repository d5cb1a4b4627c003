// An Open never waits without end for a process that stopped (a debugger, SIGSTOP) while it held
// one of the locks a process takes for a moment as it opens a file: the Open answers 85 after
// its bound, and opens once that process is gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "recmgr/lmdb/lock_file.hpp"
#include "tests/recmgr/child_process.hpp"
#include "tests/recmgr/layouts.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/recmgr/recmgr_fixture.hpp"

namespace cambio::testing::recmgr {
namespace {

using cambio::recmgr::kGateSetUpByte;
using cambio::recmgr::kMapOpenByte;

class OpenWaitTest : public RecmgrTest {
 protected:
  // Every call is made by a child: the test's own process keeps no file in use.
  void SetUp() override {
    if (on_server()) GTEST_SKIP() << "the locks of files on a server are the server's";
    Child maker([](Channel&) {
      RecordFile file(operations_layout());
      if (file.create(kOperationsPath) != kOk || file.open(kOperationsPath) != kOk) return 1;
      if (file.insert(sample_operation("W", 1)) != kOk) return 2;
      return file.close() == kOk ? 0 : 3;
    });
    ASSERT_EQ(maker.wait(), 0);
  }

  // The status of an Open by a fresh process.
  int open_in_child() {
    Child opener([](Channel&) {
      RecordFile file(operations_layout());
      return file.open(kOperationsPath);
    });
    return opener.wait(60000);
  }
};

TEST_F(OpenWaitTest, AnOpenAnswers85WhileAStoppedProcessHoldsAnOpeningLock) {
  const std::string data = data_file(data_folder() / "OPERATIONS.DAT");
  struct Case {
    const char* what;
    std::function<bool()> hold;  // in the holder, which then stops
  };
  const auto hold_byte = [&](std::int64_t byte) {
    const int fd = ::open((data + "-locks").c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
  };
  const Case cases[] = {
      {"the writer lock's set-up byte", [&] { return hold_byte(kGateSetUpByte); }},
      {"the mapping byte", [&] { return hold_byte(kMapOpenByte); }},
      {"LMDB's reader table, as while it is set up",
       [&] {
         const int fd = ::open((data + "-lock").c_str(), O_RDWR);
         struct flock lock {};
         lock.l_type = F_WRLCK;
         lock.l_whence = SEEK_SET;
         lock.l_len = 1;
         return fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Child holder([&c](Channel& channel) {
      if (!c.hold()) return 1;
      channel.send("held");
      ::raise(SIGSTOP);
      return 0;
    });
    ASSERT_EQ(holder.channel().receive(), "held");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(open_in_child(), RECMGR_STATUS_FILE_LOCKED);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    holder.kill();
    EXPECT_EQ(open_in_child(), kOk) << "once the holder is gone";
  }
}

}  // namespace
}  // namespace cambio::testing::recmgr
