#include "host/queue/queue_access.hpp"

#include "cambio/recmgr.h"
#include "host/files/keyed_file.hpp"
#include "host/locations/location_table.hpp"
#include "host/queue/job_record.hpp"

namespace cambio::host::queue {
namespace {

int open_for_writing(void* common, const HostFileLayout& layout) {
  KeyedFile file(layout);
  const int status = file.open_existing(common, RECMGR_MODE_NORMAL);
  file.close(common);
  return status;
}

}  // namespace

bool queue_takes_jobs(void* common) {
  int status = open_for_writing(common, kJobFile);
  if (status == RECMGR_STATUS_FILE_NOT_FOUND) {
    status = open_for_writing(common, file_location::kTable);
  }
  return status != RECMGR_STATUS_READ_ONLY;
}

}  // namespace cambio::host::queue
