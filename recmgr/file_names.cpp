/*
 * Turns the fixed-width path fields of calls into file-system paths. A relative path is first
 * joined to one current directory shared by the whole process, and rt::map_host_path then accepts
 * or refuses the result. A new directory is stored only after its checks have passed, so a refused
 * call leaves the old one in force.
 */
#include "recmgr/file_names.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "cambio/recmgr.h"
#include "runtime/host_path.hpp"

namespace cambio::recmgr {
namespace {

std::string& current_directory() {
  // Never deleted, so the string stays usable while static destructors run.
  static auto* directory = new std::string;
  return *directory;
}

// The host path in a field: it ends at a NUL byte, trailing spaces are padding.
std::string_view field_text(const char* field) { return {field, strnlen(field, kPathFieldLength)}; }

bool is_relative(std::string_view path) {
  while (!path.empty() && path.back() == ' ') path.remove_suffix(1);
  // A drive is enough, even without a slash after it: C:X is not joined.
  if (path.size() >= 2 && path[1] == ':') return false;
  return path.empty() || (path.front() != '\\' && path.front() != '/');
}

std::string with_directory(std::string_view path) {
  if (current_directory().empty() || !is_relative(path)) return std::string(path);
  std::string joined = current_directory();
  joined += '\\';
  joined += path;
  return joined;
}

}  // namespace

ResolvedName resolve_file_name(const char* field) {
  const auto mapped = rt::map_host_path(with_directory(field_text(field)));
  if (!mapped.ok()) return {Status::invalid_file_name, {}};
  return {Status::ok, mapped.path, mapped.lent};
}

Status set_directory(const char* field) {
  std::string directory = with_directory(field_text(field));
  while (!directory.empty() && directory.back() == ' ') directory.pop_back();
  const auto mapped = rt::map_host_path(directory);
  if (!mapped.ok()) return Status::invalid_file_name;
  struct stat info {};
  if (::stat(mapped.path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return Status::file_not_found;
  }
  // get_directory has room for 44 bytes and would cut a longer directory short.
  if (directory.size() > kPathFieldLength) return Status::invalid_file_name;
  current_directory() = directory;
  return Status::ok;
}

void get_directory(char* field) {
  std::memset(field, ' ', kPathFieldLength);
  const std::string& directory = current_directory();
  std::memcpy(field, directory.data(), std::min(directory.size(), kPathFieldLength));
}

void clear_directory() { current_directory().clear(); }

}  // namespace cambio::recmgr
