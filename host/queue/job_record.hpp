// The job file of the print queue, C:\CAMBIO\QUEUE\HUSKA01.DAT by default: the module's
// position report makes it and adds one job record per run; the host reads it to list and print
// the jobs. Its records are records/print_queue.hpp (job_record); the spaces after their 208
// bytes fill the file's record length.
//
// Key 0, unique and modifiable: positions 1 to 11, "00", run mode and job number. Key 1, with
// duplicates: positions 1-3, 143-150 and 4-11. The file is looked up in the file-location table
// under HUSKA01; its record length is the entry's (256 by default).
#ifndef CAMBIO_HOST_QUEUE_JOB_RECORD_HPP_
#define CAMBIO_HOST_QUEUE_JOB_RECORD_HPP_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/files/host_file_layout.hpp"
#include "records/print_queue.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::queue {

inline constexpr std::size_t kJobLength = 256;

// Every field lies in the first kJobFields bytes.
inline constexpr std::size_t kJobFields = 208;

inline constexpr std::size_t kJobKeyLength = 11;
inline constexpr std::string_view kControlNumber = "00000000";

inline constexpr std::string_view kJobFilePath = "C:\\CAMBIO\\QUEUE\\HUSKA01.DAT";
inline constexpr KeySegment kJobKeys[] = {
    {1, kJobKeyLength, 2}, {1, 3, 19}, {143, 8, 19}, {4, 8, 3}};
inline constexpr HostFileLayout kJobFile{kJobFilePath, kJobLength, 1024,
                                         kJobKeys,     nullptr,    "HUSKA01"};

// A job record decoded. A packed field whose bytes are no packed decimal is empty.
struct Job {
  char run_mode = ' ';
  std::string number;  // the 8 characters of the job number
  std::string title;   // the host's bytes, without trailing spaces
  std::optional<std::int64_t> pages, lines, date, time, audit_code, user_code;
  std::string queue_code;
  std::string lines_file;  // host path, without trailing spaces
  std::string program;     // without trailing spaces
};

// record: at least kJobFields bytes.
Job decode_job(std::span<const char> record);

// A control record keeps a run mode's last number, and is no job.
bool is_control_record(std::span<const char> record);

// The key of a job: "00", the run mode and the 8-digit job number.
std::string job_key(char run_mode, std::string_view number);

}  // namespace cambio::host::queue

#endif  // CAMBIO_HOST_QUEUE_JOB_RECORD_HPP_
