// Runs the command-line tools (cambio-files, cambio) as child processes, as an operator runs
// them, and hands back the exit code and everything written on stdout and stderr.
#ifndef CAMBIO_TESTS_APPS_TOOL_RUN_HPP_
#define CAMBIO_TESTS_APPS_TOOL_RUN_HPP_

#include <sys/types.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace cambio::testing {

struct ToolRun {
  int exit_code = -1;  // -1 when it did not end with an exit code
  int signal = 0;      // the signal that ended it; 0 when it exited
  std::string out;
  std::string err;
};

// arguments follow the program name; environment adds to (or, with an empty value, removes
// from) the test's own environment.
ToolRun run_cambio_files(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment = {});
ToolRun run_cambio(const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment = {});

// A tool started and not waited for, so that a test can do something to it while it runs (stop
// it with a signal, cut it off from a server): its process and the files its output goes to.
struct StartedTool {
  pid_t pid = -1;
  std::FILE* out = nullptr;
  std::FILE* err = nullptr;
};

StartedTool start_cambio(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment = {});
// Waits for the tool to end and hands back how it ended and what it wrote.
ToolRun finish(StartedTool& tool);

// What a started tool has written on stderr so far.
std::string err_so_far(const StartedTool& tool);

// Sends the signal once stderr holds a whole line that starts with moment; false when the tool
// ended first (it is still to be finished then).
bool signal_at(StartedTool& tool, const std::string& moment, int signal_number);

// Makes root a cambio root as an operator does first (`cambio locations load`: the default
// file-location configuration and table), for tests: it takes a fixed clock. Fails the test
// when it cannot.
void make_cambio_root(const std::string& root);

}  // namespace cambio::testing

#endif  // CAMBIO_TESTS_APPS_TOOL_RUN_HPP_
