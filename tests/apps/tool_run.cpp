/*
 * Forks and execs a command-line tool with its stdout and stderr going to temporary files, so the
 * child never blocks on a full pipe while the parent waits. Starting gives a StartedTool, which
 * err_so_far and signal_at can look at while the tool runs. finish then reaps the child, reads
 * both files and closes them, so it comes last and once for each started tool.
 */
#include "tests/apps/tool_run.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "runtime/fixed_clock_root.hpp"

namespace cambio::testing {
namespace {

std::string read_all(std::FILE* file) {
  // The child wrote through the same file offset, which now stands at the end of its output.
  std::rewind(file);
  std::string text;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return text;
}

StartedTool start_tool(const char* binary, const std::vector<std::string>& arguments,
                       const std::map<std::string, std::string>& environment) {
  StartedTool tool;
  tool.out = std::tmpfile();
  tool.err = std::tmpfile();
  if (tool.out == nullptr || tool.err == nullptr) throw std::runtime_error("no temporary files");
  std::vector<std::string> words{binary};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words may not grow or change from here until the
  // exec.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  std::fflush(nullptr);
  tool.pid = ::fork();
  if (tool.pid < 0) throw std::runtime_error("fork failed");
  if (tool.pid == 0) {
    ::dup2(::fileno(tool.out), STDOUT_FILENO);
    ::dup2(::fileno(tool.err), STDERR_FILENO);
    // Changed after the fork, in the child alone: the test's own environment stays as it was.
    for (const auto& [name, value] : environment) {
      if (value.empty()) {
        ::unsetenv(name.c_str());
      } else {
        ::setenv(name.c_str(), value.c_str(), 1);
      }
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return tool;
}

}  // namespace

ToolRun finish(StartedTool& tool) {
  int status = 0;
  while (::waitpid(tool.pid, &status, 0) < 0 && errno == EINTR) {
  }
  ToolRun run;
  // A binary that could not be executed shows here as 127, the child's own _exit code.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.out = read_all(tool.out);
  run.err = read_all(tool.err);
  tool = StartedTool{};
  return run;
}

std::string err_so_far(const StartedTool& tool) {
  std::string text;
  char buffer[4096];
  off_t at = 0;
  // pread leaves the file offset alone. The child shares that offset, so moving it would change
  // where its next output lands.
  for (ssize_t got; (got = ::pread(::fileno(tool.err), buffer, sizeof buffer, at)) > 0; at += got) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

bool signal_at(StartedTool& tool, const std::string& moment, int signal_number) {
  for (;;) {
    const std::string err = err_so_far(tool);
    const std::size_t at = err.find(moment);
    // The newline must come after the moment: a line still being written, "ready" without its end,
    // keeps the loop polling.
    if (at != std::string::npos && err.find('\n', at) != std::string::npos) {
      ::kill(tool.pid, signal_number);
      return true;
    }
    // WNOWAIT leaves an ended child to be reaped, so finish can still collect its status. With
    // WNOHANG the call also returns 0 while the tool runs; si_pid then stays 0, which the
    // comparison tells apart.
    siginfo_t ended{};
    if (::waitid(P_PID, static_cast<id_t>(tool.pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        ended.si_pid == tool.pid)
      return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

StartedTool start_cambio(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment) {
  return start_tool(CAMBIO_BINARY, arguments, environment);
}

ToolRun run_cambio_files(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment) {
  StartedTool tool = start_tool(CAMBIO_FILES_BINARY, arguments, environment);
  return finish(tool);
}

ToolRun run_cambio(const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment) {
  StartedTool tool = start_cambio(arguments, environment);
  return finish(tool);
}

void make_cambio_root(const std::string& root) {
  const ToolRun made = run_cambio({"--root", root, "locations", "load"});
  // A failed load is recorded with the tool's stderr, and the marking is still tried.
  EXPECT_EQ(made.exit_code, 0) << made.err;
  EXPECT_EQ(rt::mark_root_for_demo_and_tests(root), "");
}

}  // namespace cambio::testing
