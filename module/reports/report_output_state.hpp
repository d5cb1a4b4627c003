// The inside of ReportOutput, shared by the files that carry out its jobs: the queue files and
// their records (report_queue_files.cpp), the job numbers (report_job_numbers.cpp), the text
// copy (report_text_copy.cpp), and the lines and the close-down (report_output.cpp).
#ifndef CAMBIO_MODULE_REPORTS_REPORT_OUTPUT_STATE_HPP_
#define CAMBIO_MODULE_REPORTS_REPORT_OUTPUT_STATE_HPP_

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "module/access/location_lookup.hpp"
#include "module/frame/field_bytes.hpp"
#include "module/frame/host_calls.hpp"
#include "module/frame/record_manager_call.hpp"
#include "module/reports/report_output.hpp"
#include "records/common_area.hpp"
#include "records/print_queue.hpp"
#include "runtime/clock.hpp"
#include "runtime/fields/fields.hpp"
#include "runtime/routine.hpp"

namespace cambio::fx {
namespace report_output_parts {

namespace ca = records::common_area;
using fields::Packed;
using fields::PackedSign;
using fields::Text;
using fields::Zoned;

// The queue's three records, described once in records/print_queue.hpp.
namespace job_record = records::job_record;
namespace line_record = records::line_record;
namespace index_record = records::index_record;

inline constexpr std::size_t kPathLength = 44;       // a record-manager file name
inline constexpr std::size_t kQueuePathLength = 42;  // what the queue keeps of a location
inline constexpr std::size_t kImageLength = 181;
inline constexpr std::size_t kTextPartLength = 300;
inline constexpr std::size_t kTextRecordLength = 500;
inline constexpr std::size_t kTextPathLength = 200;
// Positions (from 1) in the text-copy path: the folder is 1-23, the "\" 24, the name from 25.
inline constexpr std::size_t kNameStart = 25;
inline constexpr std::size_t kNameLength = 61;
inline constexpr std::size_t kNameEnd = kNameStart + kNameLength - 1;  // 85
inline constexpr std::size_t kWordJoinEnd = 66;
inline constexpr std::size_t kSuffixSearchEnd = 100;
inline constexpr std::int64_t kJobNumbers = 100'000'000;  // eight digits

inline constexpr std::string_view kJobFileName = "HUSKA01.DAT";
inline constexpr std::string_view kJobFile = "HUSKA01 ";
inline constexpr std::string_view kLinesFile = "HUSKA02 ";
inline constexpr std::string_view kIndexFile = "HUSKA03 ";

struct Segment {
  std::uint16_t position, length, flags;
};

// Key layouts the report gives the queue files it creates. Flags: 1 duplicates, 2 modifiable,
// 16 another segment of the key follows.
inline constexpr Segment kJobFileKeys[] = {{1, 11, 2}, {1, 3, 19}, {143, 8, 19}, {4, 8, 3}};
inline constexpr Segment kLinesFileKeys[] = {{1, 12, 3}};
inline constexpr Segment kIndexFileKeys[] = {{1, 11, 3}};
inline constexpr std::uint16_t kFileFlags = 32;

inline std::int64_t zoned_value(const char* field, std::size_t digits) {
  return fields::read(fields::ConstRecord(field, digits), Zoned{0, digits}).to_int64();
}

inline Binary16Field binary16(std::int64_t value) {
  Binary16Field field;
  field.set(value);
  return field;
}

// One queue file: its name in the file-location table, where it lives, and what is kept for
// its calls.
struct QueueFile {
  QueueFile(std::string_view name, std::size_t layout) : routine_name(name), layout_length(layout) {
    path.fill(' ');
  }

  // Sizes the record for the file's record length; the record manager always gets that length
  // and never more than the buffer holds.
  void size_record(std::int16_t length) {
    record_length.set(length);
    const std::size_t wanted =
        std::max(length > 0 ? static_cast<std::size_t>(length) : std::size_t{0}, layout_length);
    record.assign(wanted, ' ');
    data_length.set(length > 0 ? length : 0);
  }
  fields::Record view() { return {record.data(), record.size()}; }

