/*
 * Drives cobc and other programs through the shell and hands back their text, not their exit
 * status. A caller therefore learns whether a compile worked by looking for the program file. The
 * copybooks have to be written before a source that copies them is compiled.
 */
#include "tests/copybooks/cobol_build.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "records/boundary_layouts.hpp"
#include "tools/copybooks/copybook_text.hpp"

namespace cambio::testing {

bool have_cobc() { return std::system("cobc --version >/dev/null 2>&1") == 0; }

void write_copybooks(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  for (const auto& copybook : records::layouts::kCopybooks) {
    // The unnamed stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(folder / copybook.file)
        << copybooks::copybook_text(*copybook.layout, copybook.file, copybook.prefix);
  }
}

std::string compile_cobol(const std::filesystem::path& program,
                          const std::vector<std::filesystem::path>& sources,
                          const std::filesystem::path& copybooks) {
  std::string command = "cobc -x -o '" + program.string() + "' -I '" + copybooks.string() + "'";
  for (const auto& source : sources) command += " '" + source.string() + "'";
  return run_command(command + " 2>&1");
}

std::string run_command(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  // A shell that cannot be started looks like a command that wrote nothing.
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  ::pclose(pipe);
  return out;
}

}  // namespace cambio::testing
