#include "tests/support/temp_root.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "cambio/runtime.h"

namespace cambio::testing {

TempRoot::TempRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "cambio-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a temporary root");
  path_ = pattern;
  rt_set_root(path_.c_str());
}

TempRoot::~TempRoot() {
  rt_set_root(nullptr);
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

std::string TempRoot::read(const std::string& relative) const {
  std::ifstream file(path_ / relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace cambio::testing