  std::string_view routine_name;
  std::size_t layout_length;
  std::array<char, kPathLength> path;
  Binary16Field record_length;
  Binary16Field page_size;
  Binary16Field data_length;
  std::array<char, RECMGR_POSITION_BLOCK_SIZE> position_block{};
  std::vector<char> record;
  bool open = false;
};

}  // namespace report_output_parts

namespace parts = report_output_parts;

struct ReportOutput::State {
  State() {
    routine_name.fill(' ');
    file_location.fill(' ');
    existence_result.fill(' ');
    key.fill(' ');
    text_path.fill(' ');
  }

  void set_up(void* common);
  void open_text_copy(void* common);
  void set_up_queue(void* common);
  bool look_up(void* common, parts::QueueFile& file);
  bool take_job_number(void* common);
  bool derive_lines_path(const char* job_number, char run_mode);
  void build_job_record(void* common, const char* job_number);
  void create_job_file(void* common);
  bool create(void* common, parts::QueueFile& file, std::initializer_list<parts::Segment> keys);
  bool open_file(void* common, parts::QueueFile& file, std::int16_t mode);
  void close_file(void* common, parts::QueueFile& file);
  void write_line(void* common, std::string_view control, std::string_view image);
  void close_down(void* common);
  void release();

  // One record-manager call on a queue file; the status is kept in record_manager_status.
  std::int16_t call(void* common, parts::QueueFile& file, std::int16_t operation, char* data,
                    Binary16Field& data_length, char* key_buffer, std::int16_t key_number);
  void report(void* common, std::string_view routine, std::int16_t operation, std::int16_t status);
  int text_file(std::int16_t function, char* buffer, std::size_t length);
  char* set_key(std::string_view value) {
    key.fill(' ');
    std::memcpy(key.data(), value.data(), std::min(value.size(), key.size()));
    return key.data();
  }

  LocationLookup lookup;
  RecordManager record_manager;
  Exist exist;
  Keplr31 keplr31;
  rt::Routine<char*> create_dir{"RT_CREATE_DIR"};  // path
  // function and handle, buffer, size, result; the three numbers as 16-bit binary
  rt::Routine<char*, char*, char*, char*, char*> text_file_handler{"RT_TEXT_FILE"};

  // What the lookup fills, shared by the three lookups as the report keeps them.
  std::array<char, 8> routine_name;
  std::array<char, parts::kPathLength> file_location;
  Binary16Field record_length;
  Binary16Field page_size;
  Binary16Field record_manager_status{{' ', ' '}};
  std::array<char, 2> existence_result;
  // The report's own operation, status, key number and open mode, lent to the lookup.
  char own_operation[5] = {'0', '0', '0', '0', '0'};
  char own_status[7] = {'0', '0', '0', '0', '0', '0', '0'};
  char own_key_number[4] = {'0', '0', '0', '0'};
  char own_open_mode[3] = {'0', '0', '0'};

  parts::QueueFile job{parts::kJobFile, parts::job_record::kLength};
  parts::QueueFile lines{parts::kLinesFile, parts::line_record::kLength};
  parts::QueueFile index{parts::kIndexFile, parts::index_record::kLength};
  std::array<char, 64> key;  // key buffer of the keyed calls
  std::array<char, parts::job_record::kKeyLength> job_key{};
  // The job file stands on the job record, which the close-down completes.
  bool job_record_current = false;

  std::array<char, parts::kTextPathLength> text_path;
  std::array<char, RT_TEXT_HANDLE_SIZE> text_handle{};
  std::array<char, parts::kTextRecordLength> text_record{};
  bool text_copy_open = false;

  std::int64_t total_pages = 0;  // 8 digits
  std::int64_t total_lines = 0;  // 7 digits
};

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_REPORTS_REPORT_OUTPUT_STATE_HPP_
