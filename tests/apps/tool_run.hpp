// Runs the cambio-files executable as a child process, as an operator runs it, and hands back
// its exit code and everything it wrote on stdout and stderr.
#ifndef CAMBIO_TESTS_APPS_TOOL_RUN_HPP_
#define CAMBIO_TESTS_APPS_TOOL_RUN_HPP_

#include <map>
#include <string>
#include <vector>

namespace cambio::testing {

struct ToolRun {
  int exit_code = -1;  // -1 when it did not end with an exit code
  std::string out;
  std::string err;
};

// arguments follow the program name; environment adds to (or, with an empty value, removes
// from) the test's own environment.
ToolRun run_cambio_files(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment = {});

}  // namespace cambio::testing

#endif  // CAMBIO_TESTS_APPS_TOOL_RUN_HPP_
