// EXIST and REMOVE: existence and removal of a file named by a 44-character host path.
//
// Results: "00" exists / removed; "35" no such file; "30" the path is refused (it would leave
// the data root) or the removal failed. A record file's reader table and lock file beside it go
// with it. On a root whose record files are kept on a server, a record file there exists as
// well, and REMOVE takes it away from the server (not while some process has it open). A server
// that cannot tell whether the file is there makes EXIST answer "30", never "35": a caller makes
// a missing file anew.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "runtime/host_path.hpp"

namespace {

constexpr std::size_t kPathLength = 44;

void set_result(void* result, const char* code) { std::memcpy(result, code, 2); }

}  // namespace

extern "C" {

CAMBIO_RT_API int EXIST(void* file_path, void* result) {
  const auto mapped = cambio::rt::map_host_path({static_cast<const char*>(file_path), kPathLength});
  if (!mapped.ok()) {
    set_result(result, "30");
    return 0;
  }
  struct stat info {};
  if (::stat(mapped.path.c_str(), &info) == 0) {
    set_result(result, "00");
  } else if (recmgr_files_on_server() == 1) {
    const int there = recmgr_server_file_exists(static_cast<const char*>(file_path));
    set_result(result, there == 1 ? "00" : there == 0 ? "35" : "30");
  } else {
    set_result(result, "35");
  }
  return 0;
}

CAMBIO_RT_API int REMOVE(void* file_path, void* result) {
  const auto mapped = cambio::rt::map_host_path({static_cast<const char*>(file_path), kPathLength});
  if (!mapped.ok()) {
    set_result(result, "30");
    return 0;
  }
  if (::unlink(mapped.path.c_str()) != 0) {
    const int error = errno;
    if (error == ENOENT && recmgr_files_on_server() == 1) {
      const int status = recmgr_remove_server_file(static_cast<const char*>(file_path));
      set_result(result, status == RECMGR_STATUS_OK               ? "00"
                         : status == RECMGR_STATUS_FILE_NOT_FOUND ? "35"
                                                                  : "30");
      return 0;
    }
    set_result(result, error == ENOENT ? "35" : "30");
    return 0;
  }
  // A record file's companions: LMDB's reader table and the record manager's lock file.
  ::unlink((mapped.path + "-lock").c_str());
  ::unlink((mapped.path + "-locks").c_str());
  set_result(result, "00");
  return 0;
}

}  // extern "C"
