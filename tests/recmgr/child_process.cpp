/*
 * Runs test code in forked children and lets a test drive a record file held by another process. A
 * call is flattened to bytes, sent as one length-prefixed message over a pipe, carried out by the
 * child's loop on its own handle, and sent back whole as the reply. Both sides must agree on the
 * field order, and each request gets one reply before the next is sent. A process-wide set of
 * descriptors tells each new child which inherited pipe ends to close.
 */
#include "tests/recmgr/child_process.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <set>
#include <thread>

namespace cambio::testing::recmgr {
namespace {

// This process's ends of the channels of its children. A child closes those of its siblings,
// so that each channel sees its end of file when its own two processes let go of it.
std::set<int>& parent_ends() {
  static std::set<int> ends;
  return ends;
}

void put32(std::string& out, std::uint32_t value) { out += le32(value); }

// Reads a 32-bit little-endian number at `at` and moves past it.
std::uint32_t take32(const std::string& in, std::size_t& at) {
  const std::uint32_t value = read_le32(in, at);
  at += 4;
  return value;
}

std::string take(const std::string& in, std::size_t& at, std::size_t size) {
  std::string bytes = in.substr(at, size);
  at += size;
  return bytes;
}

// Four 4-byte numbers, then data and key, each behind its own length: 461 bytes of data and a
// 15-byte key give 16 + 4 + 461 + 4 + 15 = 500 bytes. data_len travels apart from data.size()
// because the two may differ.
std::string encode_call(const RawCall& raw) {
  std::string out;
  put32(out, static_cast<std::uint32_t>(raw.op));
  put32(out, static_cast<std::uint32_t>(raw.data_len));
  put32(out, static_cast<std::uint32_t>(raw.key_num));
  put32(out, static_cast<std::uint32_t>(raw.status));
  put32(out, static_cast<std::uint32_t>(raw.data.size()));
  out += raw.data;
  put32(out, static_cast<std::uint32_t>(raw.key.size()));
  out += raw.key;
  return out;
}

RawCall decode_call(const std::string& in) {
  RawCall raw;
  std::size_t at = 0;
  raw.op = static_cast<int>(take32(in, at));
  raw.data_len = static_cast<int>(take32(in, at));
  // A negative number such as -1 travels as 0xFFFFFFFF and is -1 again after the cast.
  raw.key_num = static_cast<int>(static_cast<std::int32_t>(take32(in, at)));
  raw.status = static_cast<int>(static_cast<std::int32_t>(take32(in, at)));
  // The inner take32 moves `at` past the length before take runs; `at` is a reference, so take
  // starts at the first data byte.
  raw.data = take(in, at, take32(in, at));
  raw.key = take(in, at, take32(in, at));
  return raw;
}

// The child's side of a RemoteFile: carries out every call it is sent on a RecordFile of its
// own, until the parent closes the channel.
int serve_calls(Channel& channel) {
  RecordFile file;
  while (auto message = channel.receive(-1)) {
    RawCall raw = decode_call(*message);
    file.call(raw);
    if (!channel.send(encode_call(raw))) return 1;
  }
  return 0;
}

}  // namespace

bool Channel::send(const std::string& message) {
  // "go" becomes 02 00 00 00 followed by the two letters, 6 bytes in all.
  std::string framed = le32(static_cast<std::uint32_t>(message.size())) + message;
  std::size_t done = 0;
  while (done < framed.size()) {
    // A pipe may accept only part of a message, so the loop goes on from `done`.
    const ssize_t wrote = ::write(write_fd_, framed.data() + done, framed.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

bool Channel::read_exactly(char* out, std::size_t size, int timeout_ms) {
  std::size_t done = 0;
  while (done < size) {
    pollfd descriptor{read_fd_, POLLIN, 0};
    // The bound covers each wait for more bytes, not the whole message; -1 waits without limit. A
    // closed pipe also ends the wait, and read then returns 0.
    const int ready = ::poll(&descriptor, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t got = ::read(read_fd_, out + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

std::optional<std::string> Channel::receive(int timeout_ms) {
  char header[4];
  if (!read_exactly(header, 4, timeout_ms)) return std::nullopt;
  const std::uint32_t size = read_le32(std::string(header, 4), 0);
  std::string message(size, '\0');
  // An empty message is a valid result, distinct from nullopt.
  if (size > 0 && !read_exactly(message.data(), size, timeout_ms)) return std::nullopt;
  return message;
}

Child::Child(std::function<int(Channel&)> body) {
  // A child that is gone must not take the test down with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  int to_child[2];
  int from_child[2];
  if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  // Output still buffered at the fork would be copied into the child and could appear twice.
  std::fflush(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) {
    ADD_FAILURE() << "fork failed";
    return;
  }
  if (pid_ == 0) {
    for (int fd : parent_ends()) ::close(fd);
    parent_ends().clear();
    ::close(to_child[1]);
    ::close(from_child[0]);
    Channel channel(to_child[0], from_child[1]);
    int code = 0;
    try {
      code = body(channel);
    } catch (...) {
      // An exception must not unwind into the child's copy of the test framework.
      code = 99;
    }
    ::_exit(code);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  channel_ = Channel(from_child[0], to_child[1]);
  parent_ends().insert({from_child[0], to_child[1]});
}

Child::~Child() {
  // Closing our end tells a serving child to stop.
  if (channel_.write_fd() >= 0) ::close(channel_.write_fd());
  // The read end stays open until the child has ended, so that its last sends still have a reader.
  if (pid_ > 0 && !reaped_) wait(10000);
  if (channel_.read_fd() >= 0) ::close(channel_.read_fd());
  // Descriptor numbers are reused: a stale entry would make a later child close something
  // unrelated.
  parent_ends().erase(channel_.read_fd());
  parent_ends().erase(channel_.write_fd());
}

void Child::kill(int signal_number) {
  // Once reaped, the process id may belong to another process.
  if (pid_ <= 0 || reaped_) return;
  ::kill(pid_, signal_number);
  wait(10000);
}

int Child::wait(int timeout_ms) {
  if (pid_ <= 0) return -1;
  if (reaped_) return exit_code_;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  for (;;) {
    // Polling without blocking, every 5 ms, is what lets the deadline take effect.
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (done < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "child " << pid_ << " did not end in time; killed";
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  reaped_ = true;
  // An exit with 3 gives 3; death by SIGKILL (9) gives 137.
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exit_code_;
}

// The layout stays on this side, since only raw calls cross the channel. The fork happens here,
// during construction.
RemoteFile::RemoteFile(Layout layout) : RecordFile(std::move(layout)), child_(serve_calls) {}

int RemoteFile::execute(RawCall& raw) {
  if (!child_.channel().send(encode_call(raw))) {
    ADD_FAILURE() << "the child serving the record file is gone";
    return raw.status = -1;
  }
  auto reply = child_.channel().receive();
  if (!reply) {
    ADD_FAILURE() << "no answer from the child serving the record file (op " << raw.op << ")";
    return raw.status = -1;
  }
  // The reply replaces every field, so data, length and key come back along with the status.
  raw = decode_call(*reply);
  return raw.status;
}

}  // namespace cambio::testing::recmgr
