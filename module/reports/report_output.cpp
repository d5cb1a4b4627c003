#include "module/reports/report_output.hpp"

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
#include "module/frame/common_area.hpp"
#include "module/frame/field_bytes.hpp"
#include "module/frame/host_calls.hpp"
#include "module/frame/record_manager_call.hpp"
#include "runtime/call_site.hpp"
#include "runtime/clock.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::fx {
namespace {

namespace ca = common_area;
using fields::Packed;
using fields::PackedSign;
using fields::Text;
using fields::Zoned;

// The job file: one control record per run mode (job number 0) and one job record per job.
namespace job_record {
inline constexpr std::size_t kLength = 208;
inline constexpr std::size_t kKeyLength = 11;
inline constexpr Text prefix{0, 2};
inline constexpr Text run_mode{2, 1};
inline constexpr Zoned job_number{3, 8};
inline constexpr Text title{11, 100};
inline constexpr Packed pages{111, 7, 0, PackedSign::kUnsigned};
inline constexpr Packed lines{115, 8, 0, PackedSign::kUnsigned};
// The control record keeps the last job number given here, the job record its date.
inline constexpr Packed last_job_number{120, 8, 0, PackedSign::kUnsigned};
inline constexpr Packed job_date{120, 8, 0, PackedSign::kUnsigned};
inline constexpr Packed job_time{125, 4, 0, PackedSign::kUnsigned};
inline constexpr Packed audit_code{128, 8, 0, PackedSign::kUnsigned};
inline constexpr Packed user_code{133, 8, 0, PackedSign::kUnsigned};
inline constexpr Text job_kind{138, 3};
inline constexpr Text queue_code{141, 4};
inline constexpr Text lines_path{145, 42};
inline constexpr Text form{187, 2};
// The control record's restart mark ("000": the numbering starts again at 1); the job
// record's line width.
inline constexpr Text restart_mark{189, 3};
inline constexpr Text line_width{189, 3};
inline constexpr Text program{192, 8};
inline constexpr Text trailer{200, 8};
static_assert(trailer.offset + trailer.length == kLength);
}  // namespace job_record

// The lines file of a job: one record per printed line.
namespace line_record {
inline constexpr std::size_t kLength = 318;
inline constexpr std::size_t kKeyLength = 12;
inline constexpr Zoned page{0, 6};
inline constexpr Zoned line{6, 2};
inline constexpr Text filler{8, 4};
inline constexpr Text control{12, 2};
inline constexpr Text text{14, 300};
inline constexpr Text trailer{314, 4};
static_assert(trailer.offset + trailer.length == kLength);
}  // namespace line_record

// The index file: one record per job, pointing at its text copy.
namespace index_record {
inline constexpr std::size_t kLength = 96;
inline constexpr Text job_key{0, 11};
inline constexpr Text text_copy_path{11, 85};
static_assert(text_copy_path.offset + text_copy_path.length == kLength);
}  // namespace index_record

constexpr std::size_t kPathLength = 44;       // a record-manager file name
constexpr std::size_t kQueuePathLength = 42;  // what the queue keeps of a location
constexpr std::size_t kImageLength = 181;
constexpr std::size_t kTextPartLength = 300;
constexpr std::size_t kTextRecordLength = 500;
constexpr std::size_t kTextPathLength = 200;
// Positions (from 1) in the text-copy path: the folder is 1-23, the "\" 24, the name from 25.
constexpr std::size_t kNameStart = 25;
constexpr std::size_t kNameLength = 61;
constexpr std::size_t kNameEnd = kNameStart + kNameLength - 1;  // 85
constexpr std::size_t kWordJoinEnd = 66;
constexpr std::size_t kSuffixSearchEnd = 100;
constexpr std::int64_t kJobNumbers = 100'000'000;  // eight digits

constexpr std::string_view kJobFileName = "HUSKA01.DAT";
constexpr std::string_view kJobFile = "HUSKA01 ";
constexpr std::string_view kLinesFile = "HUSKA02 ";
constexpr std::string_view kIndexFile = "HUSKA03 ";

struct Segment {
  std::uint16_t position, length, flags;
};

// Key layouts the report gives the queue files it creates. Flags: 1 duplicates, 2 modifiable,
// 16 another segment of the key follows.
constexpr Segment kJobFileKeys[] = {{1, 11, 2}, {1, 3, 19}, {143, 8, 19}, {4, 8, 3}};
constexpr Segment kLinesFileKeys[] = {{1, 12, 3}};
constexpr Segment kIndexFileKeys[] = {{1, 11, 3}};
constexpr std::uint16_t kFileFlags = 32;

std::int64_t zoned_value(const char* field, std::size_t digits) {
  return fields::read(fields::ConstRecord(field, digits), Zoned{0, digits}).to_int64();
}

Binary16Field binary16(std::int64_t value) {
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

}  // namespace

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
  bool look_up(void* common, QueueFile& file);
  bool take_job_number(void* common);
  bool derive_lines_path(const char* job_number, char run_mode);
  void build_job_record(void* common, const char* job_number);
  void create_job_file(void* common);
  bool create(void* common, QueueFile& file, std::initializer_list<Segment> keys);
  bool open_file(void* common, QueueFile& file, std::int16_t mode);
  void close_file(void* common, QueueFile& file);
  void write_line(void* common, std::string_view control, std::string_view image);
  void close_down(void* common);
  void release();

