#include "tests/support/temp_root.hpp"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "cambio/runtime.h"
#include "tests/support/postgresql_test_server.hpp"

namespace cambio::testing {
namespace {

// A run of the tests on PostgreSQL (CAMBIO_TEST_RECMGR_BACKEND=postgresql) gives every root a
// schema of its own on the test server; a run on one store (one-store) keeps every root's files
// in its one LMDB store; any other run (files, or none named) keeps them as files of their own.
void write_files_layout(const std::filesystem::path& root) {
  std::ofstream settings(root / "recmgr.toml");
  settings << "[storage]\nlayout = \"files\"\n";
  if (!settings) throw std::runtime_error("cannot write the root's storage settings");
}

void choose_storage(const std::filesystem::path& root) {
  const char* backend = std::getenv("CAMBIO_TEST_RECMGR_BACKEND");
  if (backend != nullptr && std::string(backend) == "one-store") {
    std::ofstream settings(root / "recmgr.toml");
    settings << "[storage]\nlayout = \"one-store\"\n";
    if (!settings) throw std::runtime_error("cannot write the root's storage settings");
    return;
  }
  if (backend == nullptr || std::string(backend) == "files") {
    write_files_layout(root);
    return;
  }
  if (std::string(backend) != "postgresql") return;
  if (!use_postgresql_test_server()) return;
  static int roots = 0;
  const std::string schema = "t" + std::to_string(::getpid()) + "_" + std::to_string(++roots) +
                             "_" + root.filename().string().substr(12);
  std::string lower;
  for (const char c : schema)
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::ofstream settings(root / "recmgr.toml");
  settings << "[storage]\nbackend = \"postgresql\"\nschema = \"" << lower << "\"\n";
  if (!settings) throw std::runtime_error("cannot write the root's storage settings");
}

}  // namespace

TempRoot::TempRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "cambio-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the real path.
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a temporary root");
  path_ = pattern;
  choose_storage(path_);
  rt_set_root(path_.c_str());
}

TempRoot::~TempRoot() {
  rt_set_root(nullptr);
  // With an error code, a failed removal is ignored instead of throwing from the destructor.
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

std::string TempRoot::read(const std::string& relative) const {
  std::ifstream file(path_ / relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool TempRoot::keeps_files_of_their_own() const {
  return read("recmgr.toml").find("layout = \"files\"") != std::string::npos;
}

void TempRoot::keep_files_of_their_own() const { write_files_layout(path_); }

}  // namespace cambio::testing
