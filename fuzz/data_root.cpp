/*
 * Creates one data root per process, lazily: whichever of data_root(), file_path() or
 * keep_files_of_their_own() runs first makes the folder, sets CAMBIO_ROOT and registers the
 * removal at exit.
 */
#include "fuzz/data_root.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "fuzz/fail.hpp"

namespace cambio::fuzz {
namespace {

// An empty variable counts as unset.
std::string temporary_base() {
  if (const char* base = std::getenv("CAMBIO_FUZZ_TMPDIR"); base != nullptr && *base != '\0') {
    return base;
  }
  if (::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  if (const char* base = std::getenv("TMPDIR"); base != nullptr && *base != '\0') return base;
  return "/tmp";
}

// The error_code overload keeps a failed removal from throwing during exit.
void remove_root() {
  std::error_code error;
  std::filesystem::remove_all(data_root(), error);
}

}  // namespace

const std::string& data_root() {
  // The string is never destroyed, so remove_root can still read it at exit.
  static const std::string* root = [] {
    std::string pattern = temporary_base() + "/cambio-fuzz-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr)
      fail("cannot make a data root below %s", pattern.c_str());
    if (::setenv("CAMBIO_ROOT", pattern.c_str(), 1) != 0) fail("cannot set CAMBIO_ROOT");
    auto* made = new std::string(pattern);
    std::atexit(remove_root);
    return made;
  }();
  return *root;
}

void keep_files_of_their_own() {
  const std::string path = data_root() + "/recmgr.toml";
  std::FILE* settings = std::fopen(path.c_str(), "w");
  if (settings == nullptr) fail("cannot write %s", path.c_str());
  const bool written = std::fputs("[storage]\nlayout = \"files\"\n", settings) >= 0;
  // fclose flushes the buffered text, so a write error may show only here.
  if (std::fclose(settings) != 0 || !written) fail("cannot write %s", path.c_str());
}

std::string file_path(const std::string& host_path) {
  std::string path = data_root();
  path += '/';
  for (char c : host_path) {
    if (c == ':') continue;
    path += c == '\\' ? '/' : c;
  }
  return path;
}

void remove_record_file(const std::string& path) {
  // Results are ignored: a name that does not exist is no error.
  for (const char* suffix : {"", "-lock", "-locks"}) ::unlink((path + suffix).c_str());
}

}  // namespace cambio::fuzz
