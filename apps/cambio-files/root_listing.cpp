/*
 * Gathers the paths through a callback that appends each one to a vector, and turns a status other
 * than OK into a Failure, so a partly filled list is never returned.
 */
#include "apps/cambio-files/root_listing.hpp"

#include <fmt/format.h>

#include "apps/cambio-files/failure.hpp"
#include "apps/cambio-files/status_words.hpp"
#include "cambio/recmgr.h"
#include "runtime/host_path.hpp"

namespace cambio::files {
namespace {

// context must be the address of the vector being filled; each path is copied into a string of its
// own.
void add_path(const char* host_path, void* context) {
  static_cast<std::vector<std::string>*>(context)->emplace_back(host_path);
}

}  // namespace

std::vector<std::string> record_files_of_root() {
  std::vector<std::string> files;
  const int status = recmgr_list_files(add_path, &files);
  if (status == RECMGR_STATUS_FILE_NOT_FOUND)
    throw Failure(fmt::format("{}: no such data root: it is not a folder", rt::data_root()));
  if (status != RECMGR_STATUS_OK)
    throw Failure(fmt::format("{}: the record files of the data root cannot be listed: {}",
                              rt::data_root(), describe_status(status)));
  return files;
}

}  // namespace cambio::files