  // One record-manager call on a queue file; the status is kept in record_manager_status.
  std::int16_t call(void* common, QueueFile& file, std::int16_t operation, char* data,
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
  rt::CallSite create_dir{"RT_CREATE_DIR"};
  rt::CallSite text_file_handler{"RT_TEXT_FILE"};

  // What the lookup fills, shared by the three lookups as the report keeps them.
  std::array<char, 8> routine_name;
  std::array<char, kPathLength> file_location;
  Binary16Field record_length;
  Binary16Field page_size;
  Binary16Field record_manager_status{{' ', ' '}};
  std::array<char, 2> existence_result;
  // The report's own operation, status, key number and open mode, lent to the lookup.
  char own_operation[5] = {'0', '0', '0', '0', '0'};
  char own_status[7] = {'0', '0', '0', '0', '0', '0', '0'};
  char own_key_number[4] = {'0', '0', '0', '0'};
  char own_open_mode[3] = {'0', '0', '0'};

  QueueFile job{kJobFile, job_record::kLength};
  QueueFile lines{kLinesFile, line_record::kLength};
  QueueFile index{kIndexFile, index_record::kLength};
  std::array<char, 64> key;  // key buffer of the keyed calls
  std::array<char, job_record::kKeyLength> job_key{};
  // The job file stands on the job record, which the close-down completes.
  bool job_record_current = false;

  std::array<char, kTextPathLength> text_path;
  std::array<char, RT_TEXT_HANDLE_SIZE> text_handle{};
  std::array<char, kTextRecordLength> text_record{};
  bool text_copy_open = false;

  std::int64_t total_pages = 0;  // 8 digits
  std::int64_t total_lines = 0;  // 7 digits
};

ReportOutput::ReportOutput() : state_(std::make_unique<State>()) {}
ReportOutput::~ReportOutput() = default;

void ReportOutput::set_up(void* common) { state_->set_up(common); }

void ReportOutput::write_line(void* common, std::string_view control, std::string_view image) {
  state_->write_line(common, control, image);
}

void ReportOutput::close_down(void* common) { state_->close_down(common); }

void ReportOutput::release() { state_->release(); }

void ReportOutput::State::set_up(void* common) {
  // A run that never reached its close-down gives back what it still holds first, so its text
  // copy and queue files are not written by this run.
  release();
  total_pages = 0;
  total_lines = 0;
  job_record_current = false;
  text_path.fill(' ');

  const fields::Record area(common, ca::kLength);
  if (fields::read(area, ca::text_copy_switch) != "N") open_text_copy(common);
  set_up_queue(common);

  // The page geometry does not depend on the queue: a set-up that stopped still pages the
  // report (and its text copy) by the document.
  if (fields::read(area, fields::as_text(ca::document_code)) >= std::string_view("0181")) {
    fields::copy(area, ca::page_length, area, ca::wide_page_length);
    fields::copy(area, ca::page_lines, area, ca::wide_page_lines);
  } else {
    fields::copy(area, ca::page_length, area, ca::narrow_page_length);
    fields::copy(area, ca::page_lines, area, ca::narrow_page_lines);
  }
}

void ReportOutput::State::open_text_copy(void* common) {
  const fields::ConstRecord area(common, ca::kLength);
  // The operator's folder: drive, \QUEN\TEXTOS\ and the user code (positions 1-23).
  text_path.fill(' ');
  std::string folder(fields::read(area, ca::text_drive));
  folder += ":\\QUEN\\TEXTOS\\";
  folder += fields::read(area, fields::as_text(ca::user_code));
  std::memcpy(text_path.data(), folder.data(), folder.size());
  create_dir(text_path.data());

  // The name: "\" and the start of audit-text (positions 24-85).
  text_path[kNameStart - 2] = '\\';
  std::memcpy(text_path.data() + kNameStart - 1, area.data() + ca::audit_text.offset, kNameLength);

  // Words joined by "_" where one space stands between them; no character that would take the
  // name out of the operator's folder (".", "/", "\", ":") is left in the name.
  const auto at = [this](std::size_t position) -> char& { return text_path[position - 1]; };
  for (std::size_t k = 1; k <= kNameEnd; ++k) {
    if (k <= kWordJoinEnd && at(k) == ' ' && at(k + 1) != ' ' && at(k + 2) != ' ') at(k) = '_';
    if (at(k) == '.' || at(k) == '/') at(k) = '_';
    if (k >= kNameStart && (at(k) == '\\' || at(k) == ':')) at(k) = '_';
  }

  // The date-and-time suffix goes over the first three spaces in a row.
  char date[8];
  char time[8];
  rt::current_date(date);
  rt::current_time(time);
  std::string suffix = "_";
  suffix.append(date + 6, 2).append("_").append(date + 4, 2).append("_").append(date, 4);
  suffix.append("_").append(time, 2).append("_").append(time + 2, 2);
  suffix.append("_").append(time + 4, 2).append("_").append(time + 6, 2).append("   ");
  for (std::size_t k = 1; k <= kSuffixSearchEnd; ++k) {
    if (at(k) == ' ' && at(k + 1) == ' ' && at(k + 2) == ' ') {
      std::memcpy(&at(k), suffix.data(), suffix.size());
      break;
    }
  }

  // The name ends at the first space; the path itself is kept as it is opened.
  std::fill(std::find(text_path.begin(), text_path.end(), ' '), text_path.end(), ' ');
  text_copy_open = text_file(RT_TEXT_OPEN_OUTPUT, text_path.data(), text_path.size()) == 0;
}

bool ReportOutput::State::look_up(void* common, QueueFile& file) {
  std::memcpy(routine_name.data(), file.routine_name.data(), routine_name.size());
  // Only a location the table gives counts: a routine without an entry, or with a blank one
  // in normal work, leaves the status as it is here and the set-up stops.
  record_manager_status.bytes[0] = ' ';
  record_manager_status.bytes[1] = ' ';
  lookup.run(common,
             {routine_name.data(), file_location.data(), &record_length, &page_size,
              &record_manager_status, existence_result.data()},
             {own_operation, own_status, own_key_number, own_open_mode});
  if (record_manager_status.get() != RECMGR_STATUS_OK) return false;
  std::memcpy(file.path.data(), file_location.data(), kQueuePathLength);
  std::fill(file.path.begin() + kQueuePathLength, file.path.end(), ' ');
  file.size_record(record_length.get());
  file.page_size = page_size;
  return true;
}

void ReportOutput::State::set_up_queue(void* common) {
  if (!look_up(common, lines)) return;
  lines.path.fill(' ');  // named after the job, below

  if (!look_up(common, job)) return;
  exist(job.path.data(), existence_result.data());
  if (!equals(existence_result.data(), "00")) create_job_file(common);

  if (!look_up(common, index)) return;
  exist(index.path.data(), existence_result.data());
  if (!equals(existence_result.data(), "00")) create(common, index, {kIndexFileKeys[0]});

  if (!open_file(common, job, RECMGR_MODE_NORMAL)) return;
  if (!take_job_number(common)) return;

  if (!open_file(common, index, RECMGR_MODE_NORMAL)) return;
  const fields::Record index_view = index.view();
  std::fill(index.record.begin(), index.record.end(), ' ');
  fields::write(index_view, index_record::job_key, {job_key.data(), job_key.size()});
  if (text_copy_open) {
    fields::write(index_view, index_record::text_copy_path, {text_path.data(), text_path.size()});
  }
  const std::string_view job_key_text(job_key.data(), job_key.size());
  std::int16_t result = call(common, index, RECMGR_OP_INSERT, index.record.data(),
                             index.data_length, set_key(job_key_text), 0);
  if (result != RECMGR_STATUS_OK) return report(common, kIndexFile, RECMGR_OP_INSERT, result);

  // The job file is left standing on the job record for the close-down.
  result = call(common, job, RECMGR_OP_GET_EQUAL, job.record.data(), job.data_length,
                set_key(job_key_text), 0);
  if (result != RECMGR_STATUS_OK) {
    job_record_current = false;
    return report(common, kJobFile, RECMGR_OP_GET_EQUAL, result);
  }

  create(common, lines, {kLinesFileKeys[0]});
  if (!open_file(common, lines, RECMGR_MODE_ACCELERATED)) return;
  const fields::Record line_view = lines.view();
  std::fill(lines.record.begin(), lines.record.end(), ' ');
  fields::write(line_view, line_record::page, 0);
  fields::write(line_view, line_record::line, 0);
  fields::write(line_view, line_record::filler, "0000");
  fields::write(line_view, line_record::control, "00");
  fields::write(line_view, line_record::trailer, "0000");
}

// Tries of a control-record Update that another run changed in between.
constexpr int kChangedTries = 100;

bool ReportOutput::State::take_job_number(void* common) {
  const fields::ConstRecord area(common, ca::kLength);
  const fields::Record record = job.view();
  std::int64_t first_taken = -1;
  int changed_tries = 0;
  RetryPause pause;
  for (;;) {
    // The control record of the run mode holds the last number given.
    std::string control_key = "00";
    control_key += fields::read(area, ca::run_mode);
    control_key += "00000000";
    std::int16_t result;
    for (;;) {
      result = call(common, job, RECMGR_OP_GET_EQUAL, job.record.data(), job.data_length,
                    set_key(control_key), 0);
      if (result != RECMGR_STATUS_RECORD_LOCKED) break;
      pause();
    }
    pause.reset();
    if (result != RECMGR_STATUS_OK) {
      report(common, kJobFile, RECMGR_OP_GET_EQUAL, result);
      return false;
    }
    std::int64_t number =
        (fields::read(record, job_record::last_job_number).to_int64() + 1) % kJobNumbers;
    if (fields::read(record, job_record::restart_mark) == "000") {
      // The restart is taken once: the mark goes back to "001" with the new number, so a job 1
      // already there makes the next round take 2, not 1 again.
      number = 1;
      fields::write(record, job_record::restart_mark, "001");
    }
    if (number == first_taken) {
      // Every number is taken: nothing is left to give.
      report(common, kJobFile, RECMGR_OP_INSERT, RECMGR_STATUS_DUPLICATE_KEY);
      return false;
    }
    if (first_taken < 0) first_taken = number;
    fields::write(record, job_record::last_job_number, number);
    result = call(common, job, RECMGR_OP_UPDATE, job.record.data(), job.data_length,
                  set_key(control_key), 0);
    if (result == RECMGR_STATUS_RECORD_CHANGED && ++changed_tries <= kChangedTries) {
      // Another run took a number since the control record was read: read it again and take
      // the next, as when the job's Insert meets a number taken meanwhile. (A control record
      // that answers 80 every time is reported after kChangedTries.)
      if (number == first_taken) first_taken = -1;
      continue;
    }
    if (result != RECMGR_STATUS_OK) {
      report(common, kJobFile, RECMGR_OP_UPDATE, result);
      return false;
    }
    result = call(common, job, RECMGR_OP_UNLOCK, job.record.data(), job.data_length,
                  set_key(control_key), 0);
    if (result != RECMGR_STATUS_OK) {
      report(common, kJobFile, RECMGR_OP_UNLOCK, result);
      return false;
    }

    char job_number[8];
    fields::write(fields::Record(job_number, 8), Zoned{0, 8}, number);
    if (!derive_lines_path(job_number, fields::read(area, ca::run_mode)[0])) return false;

    build_job_record(common, job_number);
    std::memcpy(job_key.data(), job.record.data(), job_key.size());
    result = call(common, job, RECMGR_OP_INSERT, job.record.data(), job.data_length,
                  set_key({job_key.data(), job_key.size()}), 0);
    if (result == RECMGR_STATUS_DUPLICATE_KEY) continue;  // taken meanwhile: the next one
    if (result != RECMGR_STATUS_OK) {
      report(common, kJobFile, RECMGR_OP_INSERT, result);
      return false;
    }
    job_record_current = true;
    return true;
  }
}

bool ReportOutput::State::derive_lines_path(const char* job_number, char run_mode) {
  // The job's lines file lies beside the job file, named by the job number, a point and the
  // run mode: X:\QUEUE\HUSKA01.DAT gives X:\QUEUE\00000123.1 for job 123 of normal work.
  std::string name(job_number, 8);
  name += '.';
  name += run_mode;
  std::array<char, kPathLength> derived;
  derived.fill(' ');
  constexpr std::size_t kLastStart = 30;
  for (std::size_t k = 0; k < kLastStart; ++k) {
    if (std::string_view(job.path.data() + k, kJobFileName.size()) == kJobFileName) {
      std::size_t at = k;
      for (char c : name) {
        if (c != ' ') derived[at++] = c;
      }
      lines.path = derived;
      return true;
    }
    derived[k] = job.path[k];
  }
  return false;
}

void ReportOutput::State::build_job_record(void* common, const char* job_number) {
  namespace jr = job_record;
  const fields::ConstRecord area(common, ca::kLength);
  const fields::Record record = job.view();
  char date[8];
  char time[8];
  rt::current_date(date);
  rt::current_time(time);
  std::fill(job.record.begin(), job.record.end(), ' ');
  fields::write(record, jr::prefix, "00");
  fields::copy(record, jr::run_mode, area, ca::run_mode);
  fields::write(record, jr::job_number, zoned_value(job_number, 8));
  fields::copy(record, jr::title, area, ca::audit_text);
  fields::write(record, jr::pages, 0);
  fields::write(record, jr::lines, 0);
  fields::write(record, jr::job_date, zoned_value(date, 8));
  fields::write(record, jr::job_time, zoned_value(time, 4));
  fields::write(record, jr::audit_code, fields::read(area, ca::audit_code));
  fields::write(record, jr::user_code, fields::read(area, ca::user_code));
  fields::write(record, jr::job_kind, "101");
  fields::copy(record, jr::queue_code, area, ca::queue_code);
  fields::write(record, jr::lines_path, {lines.path.data(), kQueuePathLength});
  fields::write(record, jr::form, "15");
  fields::write(record, jr::line_width, "181");
  fields::write(record, jr::program, "ZUVOT02 ");
  fields::write(record, jr::trailer, "00000000");
}

void ReportOutput::State::create_job_file(void* common) {
  namespace jr = job_record;
  if (!create(common, job, {kJobFileKeys[0], kJobFileKeys[1], kJobFileKeys[2], kJobFileKeys[3]})) {
    return;
  }
  if (!open_file(common, job, RECMGR_MODE_NORMAL)) return;
  const fields::Record record = job.view();
  for (const char run_mode : {'1', '2'}) {
    std::fill(job.record.begin(), job.record.end(), ' ');
    fields::write(record, jr::prefix, "00");
    fields::write(record, jr::run_mode, std::string_view(&run_mode, 1));
    fields::write(record, jr::job_number, 0);
    fields::write(record, jr::pages, 0);
    fields::write(record, jr::lines, 0);
    fields::write(record, jr::last_job_number, 0);
    fields::write(record, jr::job_time, 0);
    fields::write(record, jr::audit_code, 0);
    fields::write(record, jr::user_code, 0);
    fields::write(record, jr::job_kind, "000");
    fields::write(record, jr::form, "00");
    fields::write(record, jr::restart_mark, "001");
    fields::write(record, jr::trailer, "00000000");
    const std::int16_t result =
        call(common, job, RECMGR_OP_INSERT, job.record.data(), job.data_length,
             set_key({job.record.data(), jr::kKeyLength}), 0);
    if (result != RECMGR_STATUS_OK) {
      report(common, kJobFile, RECMGR_OP_INSERT, result);
      break;
    }
  }
  close_file(common, job);
}

bool ReportOutput::State::create(void* common, QueueFile& file,
                                 std::initializer_list<Segment> keys) {
  std::string description(16 + 16 * keys.size(), ' ');
  const fields::Record block(description.data(), description.size());
  std::int64_t key_count = 0;
  for (const Segment& segment : keys) {
    if ((segment.flags & RECMGR_KEY_SEGMENTED) == 0) ++key_count;
  }
  fields::write(block, fields::Binary16{0}, file.record_length.get());
  fields::write(block, fields::Binary16{2}, file.page_size.get());
  fields::write(block, fields::Binary16{4}, key_count);
  fields::write(block, fields::Binary16{10}, kFileFlags);
  std::size_t at = 16;
  for (const Segment& segment : keys) {
    fields::write(block, fields::Binary16{at}, segment.position);
    fields::write(block, fields::Binary16{at + 2}, segment.length);
    fields::write(block, fields::Binary16{at + 4}, segment.flags);
    at += 16;
  }
  Binary16Field length = binary16(static_cast<std::int64_t>(description.size()));
  const std::int16_t result =
      call(common, file, RECMGR_OP_CREATE, description.data(), length, file.path.data(), 0);
  if (result != RECMGR_STATUS_OK) {
    report(common, file.routine_name, RECMGR_OP_CREATE, result);
    return false;
  }
  return true;
}

bool ReportOutput::State::open_file(void* common, QueueFile& file, std::int16_t mode) {
  const std::int16_t result = call(common, file, RECMGR_OP_OPEN, file.record.data(),
                                   file.data_length, file.path.data(), mode);
  if (result != RECMGR_STATUS_OK) {
    report(common, file.routine_name, RECMGR_OP_OPEN, result);
    return false;
  }
  file.open = true;
  return true;
}

void ReportOutput::State::close_file(void* common, QueueFile& file) {
  if (!file.open) return;
  const std::int16_t result = call(common, file, RECMGR_OP_CLOSE, file.record.data(),
                                   file.data_length, file.path.data(), 0);
  if (result != RECMGR_STATUS_OK) report(common, file.routine_name, RECMGR_OP_CLOSE, result);
  file.open = false;
}

void ReportOutput::State::write_line(void* common, std::string_view control,
                                     std::string_view image) {
  const fields::Record area(common, ca::kLength);
  // The text part: the line image and spaces up to 300.
  std::array<char, kTextPartLength> text_part;
  text_part.fill(' ');
  std::memcpy(text_part.data(), image.data(), std::min(image.size(), kImageLength));
  char control_field[2] = {' ', ' '};
  std::memcpy(control_field, control.data(), std::min<std::size_t>(control.size(), 2));

  if (text_copy_open && fields::read(area, ca::text_copy_switch) != "N") {
    text_record.fill(' ');
    std::memcpy(text_record.data(), text_part.data(), text_part.size());
    text_file(RT_TEXT_WRITE, text_record.data(), text_record.size());
  }

  if (lines.open) {
    const fields::Record record = lines.view();
    std::int64_t line = fields::read(record, line_record::line).to_int64();
    std::int64_t page = fields::read(record, line_record::page).to_int64();
    if (equals(control_field, "99")) {
      line = 1;
      page += 1;
      total_pages = (total_pages + 1) % 100'000'000;
    } else {
      line += 1;
      if (equals(control_field, "00")) line -= 1;
    }
    fields::write(record, line_record::line, line);
    fields::write(record, line_record::page, page);
    if (fields::read(record, line_record::page).to_int64() != 0) {
      total_lines = (total_lines + 1) % 10'000'000;
      fields::write(record, line_record::control, std::string_view(control_field, 2));
      fields::write(record, line_record::text, {text_part.data(), text_part.size()});
      const std::int16_t result =
          call(common, lines, RECMGR_OP_INSERT, lines.record.data(), lines.data_length,
               set_key({lines.record.data(), line_record::kKeyLength}), 0);
      if (result != RECMGR_STATUS_OK) report(common, kLinesFile, RECMGR_OP_INSERT, result);
    }
  }

  fields::fill(area, ca::report_line_scratch, ' ');
}

void ReportOutput::State::close_down(void* common) {
  if (job.open && job_record_current) {
    const fields::Record record = job.view();
    fields::write(record, job_record::pages, total_pages % 10'000'000);
    fields::write(record, job_record::lines, total_lines);
    const std::int16_t result = call(common, job, RECMGR_OP_UPDATE, job.record.data(),
                                     job.data_length, set_key({job_key.data(), job_key.size()}), 0);
    if (result != RECMGR_STATUS_OK) report(common, kJobFile, RECMGR_OP_UPDATE, result);
  }
  job_record_current = false;
  close_file(common, job);
  close_file(common, lines);
  close_file(common, index);
  if (text_copy_open) text_file(RT_TEXT_CLOSE, text_record.data(), text_record.size());
  text_copy_open = false;
  total_pages = 0;
  total_lines = 0;
}

void ReportOutput::State::release() {
  for (QueueFile* file : {&job, &lines, &index}) {
    if (!file->open) continue;
    file->open = false;
    char argument[2] = {0, 0};
    Binary16Field code = binary16(RECMGR_OP_CLOSE);
    Binary16Field result;
    Binary16Field key_number = binary16(0);
    record_manager.with_arguments(argument, argument, code.data(), result.data(),
                                  file->position_block.data(), file->record.data(),
                                  file->data_length.data(), file->path.data(), key_number.data());
  }
  job_record_current = false;
  if (text_copy_open) text_file(RT_TEXT_CLOSE, text_record.data(), text_record.size());
  text_copy_open = false;
}

std::int16_t ReportOutput::State::call(void* common, QueueFile& file, std::int16_t operation,
                                       char* data, Binary16Field& data_length, char* key_buffer,
                                       std::int16_t key_number) {
  Binary16Field code = binary16(operation);
  Binary16Field number = binary16(key_number);
  record_manager(common, code.data(), record_manager_status.data(), file.position_block.data(),
                 data, data_length.data(), key_buffer, number.data());
  return record_manager_status.get();
}

void ReportOutput::State::report(void* common, std::string_view routine, std::int16_t operation,
                                 std::int16_t failure) {
  // The queue's failures are shown under the file's name; KEPLR31 stays loaded.
  std::memcpy(routine_name.data(), routine.data(), routine_name.size());
  Binary16Field code = binary16(operation);
  Binary16Field value = binary16(failure);
  keplr31(common, routine_name.data(), code.data(), value.data());
}

int ReportOutput::State::text_file(std::int16_t function, char* buffer, std::size_t length) {
  Binary16Field code = binary16(function);
  Binary16Field size = binary16(static_cast<std::int64_t>(length));
  Binary16Field result;
  text_file_handler(code.data(), text_handle.data(), buffer, size.data(), result.data());
  return result.get();
}

}  // namespace cambio::fx
