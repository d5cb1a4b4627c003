// EXIST and REMOVE as the reference host answers them, for test doubles of the host: a record
// file is there when it is on disk or, on a root that keeps its files in a store (the root's one
// LMDB store, a server), when the record manager holds it.
#ifndef CAMBIO_TESTS_SUPPORT_HOST_FILE_PRESENCE_HPP_
#define CAMBIO_TESTS_SUPPORT_HOST_FILE_PRESENCE_HPP_

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cambio/recmgr.h"
#include "runtime/host_path.hpp"

namespace cambio::testing {

// "00" there, "35" not there, "30" a refused path or a store that cannot be asked.
inline std::string exist_answer(std::string_view host_path) {
  const auto mapped = rt::map_host_path(host_path);
  if (!mapped.ok()) return "30";
  struct stat info {};
  if (::stat(mapped.path.c_str(), &info) == 0) return "00";
  if (recmgr_files_on_server() != 1) return "35";
  const std::string field(host_path);
  const int there = recmgr_server_file_exists(field.c_str());
  return there == 1 ? "00" : there == 0 ? "35" : "30";
}

// "00" removed, "35" not there, "30" refused.
inline std::string remove_answer(std::string_view host_path) {
  const auto mapped = rt::map_host_path(host_path);
  if (!mapped.ok()) return "30";
  if (::unlink(mapped.path.c_str()) == 0) return "00";
  if (recmgr_files_on_server() != 1) return "35";
  const std::string field(host_path);
  const int status = recmgr_remove_server_file(field.c_str());
  return status == RECMGR_STATUS_OK ? "00" : status == RECMGR_STATUS_FILE_NOT_FOUND ? "35" : "30";
}

// Removes every record file whose host path starts with prefix (C:\), whether on disk or in the
// root's store, and then the folder that held them.
inline void remove_record_files(std::string_view prefix, const std::string& folder) {
  struct Found {
    std::string_view prefix;
    std::vector<std::string> paths;
  } found{prefix, {}};
  recmgr_list_files(
      [](const char* host_path, void* context) {
        auto* f = static_cast<Found*>(context);
        if (std::string_view(host_path).substr(0, f->prefix.size()) == f->prefix)
          f->paths.emplace_back(host_path);
      },
      &found);
  if (recmgr_files_on_server() == 1) {
    for (const std::string& path : found.paths) recmgr_remove_server_file(path.c_str());
  }
  std::error_code error;
  std::filesystem::remove_all(folder, error);
}

}  // namespace cambio::testing

#endif  // CAMBIO_TESTS_SUPPORT_HOST_FILE_PRESENCE_HPP_
