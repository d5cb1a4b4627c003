#include "host/queue/job_numbers_copy.hpp"

#include <string_view>
#include <vector>

#include "cambio/recmgr.h"
#include "host/files/keyed_file.hpp"
#include "host/queue/job_record.hpp"

namespace cambio::host::queue {
namespace {

// The longest record a file-location entry gives: the root's records are read whole.
constexpr std::uint16_t kLongestRecord = 9999;

}  // namespace

int copy_job_numbers(void* common, const std::string& path, int record_length, int page_size) {
  HostFileLayout root_layout = kJobFile;
  root_layout.record_length = kLongestRecord;
  KeyedFile root(root_layout);
  int status = root.open_existing(common, RECMGR_MODE_READ_ONLY);
  if (status != RECMGR_STATUS_OK) return status;
  if (record_length < static_cast<int>(kJobFields) || record_length > kLongestRecord) {
    root.close(common);
    return RECMGR_STATUS_DATA_LENGTH;
  }
  std::vector<std::string> controls;
  for (const char run_mode : {'1', '2'}) {
    std::string record(kLongestRecord, ' ');
    status = root.read_equal(common, 0, job_key(run_mode, kControlNumber), record);
    if (status == RECMGR_STATUS_KEY_NOT_FOUND) continue;
    if (status != RECMGR_STATUS_OK) break;
    record.resize(static_cast<std::size_t>(record_length));
    controls.push_back(std::move(record));
  }
  root.close(common);
  if (status != RECMGR_STATUS_OK && status != RECMGR_STATUS_KEY_NOT_FOUND) return status;

  const HostFileLayout copy_layout{path, static_cast<std::uint16_t>(record_length),
                                   static_cast<std::uint16_t>(page_size > 0 ? page_size : 1024),
                                   kJobKeys};
  KeyedFile copy(copy_layout);
  status = copy.create(common);
  if (status == RECMGR_STATUS_OK) status = copy.open_existing(common, RECMGR_MODE_NORMAL);
  for (const std::string& control : controls) {
    if (status != RECMGR_STATUS_OK) break;
    status = copy.insert(common, control);
  }
  const int closed = copy.close(common);
  return status != RECMGR_STATUS_OK ? status : closed;
}

}  // namespace cambio::host::queue
