#include "tests/apps/tool_run.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace cambio::testing {
namespace {

std::string read_all(std::FILE* file) {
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
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  std::fflush(nullptr);
  tool.pid = ::fork();
  if (tool.pid < 0) throw std::runtime_error("fork failed");
  if (tool.pid == 0) {
    ::dup2(::fileno(tool.out), STDOUT_FILENO);
    ::dup2(::fileno(tool.err), STDERR_FILENO);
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
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.out = read_all(tool.out);
  run.err = read_all(tool.err);
  tool = StartedTool{};
  return run;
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
  EXPECT_EQ(made.exit_code, 0) << made.err;
}

}  // namespace cambio::testing
