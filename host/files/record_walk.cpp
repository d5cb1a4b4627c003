/*
 * Walks a file along one key with a KeyedFile of its own, until the records end, the callback
 * stops it or a read fails.
 */
#include "host/files/record_walk.hpp"

#include <string>

#include "cambio/recmgr.h"
#include "host/files/keyed_file.hpp"

namespace cambio::host {

int for_each_record(void* common, const HostFileLayout& layout, int key,
                    const std::function<bool(std::span<const char>)>& visit) {
  KeyedFile file(layout);
  int status = file.open_existing(common, RECMGR_MODE_READ_ONLY);
  std::string record(layout.record_length, ' ');
  if (status == RECMGR_STATUS_OK) status = file.read_first(common, key, record);
  while (status == RECMGR_STATUS_OK) {
    // The status is still 0 here, so a stopped walk answers 0.
    if (!visit(record)) break;
    status = file.read_next(common, record);
  }
  file.close(common);
  // End of file is the normal end of the loop.
  return status == RECMGR_STATUS_END_OF_FILE ? RECMGR_STATUS_OK : status;
}

}  // namespace cambio::host
