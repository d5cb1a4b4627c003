#include "host/queue/job_purge.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <string_view>

#include "cambio/recmgr.h"
#include "host/files/keyed_file.hpp"
#include "host/files/record_manager_call.hpp"
#include "host/queue/index_record.hpp"
#include "host/queue/line_record.hpp"
#include "host/system/error_log_line.hpp"
#include "host/system/record_manager_names.hpp"

namespace cambio::host::queue {
namespace {

// The longest record a file-location entry gives, so a file made under any entry is read whole.
constexpr std::uint16_t kLongestRecord = 9999;

HostFileLayout readable(const HostFileLayout& layout) {
  HostFileLayout wide = layout;
  wide.record_length = kLongestRecord;
  return wide;
}

std::string status_text(int status) { return status_with_name(status); }

// Every record read by `first` from the file, deleted; the first status that is not "done" or
// "no more".
int remove_all(void* common, KeyedFile& file, const std::function<int(std::string&)>& first) {
  std::string record(file.layout().record_length, ' ');
  for (;;) {
    const int read = first(record);
    if (read == RECMGR_STATUS_END_OF_FILE || read == RECMGR_STATUS_KEY_NOT_FOUND) return 0;
    if (read != RECMGR_STATUS_OK) return read;
    if (const int removed = file.remove_read(common); removed != RECMGR_STATUS_OK) return removed;
  }
}

}  // namespace

JobPurge purge_job(void* common, const Job& job) {
  const std::string key = job_key(job.run_mode, job.number);
  const HostFileLayout job_layout = readable(kJobFile);
  const HostFileLayout index_layout = readable(kIndexFile);
  const std::string lines_path = job.lines_file;
  const HostFileLayout lines_layout{lines_path, kLongestRecord, 4096, kLineKey};
  KeyedFile jobs(job_layout), index(index_layout), lines(lines_layout);
  if (const int status = jobs.open_existing(common); status != RECMGR_STATUS_OK) {
    return {false, false,
            "the job file cannot be opened: record manager status " + status_text(status)};
  }
  const int index_open = index.open_existing(common);
  if (index_open != RECMGR_STATUS_OK && index_open != RECMGR_STATUS_FILE_NOT_FOUND) {
    return {false, false,
            "the index file cannot be opened: record manager status " + status_text(index_open)};
  }
  const int lines_open =
      lines_path.empty() ? RECMGR_STATUS_FILE_NOT_FOUND : lines.open_existing(common);
  if (lines_open != RECMGR_STATUS_OK && lines_open != RECMGR_STATUS_FILE_NOT_FOUND) {
    return {false, false,
            fmt::format("its lines file {} cannot be opened: record manager status {}",
                        printable(lines_path), status_text(lines_open))};
  }
  RecordManagerCall record_manager;
  std::string problem;
  if (const int begun = record_manager(common, RECMGR_OP_BEGIN_TRANSACTION); begun != 0) {
    problem = "the record manager could not begin a transaction: status " + status_text(begun);
  }
  auto step = [&](std::string_view what, int status) {
    if (problem.empty() && status != RECMGR_STATUS_OK) {
      problem = fmt::format("its {} could not be deleted: record manager status {}", what,
                            status_text(status));
    }
  };
  if (problem.empty()) {
    step("job record", remove_all(common, jobs, [&](std::string& record) {
           return jobs.read_equal(common, 0, key, record);
         }));
  }
  if (problem.empty() && index_open == RECMGR_STATUS_OK) {
    step("index record", remove_all(common, index, [&](std::string& record) {
           return index.read_equal(common, 0, key, record);
         }));
  }
  if (problem.empty() && lines_open == RECMGR_STATUS_OK) {
    step("lines", remove_all(common, lines, [&](std::string& record) {
           return lines.read_first(common, 0, record);
         }));
  }
  if (problem.empty()) {
    if (const int ended = record_manager(common, RECMGR_OP_END_TRANSACTION); ended != 0) {
      problem =
          "the record manager could not commit it: End Transaction answered " + status_text(ended);
    }
  } else {
    record_manager(common, RECMGR_OP_ABORT_TRANSACTION);
  }
  jobs.close(common);
  index.close(common);
  lines.close(common);
  if (!problem.empty()) return {false, false, problem};
  return {true, lines_open == RECMGR_STATUS_OK, {}};
}

}  // namespace cambio::host::queue
