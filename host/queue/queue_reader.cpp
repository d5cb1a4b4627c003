/*
 * Reads the print queue for display: the list of jobs, or one job with its lines. Both ways in
 * open the job file through open_job_file, which turns a failed open into an outcome and a
 * message. For one job, its record leads on to the other files: its key finds the text copy in the
 * index file, and its path field names the lines file. Buffers are sized by the widened record
 * length, and a read loop counts as complete only when it ends at end of file.
 */
#include "host/queue/queue_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

#include "cambio/recmgr.h"
#include "host/files/keyed_file.hpp"
#include "host/queue/index_record.hpp"
#include "host/system/error_log_line.hpp"
#include "host/system/listing_text.hpp"
#include "host/system/record_manager_names.hpp"

namespace cambio::host::queue {
namespace {

// The longest record a file-location entry gives: its record length has four digits.
constexpr std::uint16_t kLongestRecord = 9999;

// The decoders read at fixed offsets in buffers of kLongestRecord bytes, so every field they reach
// must lie within that length.
static_assert(kJobFields <= kLongestRecord && kLineLength <= kLongestRecord &&
              kIndexLength <= kLongestRecord);

// A layout that reads the file's records whatever their length up to kLongestRecord; the bytes
// after a shorter record are spaces.
HostFileLayout readable(const HostFileLayout& layout) {
  HostFileLayout wide = layout;
  wide.record_length = kLongestRecord;
  return wide;
}

// Empty text passes too, so read_job tests for it separately.
bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string unreadable(std::string_view what, std::string_view path, int status) {
  return fmt::format("the {} {} cannot be read: record manager status {}", what, printable(path),
                     status_with_name(status));
}

// Opens the job file read-only; the problem, for a person, when it cannot.
Outcome open_job_file(void* common, KeyedFile& file, std::string& problem) {
  const int status = file.open_existing(common, RECMGR_MODE_READ_ONLY);
  // The default path stands in when the file object has none, so that the message still names a
  // file.
  const std::string_view path = file.host_path().empty() ? kJobFilePath : file.host_path();
  // A missing file has its own outcome, so the caller can tell a queue that was never made from
  // one that fails to open.
  if (status == RECMGR_STATUS_FILE_NOT_FOUND) {
    problem = fmt::format("there is no print queue: the job file {} is not there", printable(path));
    return Outcome::kNoQueue;
  }
  if (status != RECMGR_STATUS_OK) {
    problem = unreadable("job file", path, status);
    return Outcome::kUnreadable;
  }
  return Outcome::kDone;
}

// The text copy the index file names for the job; empty when there is none, the index file
// included: it only adds to what the job says.
std::string text_copy_of(void* common, const std::string& key) {
  const HostFileLayout layout = readable(kIndexFile);
  KeyedFile index(layout);
  std::string record(layout.record_length, ' ');
  int status = index.open_existing(common, RECMGR_MODE_READ_ONLY);
  // The read runs only after a good open, and any failure of either ends in the same empty result,
  // so a damaged index file does not stop the job from being shown.
  if (status == RECMGR_STATUS_OK) status = index.read_equal(common, 0, key, record);
  index.close(common);
  if (status != RECMGR_STATUS_OK) return {};
  return std::string(trimmed_text(
      fields::read(fields::ConstRecord(record), records::index_record::text_copy_path)));
}

}  // namespace

JobListing list_jobs(void* common) {
  JobListing listing;
  const HostFileLayout layout = readable(kJobFile);
  KeyedFile file(layout);
  listing.outcome = open_job_file(common, file, listing.problem);
  if (listing.outcome != Outcome::kDone) return listing;
  listing.job_file = file.host_path();

  std::string record(layout.record_length, ' ');
  int status = file.read_first(common, 0, record);
  while (status == RECMGR_STATUS_OK) {
    // Control records lie in the same file and under the same key as the jobs, so the walk meets
    // them and has to pass over them.
    if (!is_control_record(record)) listing.jobs.push_back(decode_job(record));
    status = file.read_next(common, record);
  }
  file.close(common);
  // The loop stops at any status but OK. Anything other than end of file means that it broke off
  // early, and the jobs read so far are dropped so that a partial list is not taken for the whole
  // queue.
  if (status != RECMGR_STATUS_END_OF_FILE) {
    listing.outcome = Outcome::kUnreadable;
    listing.problem = unreadable("job file", listing.job_file, status);
    listing.jobs.clear();
  }
  return listing;
}

// The request is checked in full before any file is opened. Once the job record is decoded, the
// job and its text copy stay in the result even when the lines are missing or unreadable, so a
// caller can still show them.
JobPrint read_job(void* common, std::string_view run_mode, std::string_view number) {
  JobPrint print;
  if (run_mode != "1" && run_mode != "2") {
    print.outcome = Outcome::kBadRequest;
    print.problem = fmt::format("the run mode '{}' is not 1 or 2", printable(run_mode));
    return print;
  }
  // The size limit also protects the padding below, where a longer number would make the unsigned
  // subtraction wrap around. With "123", 8 - 3 gives five zeros and "00000123".
  if (number.empty() || number.size() > records::job_record::job_number.digits ||
      !all_digits(number)) {
    print.outcome = Outcome::kBadRequest;
    print.problem = fmt::format("'{}' is not a job number of 1 to 8 digits", printable(number));
    return print;
  }
  const std::string padded =
      std::string(records::job_record::job_number.digits - number.size(), '0') +
      std::string(number);
  // Number zero is the key of a control record, so "0" or "00000000" would otherwise find that
  // record and show it as a job.
  if (padded == kControlNumber) {
    print.outcome = Outcome::kBadRequest;
    print.problem = "job numbers start at 1";
    return print;
  }
  const std::string key = job_key(run_mode.front(), padded);
  const std::string what = fmt::format("job {} of run mode {}", padded, run_mode);

  const HostFileLayout layout = readable(kJobFile);
  KeyedFile jobs(layout);
  print.outcome = open_job_file(common, jobs, print.problem);
  if (print.outcome != Outcome::kDone) return print;
  std::string record(layout.record_length, ' ');
  const int found = jobs.read_equal(common, 0, key, record);
  // Closed before the status is looked at, so that none of the returns below leaves the job file
  // open.
  jobs.close(common);
  if (found == RECMGR_STATUS_KEY_NOT_FOUND) {
    print.outcome = Outcome::kNoJob;
    print.problem = fmt::format("there is no {} in the job file {}", what, jobs.host_path());
    return print;
  }
  if (found != RECMGR_STATUS_OK) {
    print.outcome = Outcome::kUnreadable;
    print.problem = unreadable("job file", jobs.host_path(), found);
    return print;
  }
  print.job = decode_job(record);
  print.text_copy = text_copy_of(common, key);

  if (print.job.lines_file.empty()) {
    print.outcome = Outcome::kNoLines;
    print.problem = fmt::format("{} names no lines file", what);
    return print;
  }
  const std::string lines_path = print.job.lines_file;  // the layout keeps a view of it
  const HostFileLayout lines_layout{lines_path, kLongestRecord, 4096, kLineKey};
  KeyedFile lines(lines_layout);
  int status = lines.open_existing(common, RECMGR_MODE_READ_ONLY);
  if (status == RECMGR_STATUS_FILE_NOT_FOUND) {
    print.outcome = Outcome::kNoLines;
    print.problem =
        fmt::format("the lines file {} of {} is not there", printable(print.job.lines_file), what);
    return print;
  }
  std::string line(lines_layout.record_length, ' ');
  // A failed open other than a missing file skips both this read and the loop, and its status is
  // reported by the check after the close.
  if (status == RECMGR_STATUS_OK) status = lines.read_first(common, 0, line);
  while (status == RECMGR_STATUS_OK) {
    print.lines.push_back(decode_line(line));
    status = lines.read_next(common, line);
  }
  lines.close(common);
  // As in list_jobs, only end of file proves that all lines were read; after any other status the
  // lines are cleared, so half a document is not printed as a whole one.
  if (status != RECMGR_STATUS_END_OF_FILE) {
    print.outcome = Outcome::kUnreadable;
    print.problem = unreadable("lines file", print.job.lines_file, status) + " (" + what + ")";
    print.lines.clear();
    return print;
  }
  print.outcome = Outcome::kDone;
  return print;
}

}  // namespace cambio::host::queue
