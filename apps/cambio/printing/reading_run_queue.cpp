#include "apps/cambio/printing/reading_run_queue.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "cambio/recmgr.h"
#include "host/files/host_file_layout.hpp"
#include "host/locations/location_table.hpp"
#include "host/locations/process_locations.hpp"
#include "host/queue/index_record.hpp"
#include "host/queue/job_numbers_copy.hpp"
#include "host/queue/job_record.hpp"
#include "host/system/record_manager_names.hpp"
#include "runtime/host_path.hpp"

namespace cambio::app {
namespace {

namespace fl = host::file_location;
namespace q = host::queue;
namespace fs = std::filesystem;

// The folder of the run under way, for a run that ends through exit(): removed on the way out.
std::string& folder_to_remove() {
  static auto* folder = new std::string;
  return *folder;
}

void remove_folder_at_exit() {
  if (folder_to_remove().empty()) return;
  std::error_code ignored;
  fs::remove_all(folder_to_remove(), ignored);
  folder_to_remove().clear();
}

// The table's entry of a queue file, or the reference host's own layout when there is none.
fl::Entry queue_entry(const std::vector<fl::Entry>& entries, const host::HostFileLayout& layout) {
  for (const fl::Entry& entry : entries) {
    if (entry.routine == layout.routine) return entry;
  }
  fl::Entry own;
  own.routine = std::string(layout.routine);
  own.record_length = layout.record_length;
  own.page_size = layout.page_size;
  return own;
}

}  // namespace

std::unique_ptr<ReadingRunQueue> ReadingRunQueue::make(void* common, std::string& problem) {
  const fl::TableListing table = fl::list_table(common);
  if (table.status != RECMGR_STATUS_OK) {
    problem = fmt::format("the file-location table {} cannot be read: record manager status {}",
                          fl::kTablePath, host::status_with_name(table.status));
    return nullptr;
  }
  const char* tmpdir = std::getenv("TMPDIR");
  std::string pattern = (tmpdir != nullptr && *tmpdir == '/') ? tmpdir : "/tmp";
  while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
  pattern += "/cambio-report-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkdtemp makes the folder with mode 0700: only this user sees what the run writes.
  if (::mkdtemp(name.data()) == nullptr) {
    problem = fmt::format("a folder of its own cannot be made in {}: {}",
                          pattern.substr(0, pattern.rfind('/')), std::strerror(errno));
    return nullptr;
  }
  std::unique_ptr<ReadingRunQueue> queue(new ReadingRunQueue);
  queue->folder_ = name.data();
  folder_to_remove() = queue->folder_;
  static const bool removal_at_exit = std::atexit(remove_folder_at_exit) == 0;
  (void)removal_at_exit;

  // The folder's host name, after its own letters; a root that has a folder of that name would
  // not see it while the run lends it, and is not read so.
  std::string suffix = queue->folder_.substr(queue->folder_.size() - 6);
  for (char& c : suffix) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  const std::string host_folder = "READING-" + suffix;
  std::error_code error;
  if (fs::exists(fs::path(rt::data_root()) / host_folder, error) || error) {
    problem = fmt::format("the root has a folder {} of its own, the name the run's folder takes",
                          host_folder);
    return nullptr;
  }
  queue->host_folder_ = host_folder;
  if (!rt::lend_host_folder(queue->host_folder_, queue->folder_)) {
    problem = fmt::format("the folder {} cannot be lent to the run", queue->folder_);
    return nullptr;
  }
  const fl::Entry job = queue_entry(table.entries, q::kJobFile);
  const fl::Entry index = queue_entry(table.entries, q::kIndexFile);
  const std::string job_path = queue->host_folder_ + "\\HUSKA01.DAT";
  const std::string index_path = queue->host_folder_ + "\\HUSKA03.DAT";
  // The root's job file is read before the queue's files are given their places in the folder.
  const int copied = q::copy_job_numbers(common, job_path, job.record_length, job.page_size);
  if (copied != RECMGR_STATUS_OK && copied != RECMGR_STATUS_FILE_NOT_FOUND) {
    problem = fmt::format("the root's job numbers cannot be copied to {}: record manager status {}",
                          queue->folder_, host::status_with_name(copied));
    return nullptr;
  }
  fl::give_process_location(job.routine, {job_path, job.record_length, job.page_size});
  fl::give_process_location(index.routine, {index_path, index.record_length, index.page_size});
  return queue;
}

ReadingRunQueue::~ReadingRunQueue() {
  fl::take_back_process_locations();
  if (!host_folder_.empty()) rt::take_back_host_folder(host_folder_);
  remove_folder_at_exit();
}

}  // namespace cambio::app
