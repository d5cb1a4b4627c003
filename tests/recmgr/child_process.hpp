// Child processes for the tests of several processes.
//
// Child forks the test process and runs a body in the child, which then ends with _exit: it
// never returns into the test framework. A Channel (two pipes) carries length-prefixed messages
// both ways; every receive has a time bound, so a hung child fails the test instead of hanging
// it. RemoteFile is a RecordFile whose calls are carried out by a child process, in the child's
// own handle and position block, so that a test reads as one script across processes.
//
// The record manager keeps per-process state (storage environments, handles) that a forked
// child must not inherit in use: a test forks all its children before its own process makes its
// first RECMGR call, which holds because ctest runs every case in a process of its own.
#ifndef CAMBIO_TESTS_RECMGR_CHILD_PROCESS_HPP_
#define CAMBIO_TESTS_RECMGR_CHILD_PROCESS_HPP_

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include "tests/recmgr/recmgr_client.hpp"

namespace cambio::testing::recmgr {

class Channel {
 public:
  Channel(int read_fd, int write_fd) : read_fd_(read_fd), write_fd_(write_fd) {}
  // False when the other side is gone.
  bool send(const std::string& message);
  // nullopt on end of file, error or when nothing came within the bound.
  std::optional<std::string> receive(int timeout_ms = 30000);
  int read_fd() const { return read_fd_; }
  int write_fd() const { return write_fd_; }

 private:
  bool read_exactly(char* out, std::size_t size, int timeout_ms);
  int read_fd_;
  int write_fd_;
};

class Child {
 public:
  // Forks; the child runs `body` with its end of the channel and _exits with its result.
  explicit Child(std::function<int(Channel&)> body);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  Channel& channel() { return channel_; }
  // Sends a signal (SIGKILL by default) and reaps the child.
  void kill(int signal_number = 9);
  // Waits for the child (at most `timeout_ms`, then kills it): its exit code, or 128 + signal.
  int wait(int timeout_ms = 60000);

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int exit_code_ = -1;
  Channel channel_{-1, -1};
};

// A RecordFile served by a child process: every call goes down the channel and is carried out
// there, with the child's own position block (block() of this object is not used).
class RemoteFile : public RecordFile {
 public:
  explicit RemoteFile(Layout layout = {});
  Child& child() { return child_; }

 protected:
  int execute(RawCall& raw) override;

 private:
  Child child_;
};

}  // namespace cambio::testing::recmgr

#endif  // CAMBIO_TESTS_RECMGR_CHILD_PROCESS_HPP_
