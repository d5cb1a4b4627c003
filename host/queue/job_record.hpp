// The job file of the print queue, C:\CAMBIO\QUEUE\HUSKA01.DAT by default: the module's
// position report makes it and adds one job record per run; the host reads it to list and print
// the jobs. It holds one control record per run mode (job number 00000000, which keeps the last
// number given) and one job record per print job. Packed fields are unsigned (sign half-byte F).
//
//   offset 0    width 2    "00"
//          2          1    run mode: "1" normal work, "2" the other run mode
//          3          8    job number, zoned; 00000000 in a control record
//          11         100  title of the job (the run's audit text), in the host's code page
//          111        4    pages of the job, packed 7 digits
//          115        5    lines of the job, packed 8 digits
//          120        5    date the job was made YYYYMMDD, packed 8 digits; in a control record
//                          the last job number given
//          125        3    time the job was made HHMM, packed 4 digits
//          128        5    audit code, packed 8 digits
//          133        5    user code, packed 8 digits
//          138        3    "101"
//          141        4    queue code
//          145        42   host path of the job's lines file (line_record.hpp)
//          187        2    "15"
//          189        3    "181", the report's line width; in a control record "001" ("000"
//                          makes the numbering start again at 1)
//          192        8    the program that printed the job, "ZUVOT02 "
//          200        8    "00000000"
//          208             spaces up to the record length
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
#include "runtime/fields/fields.hpp"

namespace cambio::host::queue {

inline constexpr std::size_t kJobLength = 256;

inline constexpr fields::Text kPrefix{0, 2};
inline constexpr fields::Text kRunMode{2, 1};
inline constexpr fields::Zoned kJobNumber{3, 8};
inline constexpr fields::Text kTitle{11, 100};
inline constexpr fields::Packed kPages{111, 7, 0, fields::PackedSign::kUnsigned};
inline constexpr fields::Packed kLines{115, 8, 0, fields::PackedSign::kUnsigned};
inline constexpr fields::Packed kDate{120, 8, 0, fields::PackedSign::kUnsigned};
inline constexpr fields::Packed kLastJobNumber = kDate;  // of a control record
inline constexpr fields::Packed kTime{125, 4, 0, fields::PackedSign::kUnsigned};
inline constexpr fields::Packed kAuditCode{128, 8, 0, fields::PackedSign::kUnsigned};
inline constexpr fields::Packed kUserCode{133, 8, 0, fields::PackedSign::kUnsigned};
inline constexpr fields::Text kQueueCode{141, 4};
inline constexpr fields::Text kLinesFile{145, 42};
inline constexpr fields::Text kProgram{192, 8};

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
