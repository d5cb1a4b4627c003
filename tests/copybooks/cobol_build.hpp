// Building COBOL programs with GnuCOBOL for the tests: whether cobc is there, the copybooks
// written into a folder, a program compiled from sources, and a command's output.
#ifndef CAMBIO_TESTS_COPYBOOKS_COBOL_BUILD_HPP_
#define CAMBIO_TESTS_COPYBOOKS_COBOL_BUILD_HPP_

#include <filesystem>
#include <string>
#include <vector>

namespace cambio::testing {

bool have_cobc();

// Every copybook of the records layer, into folder.
void write_copybooks(const std::filesystem::path& folder);

// cobc -x of the sources into program, with the copybooks of folder; cobc's messages.
std::string compile_cobol(const std::filesystem::path& program,
                          const std::vector<std::filesystem::path>& sources,
                          const std::filesystem::path& copybooks);

// What a shell command writes on stdout and stderr.
std::string run_command(const std::string& command);

}  // namespace cambio::testing

#endif  // CAMBIO_TESTS_COPYBOOKS_COBOL_BUILD_HPP_
