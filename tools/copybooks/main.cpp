// cambio-copybooks DIR: writes the COBOL copybooks of the records the module exchanges with its
// callers and its host (records/boundary_layouts.hpp) into DIR.
#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "records/boundary_layouts.hpp"
#include "tools/copybooks/copybook_text.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    fmt::print(stderr, "usage: cambio-copybooks DIR\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    fmt::print(stderr, "cambio-copybooks: {} cannot be made: {}\n", folder.string(),
               error.message());
    return 1;
  }
  for (const auto& copybook : cambio::records::layouts::kCopybooks) {
    const std::filesystem::path path = folder / copybook.file;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << cambio::copybooks::copybook_text(*copybook.layout, copybook.file, copybook.prefix);
    out.close();
    if (!out) {
      fmt::print(stderr, "cambio-copybooks: {} cannot be written\n", path.string());
      return 1;
    }
  }
  return 0;
}
