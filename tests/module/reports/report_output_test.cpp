// The report's output against the real record manager in a temporary root, with the host's
// routines scripted: the text copy in the operator's folder, the three print-queue files with
// their job, index and line records byte for byte, and what the output does when its set-up
// stops half way.
#include "module/reports/report_output.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "records/common_area.hpp"
#include "runtime/host_path.hpp"
#include "runtime/text_file.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/field_images.hpp"
#include "tests/support/host_double.hpp"
#include "tests/support/host_file_presence.hpp"
#include "tests/support/temp_root.hpp"

namespace {

using cambio::testing::binary16;
using cambio::testing::u16;

namespace ca = cambio::records::common_area;
namespace fs = std::filesystem;
using cambio::testing::Arguments;

// 22/12/2026 10:30:45.12
constexpr char kClock[] = "2026122210304512";
// The fixed clock rearranged as day, month, year, hour, minute, second and hundredths. It has to
// change together with kClock, as must the date and time in job_image.
constexpr char kSuffix[] = "_22_12_2026_10_30_45_12";
constexpr char kFolder[] = "C:\\QUEN\\TEXTOS\\00000123\\";
constexpr char kJobPath[] = "C:\\QUEUE\\HUSKA01.DAT";
// This path stands only in the table entry for HUSKA02. The lines files that the runs open are
// named after the job, such as C:\QUEUE\00000001.1, beside the job file.
constexpr char kLinesEntry[] = "C:\\QUEUE\\HUSKA02.DAT";
constexpr char kIndexPath[] = "C:\\QUEUE\\HUSKA03.DAT";

// resize cuts as well as fills: a text longer than the width loses its tail. The index images
// depend on that when a text-copy path is longer than 85 characters.
std::string padded(std::string text, std::size_t width, char fill = ' ') {
  text.resize(width, fill);
  return text;
}

std::string spaces(std::size_t width) { return std::string(width, ' '); }

// Unsigned packed decimal, half-byte by half-byte: "1030" in 3 bytes is 01 03 0F.
std::string packed_f(const std::string& digits, std::size_t bytes) {
  // A field of n bytes has 2n - 1 digit places and a closing half-byte F, so the digits are filled
  // up with zeros on the left: "1030" in 3 bytes needs 6 - 1 - 4 = 1 zero. The digits must not
  // outnumber the places, because the subtraction is unsigned and would wrap.
  std::vector<int> nibbles(bytes * 2 - 1 - digits.size(), 0);
  for (char d : digits) nibbles.push_back(d - '0');
  nibbles.push_back(0xF);
  std::string out;
  for (std::size_t i = 0; i < nibbles.size(); i += 2) {
    out += static_cast<char>((nibbles[i] << 4) | nibbles[i + 1]);
  }
  return out;
}

// The records of the queue as the host reads them, from their layouts.
std::string control_image(char run_mode, const std::string& last_number, const std::string& mark) {
  // A control record is a record of the job file with job number zero. Its 11-character key,
  // 00100000000 for run mode 1, therefore sorts before the jobs of that mode. The last number
  // given sits in the packed field where a job has its date, and the restart mark where a job has
  // its document code.
  std::string r = std::string("00") + run_mode + "00000000" + spaces(100);
  r += packed_f("0", 4) + packed_f("0", 5) + packed_f(last_number, 5) + packed_f("0", 3);
  r += packed_f("0", 5) + packed_f("0", 5);
  r += "000" + spaces(4) + spaces(42) + "00" + mark + spaces(8) + "00000000";
  return padded(r, 256);
}

// The defaults describe the job that the first run in mode 1 leaves when no line was written.
// Tests change just the members in which their job differs; number and lines_path have to be
// changed together.
struct Job {
  char run_mode = '1';
  std::string number = "00000001";
  std::string pages = "0";
  std::string lines = "0";
  std::string lines_path = "C:\\QUEUE\\00000001.1";
  std::string title = "VENTAS DEL DIA 15/03";
};

std::string job_image(const Job& job) {
  // Besides the members of Job, the values come from what SetUp puts in place: date and time from
  // the clock, 4567 and 123 from the audit and user codes, then the queue code, the title's day
  // 15, document 181 and the routine name. The first 208 characters are laid out here and the rest
  // up to 256 is blank.
  std::string r = std::string("00") + job.run_mode + job.number + padded(job.title, 100);
  r += packed_f(job.pages, 4) + packed_f(job.lines, 5) + packed_f("20261222", 5);
  r += packed_f("1030", 3) + packed_f("4567", 5) + packed_f("123", 5);
  r += "101" + std::string("Q001") + padded(job.lines_path, 42) + "15" + "181" + "ZUVOT02 " +
       "00000000";
  return padded(r, 256);
}

std::string line_image(const std::string& page, const std::string& line, const std::string& control,
                       const std::string& text) {
  // Page (6), line (2) and four zeros form the 12-character key of the lines file. With the
  // control (2), the text (300) and the closing zeros (4) that makes the record length of 318.
  return page + line + "0000" + control + padded(text, 300) + "0000";
}

// The 11 characters of the job's key and 85 of the text-copy path give the record length of 96. An
// empty path stands for a job without a text copy.
std::string index_image(const std::string& job_key, const std::string& text_copy) {
  return job_key + padded(text_copy, 85);
}

// Record i of a file, the last one, or "(no such record)" when the file holds too few.
std::string nth(const std::vector<std::string>& records, std::size_t i) {
  return i < records.size() ? records[i] : "(no such record)";
}
std::string last(const std::vector<std::string>& records) {
  return records.empty() ? "(no such record)" : records.back();
}

// A report line image: the text at the left and a mark in the last column.
std::string image(const std::string& text) {
  // The mark in column 181 makes the blanks before it count: output that trimmed trailing spaces
  // or stopped short of the full width would not match. line_image then fills the 181 characters
  // up to 300.
  std::string out = padded(text, 181);
  out[180] = '|';
  return out;
}

// The text-copy line of that image, as the file shows it.
std::string text_line(const std::string& text) { return image(text) + "\n"; }

// One key segment. Positions count from 1, so {1, 11} covers the first 11 bytes of the record.
struct Segment {
  int position, length, flags;
};

// A handle of the test's own on a record file, straight to the record manager.
class DirectHandle {
 public:
  // The path travels in the key buffer, blank-filled to 44 characters. The constructor does not
  // fail the test itself; it keeps the status for is_open.
  explicit DirectHandle(const std::string& host_path) : path_(padded(host_path, 44)) {
    status_ = call(RECMGR_OP_OPEN, nullptr, 0, path_.data(), RECMGR_MODE_NORMAL);
  }
  ~DirectHandle() { call(RECMGR_OP_CLOSE, nullptr, 0, nullptr, 0); }
  // The position block belongs to one open file, and a copy would have its destructor close the
  // same file a second time.
  DirectHandle(const DirectHandle&) = delete;
  DirectHandle& operator=(const DirectHandle&) = delete;

  bool is_open() const { return status_ == RECMGR_STATUS_OK; }

  // Every record in the order of key 0.
  std::vector<std::string> records() {
    // Get First starts the walk and Get Next continues it from the place kept in block_. Whatever
    // status other than 0 comes back ends the walk, the end of the file included.
    std::vector<std::string> out;
    std::string buffer(1024, '\0');
    char key[64] = {};
    int operation = RECMGR_OP_GET_FIRST;
    for (;;) {
      // The length goes in as the room in the buffer and comes back as the size of the record. It
      // has to be set again for each call, or the next read would be offered only the last
      // record's size, such as 96 after an index record.
      std::int16_t length = static_cast<std::int16_t>(buffer.size());
      if (call(operation, buffer.data(), length, key, 0, &length) != 0) break;
      out.push_back(buffer.substr(0, static_cast<std::size_t>(length)));
      operation = RECMGR_OP_GET_NEXT;
    }
    return out;
  }

  void insert(std::string record) {
    char key[64] = {};
    ASSERT_EQ(
        call(RECMGR_OP_INSERT, record.data(), static_cast<std::int16_t>(record.size()), key, 0), 0);
  }

  // The file part and the key segments as Stat shows them.
  std::string stat() {
    std::string image(1024, '\0');
    char key[64] = {};
    call(RECMGR_OP_STAT, image.data(), static_cast<std::int16_t>(image.size()), key, 0);
    int keys = static_cast<unsigned char>(image[4]);
    std::size_t segments = 0;
    // A key may span several segments, so the count of keys in byte 4 does not tell how many
    // segments follow. Each segment takes 16 bytes after the 16 of the file part, and one without
    // the segmented flag ends its key. The job file has 2 keys in 4 segments: the first ends at
    // once (flags 2), the second runs through 19, 19 and 3.
    while (keys > 0 && segments < 64) {
      if ((static_cast<unsigned char>(image[16 + 16 * segments + 4]) & RECMGR_KEY_SEGMENTED) == 0) {
        --keys;
      }
      ++segments;
    }
    image.resize(16 + 16 * segments);
    image.replace(6, 4, 4, '\0');  // the record count is no part of the layout
    return image;
  }

  static std::string stat_image(int record_length, int page_size, int keys,
                                const std::vector<Segment>& segments) {
    // Builds the layout in the form that Create takes and stat() returns: a file part of 16 bytes,
    // then 16 for each segment. The job file with its four segments comes to 16 + 4 * 16 = 80
    // bytes, a file with one segment to 32; these are the lengths expected of the Create calls.
    std::string out = u16(static_cast<std::uint16_t>(record_length)) +
                      u16(static_cast<std::uint16_t>(page_size)) +
                      u16(static_cast<std::uint16_t>(keys)) + std::string(4, '\0') + u16(32) +
                      std::string(4, '\0');
    for (const Segment& s : segments) {
      out += u16(static_cast<std::uint16_t>(s.position)) +
             u16(static_cast<std::uint16_t>(s.length)) + u16(static_cast<std::uint16_t>(s.flags)) +
             std::string(10, '\0');
    }
    return out;
  }

  // Makes a job file of the test's own, with the layout the host gives it.
  static void create_job_file() {
    std::string layout =
        stat_image(256, 1024, 2, {{1, 11, 2}, {1, 3, 19}, {143, 8, 19}, {4, 8, 3}});
    std::string path = padded(kJobPath, 44);
    // Create gets a position block of its own, because constructing a DirectHandle already opens
    // the path and the file does not exist yet.
    std::array<char, RECMGR_POSITION_BLOCK_SIZE> block{};
    // The status starts at -1, so a call that left it untouched would fail the check below.
    std::int16_t op = RECMGR_OP_CREATE, status = -1, key = 0, arg = 0;
    std::int16_t length = static_cast<std::int16_t>(layout.size());
    RECMGR(&op, &status, block.data(), layout.data(), &length, path.data(), &key, &arg, &arg);
    ASSERT_EQ(status, 0);
  }

 private:
  // Every operation of the handle passes through here with the same block_. The result is RECMGR's
  // return value, not the status variable. A null data or key pointer is replaced by a one-byte
  // buffer, and the length that comes back is visible to the caller only when length_out is given.
  int call(int operation, char* data, std::int16_t length, char* key, std::int16_t key_number,
           std::int16_t* length_out = nullptr) {
    std::int16_t op = static_cast<std::int16_t>(operation), status = -1;
    std::int16_t arg = 0;
    char none[1] = {0};
    std::int16_t* used = length_out != nullptr ? length_out : &length;
    *used = length;
    return RECMGR(&op, &status, block_.data(), data ? data : none, used, key ? key : none,
                  &key_number, &arg, &arg);
  }

  // Carried from call to call; this is how Get Next knows which record Get First found.
  std::array<char, RECMGR_POSITION_BLOCK_SIZE> block_{};
  std::string path_;
  int status_ = -1;
};

// A record-manager answer forced on a call: the operation, the start of its key buffer (the path
// for Open, Close and Create), after `skip` matching calls, `times` times (-1: always).
struct Failure {
  int operation;
  // Compared as a prefix of the key buffer, so a path matches without the blanks that follow it.
  std::string key;
  int status;
  int times = -1;
  int skip = 0;
};

// The output under test runs against scripted host routines, while RECMGR, RT_CREATE_DIR and
// RT_TEXT_FILE go on to the real ones and work in the temporary root. The double records the
// calls, so a test can check both the files left behind and the calls that made them. Table-driven
// tests call TearDown and SetUp by hand between rows. These do not clear failures_ and do not
// delete files, so such tests do both themselves.
class ReportOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt_set_clock(kClock);
    // The braces give the width of each argument, which is also what a recorded event holds of it:
    // the one argument of RT_CREATE_DIR, given as 200, is later compared with a path padded to
    // 200.
    host_.fake("RT_TOUPPER", {8, 2}, [](const Arguments& a) { return RT_TOUPPER(a[0], a[1]); });
    host_.fake("Keplr995", {0, 8, 44, 44});
    host_.fake("KEPLR01", {0, 8, 44, 2, 2, 2});
    host_.fake("KEPLR31", {0, 8, 2, 2});
    host_.fake("EXIST", {44, 2}, [](const Arguments& a) {
      a.set(1, cambio::testing::exist_answer(a.bytes(0)));
      return 0;
    });
    host_.fake("KEPLA02", {0, 5, 174, 7, 4, 3}, [this](const Arguments& a) {
      // The first 8 bytes of the entry area name the routine looked up. A hit fills the area and
      // answers 0000000; a miss answers 0000004 and leaves the area as it was. Erasing a name from
      // entries_ is how a test makes a lookup fail.
      const auto found = entries_.find(std::string(a.bytes(2).substr(0, 8)));
      if (found == entries_.end()) {
        a.set(3, "0000004");
      } else {
        a.set(2, found->second);
        a.set(3, "0000000");
      }
      return 0;
    });
    // The record manager itself, watched on the way (operation, status, data length, key
    // buffer) and made to fail where a test says so.
    host_.fake("RECMGR", {2, 2, 0, 0, 2, 44, 2, 0, 0}, [this](const Arguments& a) {
      const int operation = binary16(a.bytes(0));
      // The first rule that matches decides. A rule whose times have run down to 0 is passed over,
      // and one that starts at -1 never runs out, since only positive counts are lowered.
      for (Failure& failure : failures_) {
        if (failure.operation != operation || failure.times == 0 ||
            a.bytes(5).substr(0, failure.key.size()) != failure.key) {
          continue;
        }
        // A skipped call leaves the loop and reaches the real record manager, with no later rule
        // tried on it.
        if (failure.skip > 0) {
          --failure.skip;
          break;
        }
        if (failure.times > 0) --failure.times;
        // The answer is given both in the status argument and as the return value, and the real
        // record manager is not called. A forced status of 0 therefore reports success while the
        // file stays unchanged.
        a.set(1, u16(static_cast<std::uint16_t>(failure.status)));
        return failure.status;
      }
      return RECMGR(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    });
    host_.fake("RT_CREATE_DIR", {200}, [](const Arguments& a) { return RT_CREATE_DIR(a[0]); });
    host_.fake("RT_TEXT_FILE", {2, 16, 200, 2, 2},
               [](const Arguments& a) { return RT_TEXT_FILE(a[0], a[1], a[2], a[3], a[4]); });

    // Record length and page size agree with the layouts expected of the created files: 256 and
    // 1024, 318 and 4096, 96 and 1024.
    locate("HUSKA01 ", kJobPath, "0256", "1024");
    locate("HUSKA02 ", kLinesEntry, "0318", "4096");
    locate("HUSKA03 ", kIndexPath, "0096", "1024");
    set(ca::run_mode, "1");
    set(ca::user_code, "00000123");
    set(ca::audit_code, "00004567");
    set(ca::audit_text, "VENTAS DEL DIA 15/03");
    set(ca::queue_code, "Q001");
    set(ca::text_drive, "C");
    set(ca::text_copy_switch, "S");
    set(ca::current_routine, "ZUVOT02");
    set(ca::document_code, "0181");
    set(ca::wide_page_length, "0066");
    set(ca::wide_page_lines, "0060");
    set(ca::narrow_page_length, "0044");
    set(ca::narrow_page_lines, "0040");
    set(ca::page_length, "9999");
    set(ca::page_lines, "9999");
  }
  void TearDown() override {
    // Releasing gives back the files of a run that a test left open. Table-driven tests delete the
    // folders right after this, so nothing of the previous row may still be open.
    output_.release();
    rt_clear_clock();
  }

  template <class Field>
  void set(Field field, std::string_view text) {
    cambio::fields::write(common_.record(), cambio::fields::as_text(field), text);
  }
  template <class Field>
  std::string get(Field field) {
    return std::string(cambio::fields::read(common_.record(), cambio::fields::as_text(field)));
  }

  void locate(const std::string& routine, const std::string& location, const std::string& length,
              const std::string& page) {
    // The entry has the 174 bytes that the scripted KEPLA02 declares for it: 8 of name, 44 of
    // location, 44 and 70 blank, 4 of record length and 4 of page size. Calling it again for the
    // same routine replaces the entry, which also restores one that a test erased.
    entries_[routine] = routine + padded(location, 44) + spaces(44) + spaces(70) + length + page;
  }

  // One run of the report: set-up, the lines, close-down.
  void run(const std::vector<std::pair<std::string, std::string>>& lines = {}) {
    // The order is the one the output expects: set-up opens the files, the lines follow, and
    // close-down writes the counts to the job before closing.
    output_.set_up(common_.data());
    for (const auto& [control, text] : lines)
      output_.write_line(common_.data(), control, image(text));
    output_.close_down(common_.data());
  }

  std::vector<std::string> records(const std::string& host_path) {
    DirectHandle file(host_path);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. The handle is closed on return, so a test may start another run straight
    // away.
    EXPECT_TRUE(file.is_open()) << host_path;
    return file.records();
  }

  // The record-manager calls since the events were cleared: operation and key buffer up to its
  // first space ("3 00100000001", "1 C:\QUEUE\HUSKA01.DAT").
  std::vector<std::string> queue_calls() const {
    std::vector<std::string> out;
    for (const auto& call : host_.calls("RECMGR")) {
      const std::string& key = call.arguments[5];
      // Operations appear as numbers, as in the expectations below: 0 opens, 1 closes, 2 inserts,
      // 3 updates, 5 reads by key, 14 creates, 27 releases the control record.
      out.push_back(std::to_string(binary16(call.arguments[0])) + " " +
                    key.substr(0, key.find(' ')));
    }
    return out;
  }

  // The operator's reports: routine name, operation and status.
  std::vector<std::string> reports() const {
    std::vector<std::string> out;
    for (const auto& call : host_.calls("KEPLR31")) {
      // The routine name is recorded with its 8 characters, hence the blank before the slash in
      // "HUSKA01 /0/2".
      out.push_back(call.arguments[1] + "/" + std::to_string(binary16(call.arguments[2])) + "/" +
                    std::to_string(binary16(call.arguments[3])));
    }
    return out;
  }

  std::string file_below_root(const std::string& host_path) const {
    return cambio::rt::map_host_path(host_path).path;
  }

  cambio::testing::TempRoot root_;
  cambio::testing::CommonAreaBuffer common_;
  cambio::testing::HostDouble host_;
  std::map<std::string, std::string> entries_;
  std::vector<Failure> failures_;
  // Declared last and so destroyed first, while the scripted host, the common area and the
  // temporary root still exist.
  cambio::fx::ReportOutput output_;
};

TEST_F(ReportOutputTest, RunWithoutLinesLeavesAnEmptyJobAndAnEmptyTextCopy) {
  // Text files are counted against what was open at the start, so the check does not depend on
  // other tests.
  const std::size_t text_files_before = cambio::rt::open_text_file_count();
  run();

  // Records come back in key order: the control record of mode 1 (00100000000), its job
  // (00100000001), then the control record of mode 2 (00200000000). Both control records are made
  // with the file, although only mode 1 has run.
  EXPECT_EQ(records(kJobPath),
            (std::vector<std::string>{control_image('1', "1", "001"), job_image(Job{}),
                                      control_image('2', "0", "001")}));
  const std::string text_copy = std::string(kFolder) + "VENTAS_DEL_DIA_15_03" + kSuffix;
  EXPECT_EQ(records(kIndexPath), std::vector<std::string>{index_image("00100000001", text_copy)});
  EXPECT_TRUE(records("C:\\QUEUE\\00000001.1").empty()) << "the job's lines file is there, empty";
  ASSERT_TRUE(fs::exists(file_below_root(text_copy)));
  EXPECT_EQ(fs::file_size(file_below_root(text_copy)), 0u);
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(cambio::rt::open_text_file_count(), text_files_before);
}

TEST_F(ReportOutputTest, MissingQueueFilesAreCreatedWithTheirKeyLayoutsOnce) {
  run();
  std::vector<std::pair<std::string, int>> creates;
  for (const auto& call : host_.calls("RECMGR")) {
    if (binary16(call.arguments[0]) != RECMGR_OP_CREATE) continue;
    const std::string& path = call.arguments[5];
    // Argument 4 is the length of the layout passed to Create, so 80 and 32 tell the job file's
    // four segments from the single segment of the other two.
    creates.emplace_back(path.substr(0, path.find(' ')), binary16(call.arguments[4]));
  }
  std::vector<std::pair<std::string, int>> opens;
  for (const auto& call : host_.calls("RECMGR")) {
    if (binary16(call.arguments[0]) != RECMGR_OP_OPEN) continue;
    const std::string& path = call.arguments[5];
    // For an Open the key-number argument carries the mode, which is why the mode is read from
    // argument 6.
    opens.emplace_back(path.substr(0, path.find(' ')), binary16(call.arguments[6]));
  }
  // The job file is opened to fill it and again for the run; a lines file can be made again,
  // so it is written without a sync.
  EXPECT_EQ(opens, (std::vector<std::pair<std::string, int>>{
                       {kJobPath, RECMGR_MODE_NORMAL},
                       {kJobPath, RECMGR_MODE_NORMAL},
                       {kIndexPath, RECMGR_MODE_NORMAL},
                       {"C:\\QUEUE\\00000001.1", RECMGR_MODE_ACCELERATED}}));
  EXPECT_EQ(creates, (std::vector<std::pair<std::string, int>>{
                         {kJobPath, 80}, {kIndexPath, 32}, {"C:\\QUEUE\\00000001.1", 32}}));
  {
    // The block closes these three handles before the second run opens the queue files again.
    DirectHandle job(kJobPath), index(kIndexPath), lines("C:\\QUEUE\\00000001.1");
    EXPECT_EQ(job.stat(), DirectHandle::stat_image(
                              256, 1024, 2, {{1, 11, 2}, {1, 3, 19}, {143, 8, 19}, {4, 8, 3}}));
    EXPECT_EQ(index.stat(), DirectHandle::stat_image(96, 1024, 1, {{1, 11, 3}}));
    EXPECT_EQ(lines.stat(), DirectHandle::stat_image(318, 4096, 1, {{1, 12, 3}}));
  }

  host_.clear_events();
  run();
  std::vector<std::string> created;
  for (const std::string& call : queue_calls()) {
    // Keeps the Create calls: rfind with position 0 tests only the start of the text.
    if (call.rfind("14 ", 0) == 0) created.push_back(call);
  }
  EXPECT_EQ(created, std::vector<std::string>{"14 C:\\QUEUE\\00000002.1"})
      << "a second run makes only its own lines file";
}

TEST_F(ReportOutputTest, LinesAreNumberedByPageAndCountedInTheJob) {
  struct PrintLine {
    std::string control, text, page, line;  // page "": not in the queue
  };
  const std::vector<PrintLine> table = {
      {"01", "BEFORE THE FIRST PAGE", "", ""}, {"99", "HEADING 1", "000001", "01"},
      {"01", "LINE A", "000001", "02"},        {"02", "LINE B", "000001", "03"},
      {"00", "LINE C", "000001", "03"},        {"03", "LINE D", "000001", "04"},
      {"99", "HEADING 2", "000002", "01"},     {"01", "LINE E", "000002", "02"},
  };
  std::vector<std::pair<std::string, std::string>> lines;
  std::vector<std::string> expected_records;
  std::string expected_text;
  for (const PrintLine& row : table) {
    lines.emplace_back(row.control, row.text);
    // A row without a page adds nothing to the expected queue records, but its text is still added
    // to the expected text copy.
    if (!row.page.empty()) {
      expected_records.push_back(line_image(row.page, row.line, row.control, image(row.text)));
    }
    expected_text += text_line(row.text);
  }
  set(ca::report_line_scratch, std::string(28, 'X'));
  run(lines);

  EXPECT_EQ(records("C:\\QUEUE\\00000001.1"), expected_records);
  Job job;
  job.pages = "2";
  job.lines = "7";
  EXPECT_EQ(nth(records(kJobPath), 1), job_image(job));
  EXPECT_EQ(root_.read("C/QUEN/TEXTOS/00000123/VENTAS_DEL_DIA_15_03" + std::string(kSuffix)),
            expected_text)
      << "every print line is a text line, the one before the first page too";
  // The field was filled with X before the run, so blanks here prove that the output cleared it.
  EXPECT_EQ(get(ca::report_line_scratch), spaces(28));
  EXPECT_TRUE(reports().empty());

  host_.clear_events();
  run({{"99", "NEXT RUN"}});
  job.number = "00000002";
  job.pages = "1";
  job.lines = "1";
  job.lines_path = "C:\\QUEUE\\00000002.1";
  EXPECT_EQ(nth(records(kJobPath), 2), job_image(job)) << "the counts start again with each run";
}

TEST_F(ReportOutputTest, TextCopyNameStaysInTheOperatorFolder) {
  struct Case {
    std::string audit_text;
    std::string name;  // below the operator's folder
  };
  const std::vector<Case> table = {
      {"VENTAS DEL DIA 15/03", std::string("VENTAS_DEL_DIA_15_03") + kSuffix},
      {"../../ETC/PASSWD", std::string("______ETC_PASSWD") + kSuffix},
      {"A\\B:C.D", std::string("A_B_C_D") + kSuffix},
      {"..\\..\\X", std::string("______X") + kSuffix},
      {"VENTAS  DEL DIA", "VENTAS"},  // two spaces stay and end the name
      {"", kSuffix},
      {std::string(50, 'X') + "..\\../", std::string(50, 'X') + "______" + kSuffix},
      {std::string(61, 'A') + "BBB", std::string(61, 'A') + kSuffix},
      // The suffix ends in spaces: it ends the name even where more of the title follows.
      {"VENTAS    " + std::string(20, 'Y') + "ZZZZ", std::string("VENTAS") + kSuffix},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.audit_text);
    // With the folder gone, the set-up has to make it again, and the search below finds only what
    // this row wrote.
    fs::remove_all(root_.path() / "C" / "QUEN");
    host_.clear_events();
    set(ca::audit_text, c.audit_text);
    run({{"99", "TITLE"}});

    const auto created = host_.calls("RT_CREATE_DIR");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].arguments[0], padded("C:\\QUEN\\TEXTOS\\00000123", 200));
    const auto text_calls = host_.calls("RT_TEXT_FILE");
    // Fatal, since the first call is indexed right after it. Three calls mean that the line was
    // written once and the file closed once.
    ASSERT_EQ(text_calls.size(), 3u) << "open, one write, close";
    const std::string path = std::string(kFolder) + c.name;
    EXPECT_EQ(text_calls[0].arguments[2], padded(path, 200));

    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root_.path() / "C" / "QUEN")) {
      if (entry.is_regular_file()) {
        files.push_back(fs::relative(entry.path(), root_.path()).string());
      }
    }
    EXPECT_EQ(files, std::vector<std::string>{"C/QUEN/TEXTOS/00000123/" + c.name})
        << "the one file written, in the operator's folder";
    EXPECT_EQ(root_.read(files.empty() ? "" : files[0]), text_line("TITLE"));
    // The index field holds 85 characters and the folder takes 24, so with a title of 61 letters
    // the field ends exactly there and the suffix is cut off. The 11 characters skipped are the
    // job's key; the "(no such record)" text is longer than that, so an empty index fails the
    // comparison instead of throwing.
    EXPECT_EQ(last(records(kIndexPath)).substr(11), padded(path, 85));
  }
}

TEST_F(ReportOutputTest, WithoutTextCopyTheQueueJobIsMadeAsUsual) {
  struct Case {
    std::string name, text_copy_switch, audit_text;
    std::size_t text_calls;
  };
  // Switched off, neither the folder nor the file is asked for. With the unusable name the folder
  // is made and one open is tried, after which no write or close may follow.
  const std::vector<Case> table = {
      {"switched off", "N", "VENTAS", 0},
      // A name the run-time refuses: the text copy is missing, nothing is written to it.
      {"unusable name", "S", "VENTAS\tDIA", 1},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // Removing the queue files as well makes each row start again at job 1.
    fs::remove_all(root_.path() / "C");
    host_.clear_events();
    set(ca::text_copy_switch, c.text_copy_switch);
    set(ca::audit_text, c.audit_text);
    const std::size_t text_files_before = cambio::rt::open_text_file_count();
    output_.set_up(common_.data());
    EXPECT_EQ(cambio::rt::open_text_file_count(), text_files_before);
    output_.write_line(common_.data(), "99", image("TITLE"));
    output_.close_down(common_.data());

    EXPECT_EQ(host_.call_count("RT_CREATE_DIR"), c.text_calls);
    EXPECT_EQ(host_.call_count("RT_TEXT_FILE"), c.text_calls) << "only the open, if any";
    std::size_t text_files = 0;
    if (fs::exists(root_.path() / "C" / "QUEN")) {
      for (const auto& entry : fs::recursive_directory_iterator(root_.path() / "C" / "QUEN")) {
        if (entry.is_regular_file()) ++text_files;
      }
    }
    EXPECT_EQ(text_files, 0u);
    const auto index = records(kIndexPath);
    ASSERT_FALSE(index.empty());
    // The key is taken from the record itself, so what this compares is the path field, which has
    // to be blank.
    EXPECT_EQ(index.back(), index_image(index.back().substr(0, 11), ""));
    // Characters 4 to 11 of the key are the job number that names the lines file: 00100000001
    // leads to 00000001.1. The title line has to be in it although there is no text copy.
    EXPECT_EQ(records("C:\\QUEUE\\" + index.back().substr(3, 8) + ".1").size(), 1u);
  }
}

TEST_F(ReportOutputTest, JobNumbersCountPerRunMode) {
  // The run in mode 2 stands between two runs in mode 1, to show that it neither takes a number
  // from mode 1 nor starts that count again.
  for (const std::string run_mode : {"1", "1", "2", "1"}) {
    set(ca::run_mode, run_mode);
    run();
  }
  std::vector<std::string> keys;
  for (const std::string& record : records(kIndexPath)) keys.push_back(record.substr(0, 11));
  EXPECT_EQ(keys,
            (std::vector<std::string>{"00100000001", "00100000002", "00100000003", "00200000001"}));

  const auto jobs = records(kJobPath);
  // Two control records and four jobs. Key order puts mode 1 first, with its control record at 0
  // and jobs at 1 to 3, so mode 2 has its control record at 4 and its job at 5.
  ASSERT_EQ(jobs.size(), 6u);
  EXPECT_EQ(jobs[0], control_image('1', "3", "001"));
  EXPECT_EQ(jobs[4], control_image('2', "1", "001"));
  Job training;
  training.run_mode = '2';
  training.lines_path = "C:\\QUEUE\\00000001.2";
  EXPECT_EQ(jobs[5], job_image(training)) << "training work has its own lines files";
}

TEST_F(ReportOutputTest, DuplicateNumbersAndTheRestartTakeTheNextFreeNumber) {
  struct Case {
    std::string name, last_number, mark;
    std::vector<std::string> existing;  // job numbers already in the file
    std::vector<std::string> taken;     // by the runs that follow, one run each
  };
  // With mark 001 the next number is the last one plus 1, and numbers already in the file are
  // passed over: last 2 with job 3 present gives 4. With mark 000 the count begins again at 1
  // whatever the last number was, so last 7 with jobs 1 and 2 present gives 3. The last row runs
  // twice: its second run takes 2, not 1 again.
  const std::vector<Case> table = {
      {"a job left by another station", "2", "001", {"00000003"}, {"00000004"}},
      {"several in a row", "2", "001", {"00000003", "00000004", "00000005"}, {"00000006"}},
      {"restart while jobs 1 and 2 exist", "7", "000", {"00000001", "00000002"}, {"00000003"}},
      {"restart is taken once", "5", "000", {}, {"00000001", "00000002"}},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    fs::remove_all(root_.path() / "C");
    // The file has to exist with its control records before the run, so that the set-up takes its
    // number from these and not from a file it has just made.
    DirectHandle::create_job_file();
    {
      DirectHandle job(kJobPath);
      job.insert(control_image('1', c.last_number, c.mark));
      job.insert(control_image('2', "0", "001"));
      for (const std::string& number : c.existing) {
        Job existing;
        existing.number = number;
        existing.title = "LEFT HERE";
        job.insert(job_image(existing));
      }
    }
    for (const std::string& number : c.taken) {
      host_.clear_events();
      run();
      EXPECT_TRUE(reports().empty());
      EXPECT_EQ(last(records(kIndexPath)).substr(0, 11), "001" + number);
    }
    const auto jobs = records(kJobPath);
    // The last number is cut to its final digit, which is enough because the numbers in this table
    // stay below 10; packed_f puts the zeros back.
    EXPECT_EQ(nth(jobs, 0), control_image('1', c.taken.back().substr(7), "001"))
        << "the control record keeps the last number given, the restart mark is back at 001";
    Job made;
    made.number = c.taken.back();
    made.lines_path = "C:\\QUEUE\\" + c.taken.back() + ".1";
    // The control record of mode 2 sorts last, so the newest job of mode 1 is the one before it.
    // Should the file hold fewer than two records, the unsigned index wraps to a huge value and
    // nth answers with its text.
    EXPECT_EQ(nth(jobs, jobs.size() - 2), job_image(made));
  }
}

TEST_F(ReportOutputTest, RestartMarkThatCannotBeWrittenBackDoesNotLoop) {
  // An Update that leaves the control record as it was keeps "000" there: the second round
  // would take 1 again, which the first round found taken.
  DirectHandle::create_job_file();
  {
    DirectHandle job(kJobPath);
    job.insert(control_image('1', "0", "000"));
    job.insert(control_image('2', "0", "001"));
    job.insert(job_image(Job{}));
  }
  // Status 0 answers the Update as done without passing it on, so the mark in the file stays at
  // 000.
  failures_.push_back({RECMGR_OP_UPDATE, "00100000000", 0});
  run({{"99", "TITLE"}});
  // Insert is refused with 5 because job 1 is already there. The set-up reports that and stops,
  // instead of restarting the count without end.
  EXPECT_EQ(reports(), std::vector<std::string>{"HUSKA01 /2/5"});
  EXPECT_EQ(records(kJobPath).size(), 3u) << "no job was made";
}

// Runs at once: another run's number taken between this run's read of the control record and
// its Update (80) sends this run back to read the control record again, never to stop.
TEST_F(ReportOutputTest, AControlRecordChangedSinceItWasReadIsReadAgain) {
  // Two refusals, then the rule is spent and the third Update reaches the file. The key is that of
  // the control record, so the Update of the job's counts at close-down is not affected.
  failures_.push_back({RECMGR_OP_UPDATE, "00100000000", RECMGR_STATUS_RECORD_CHANGED, 2});
  run();
  EXPECT_TRUE(reports().empty());
  const auto calls = queue_calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "5 00100000000"), 3)
      << "the control record read once for each try";
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "3 00100000000"), 3)
      << "two refused Updates, then the one that went through";
  EXPECT_EQ(last(records(kIndexPath)).substr(0, 11), "00100000001");
}

TEST_F(ReportOutputTest, LinesFileIsNamedAfterTheJobBesideTheJobFile) {
  struct Case {
    std::string job_path, run_mode;
    std::string lines_path;  // "": the set-up stops, no job is made
  };
  // Three characters of drive, 25 letters and a backslash make 29, so the file name starts at
  // position 30; one letter more moves it to 31. The table has both sides of that limit.
  const std::string folder_29 = "C:\\" + std::string(25, 'A') + "\\";
  const std::string folder_30 = "C:\\" + std::string(26, 'A') + "\\";
  const std::vector<Case> table = {
      {kJobPath, "1", "C:\\QUEUE\\00000001.1"},
      {kJobPath, "2", "C:\\QUEUE\\00000001.2"},
      {"D:\\A\\B\\C\\HUSKA01.DAT", "1", "D:\\A\\B\\C\\00000001.1"},
      {folder_29 + "HUSKA01.DAT", "1", folder_29 + "00000001.1"},  // the name at position 30
      {folder_30 + "HUSKA01.DAT", "1", ""},                        // at 31: not looked for
      {"C:\\QUEUE\\JOBS.DAT", "1", ""},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.job_path + " " + c.run_mode);
    TearDown();
    SetUp();
    fs::remove_all(root_.path() / "C");
    fs::remove_all(root_.path() / "D");
    locate("HUSKA01 ", c.job_path, "0256", "1024");
    set(ca::run_mode, c.run_mode);
    run({{"99", "TITLE"}});
    // Holds for the rows that stop too: a job path in which the name is not found ends the set-up
    // without a report to the operator.
    EXPECT_TRUE(reports().empty());

    const auto jobs = records(c.job_path);
    if (c.lines_path.empty()) {
      EXPECT_EQ(jobs.size(), 2u) << "only the control records";
      EXPECT_EQ(records(kIndexPath).size(), 0u);
      continue;
    }
    ASSERT_EQ(jobs.size(), 3u);
    // Key order decides the place. A job of mode 1 lies between the two control records, a job of
    // mode 2 after both.
    const std::string& job = c.run_mode == "1" ? jobs[1] : jobs[2];
    // The path starts after 11 characters of key, 100 of title, 27 of packed fields, 3 of "101"
    // and 4 of queue code, which add up to 145.
    EXPECT_EQ(job.substr(145, 42), padded(c.lines_path, 42));
    EXPECT_EQ(records(c.lines_path).size(), 1u);
  }
}

TEST_F(ReportOutputTest, SetUpThatStopsLeavesTheTextCopyAndTouchesNoFileThatIsNotOpen) {
  struct Case {
    std::string name;
    std::vector<Failure> failures;
    std::string missing_entry;            // a routine without an entry in the table
    std::vector<std::string> reports;     // of the set-up
    std::vector<std::string> close_down;  // what the close-down asks the record manager
    bool job_made;                        // job 2 exists, with 0 pages and 0 lines
  };
  const std::string update = "3 00100000002";
  const std::string close_job = std::string("1 ") + kJobPath;
  const std::string close_index = std::string("1 ") + kIndexPath;
  const std::string close_lines = "1 C:\\QUEUE\\00000002.1";
  // Each row breaks one step of the set-up for job 2, in the order of the steps, and close_down
  // lists just the files open by then. The counts are updated only if the job record was read
  // back. The job and index records share a key, so the index row skips one Insert to let the job
  // through. A lines file that was not created is still opened, which adds the report with status
  // 12. An Update refused with 80 every time is reported in the end, unlike two refusals.
  const std::vector<Case> table = {
      {"no entry for the lines file", {}, "HUSKA02 ", {}, {}, false},
      {"no entry for the job file", {}, "HUSKA01 ", {}, {}, false},
      {"no entry for the index file", {}, "HUSKA03 ", {}, {}, false},
      {"job file does not open", {{0, kJobPath, 2}}, "", {"HUSKA01 /0/2"}, {}, false},
      {"control record unreadable",
       {{5, "00100000000", 2}},
       "",
       {"HUSKA01 /5/2"},
       {close_job},
       false},
      {"control record not written back",
       {{3, "00100000000", 80}},
       "",
       {"HUSKA01 /3/80"},
       {close_job},
       false},
      {"control record not released",
       {{27, "00100000000", 2}},
       "",
       {"HUSKA01 /27/2"},
       {close_job},
       false},
      {"job record refused", {{2, "00100000002", 2}}, "", {"HUSKA01 /2/2"}, {close_job}, false},
      {"index file does not open",
       {{0, kIndexPath, 2}},
       "",
       {"HUSKA03 /0/2"},
       {update, close_job},
       true},
      {"index record refused",
       {{2, "00100000002", 2, -1, 1}},
       "",
       {"HUSKA03 /2/2"},
       {update, close_job, close_index},
       true},
      {"job record not read back",
       {{5, "00100000002", 2}},
       "",
       {"HUSKA01 /5/2"},
       {close_job, close_index},
       true},
      {"lines file not created",
       {{14, "C:\\QUEUE\\00000002.1", 2}},
       "",
       {"HUSKA02 /14/2", "HUSKA02 /0/12"},
       {update, close_job, close_index},
       true},
      {"lines file does not open",
       {{0, "C:\\QUEUE\\00000002.1", 2}},
       "",
       {"HUSKA02 /0/2"},
       {update, close_job, close_index},
       true},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    fs::remove_all(root_.path() / "C");
    run({{"99", "FIRST RUN"}});  // the queue files exist, job 1 is done
    ASSERT_TRUE(reports().empty());

    host_.clear_events();
    // Set only after the first run, which needs a working queue. A missing entry is put back by
    // SetUp in the next row.
    failures_ = c.failures;
    if (!c.missing_entry.empty()) entries_.erase(c.missing_entry);
    output_.set_up(common_.data());
    EXPECT_EQ(reports(), c.reports);
    for (const auto& event : host_.events()) {
      EXPECT_FALSE(event.cancel && event.name == "KEPLR31") << "KEPLR31 stays loaded";
    }
    host_.clear_events();
    output_.write_line(common_.data(), "99", image("HEADING"));
    output_.write_line(common_.data(), "01", image("LINE"));
    EXPECT_TRUE(queue_calls().empty()) << "no line goes to a lines file that is not open";
    output_.close_down(common_.data());
    EXPECT_EQ(queue_calls(), c.close_down);
    EXPECT_TRUE(reports().empty());

    // The first run of the row wrote to the same path, as clock and title are unchanged. Finding
    // just these two lines shows that the set-up started the text copy afresh and that the lines
    // reached it without a queue.
    EXPECT_EQ(root_.read("C/QUEN/TEXTOS/00000123/VENTAS_DEL_DIA_15_03" + std::string(kSuffix)),
              text_line("HEADING") + text_line("LINE"));
    // Cleared here because SetUp leaves the rules in place and the next row begins with a run that
    // must succeed.
    failures_.clear();
    const auto jobs = records(kJobPath);
    Job second;
    second.number = "00000002";
    second.lines_path = "C:\\QUEUE\\00000002.1";
    const bool made = std::find(jobs.begin(), jobs.end(), job_image(second)) != jobs.end();
    EXPECT_EQ(made, c.job_made) << "a job that was made keeps 0 pages and 0 lines";
    // Two control records and job 1 make 3; job 2 is the fourth. A job once made is not taken out
    // again when a later step fails.
    EXPECT_EQ(jobs.size(), c.job_made ? 4u : 3u);
  }
}

TEST_F(ReportOutputTest, QueueFailuresThatDoNotStopTheRun) {
  struct Case {
    std::string name;
    Failure failure;
    std::vector<std::string> reports;
    std::size_t lines_in_file;
  };
  const std::vector<Case> table = {
      {"lines file does not close", {1, "C:\\QUEUE\\00000001.1", 2}, {"HUSKA02 /1/2"}, 2},
      // Another station holds the control record for a while: it is read again.
      {"control record held", {5, "00100000000", 84, 3}, {}, 2},
      {"a line refused", {2, "000001010000", 2, 1}, {"HUSKA02 /2/2"}, 1},
      {"job counts refused", {3, "00100000001", 2}, {"HUSKA01 /3/2"}, 2},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    fs::remove_all(root_.path() / "C");
    host_.clear_events();
    failures_ = {c.failure};
    run({{"99", "HEADING"}, {"01", "LINE"}});
    EXPECT_EQ(reports(), c.reports);
    failures_.clear();
    output_.release();
    EXPECT_EQ(records("C:\\QUEUE\\00000001.1").size(), c.lines_in_file);
    Job job;
    job.pages = c.failure.operation == RECMGR_OP_UPDATE ? "0" : "1";
    job.lines = c.failure.operation == RECMGR_OP_UPDATE ? "0" : "2";
    EXPECT_EQ(nth(records(kJobPath), 1), job_image(job)) << "a refused line still counts";
  }
}

TEST_F(ReportOutputTest, PageGeometryFollowsTheDocumentCode) {
  struct Case {
    std::string document_code;
    bool queue;  // false: the set-up stops at its first lookup
    std::string page_length, page_lines;
  };
  // Codes up to 180 take the narrow page and codes from 181 the wide one; 0180 and 0181 are the
  // two sides of the limit. The last two rows show that the geometry is set even when the set-up
  // stops at its first lookup. The 9999 written before each row would remain if the set-up did not
  // fill the fields.
  const std::vector<Case> table = {
      {"0138", true, "0044", "0040"},  {"0180", true, "0044", "0040"},
      {"0181", true, "0066", "0060"},  {"0200", true, "0066", "0060"},
      {"0138", false, "0044", "0040"}, {"0181", false, "0066", "0060"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.document_code + (c.queue ? " with queue" : " without queue"));
    // The entry is not put back, because this loop does not call SetUp again. The rows that need
    // the queue therefore have to come first.
    if (!c.queue) entries_.erase("HUSKA02 ");
    set(ca::document_code, c.document_code);
    set(ca::page_length, "9999");
    set(ca::page_lines, "9999");
    output_.set_up(common_.data());
    EXPECT_EQ(get(ca::page_length), c.page_length);
    EXPECT_EQ(get(ca::page_lines), c.page_lines);
    output_.close_down(common_.data());
  }
}

TEST_F(ReportOutputTest, CancelledOrUnfinishedRunGivesItsFilesBack) {
  const std::size_t text_files_before = cambio::rt::open_text_file_count();
  output_.write_line(common_.data(), "99", image("NO SET-UP"));
  output_.close_down(common_.data());
  EXPECT_TRUE(queue_calls().empty()) << "nothing is open before a set-up";
  EXPECT_EQ(host_.call_count("RT_TEXT_FILE"), 0u);

  output_.set_up(common_.data());
  output_.write_line(common_.data(), "99", image("CANCELLED"));
  EXPECT_EQ(cambio::rt::open_text_file_count(), text_files_before + 1);
  host_.clear_events();
  output_.release();
  // Release closes the job, lines and index files, in that order. There is no Update among the
  // calls, so a cancelled run does not write its counts to the job.
  EXPECT_EQ(queue_calls(),
            (std::vector<std::string>{std::string("1 ") + kJobPath, "1 C:\\QUEUE\\00000001.1",
                                      std::string("1 ") + kIndexPath}));
  EXPECT_EQ(cambio::rt::open_text_file_count(), text_files_before);
  host_.clear_events();
  output_.close_down(common_.data());
  EXPECT_TRUE(queue_calls().empty()) << "a released output closes nothing twice";
  EXPECT_TRUE(reports().empty());

  // A set-up while the previous run is still open closes that run first.
  output_.set_up(common_.data());
  host_.clear_events();
  output_.set_up(common_.data());
  const auto calls = queue_calls();
  // Fatal, because the comparison below takes the first three calls and would run past the end of
  // a shorter list.
  ASSERT_GE(calls.size(), 3u);
  // The closes of the open run come before anything the new set-up asks for. The lines file closed
  // is that of job 2, as the cancelled run had already used number 1.
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
            (std::vector<std::string>{std::string("1 ") + kJobPath, "1 C:\\QUEUE\\00000002.1",
                                      std::string("1 ") + kIndexPath}));
  EXPECT_EQ(cambio::rt::open_text_file_count(), text_files_before + 1);
  output_.write_line(common_.data(), "99", image("THIRD"));
  output_.close_down(common_.data());
  // The line went to the file of the third set-up, while job 2 keeps its empty lines file.
  EXPECT_EQ(records("C:\\QUEUE\\00000003.1").size(), 1u);
  EXPECT_EQ(records("C:\\QUEUE\\00000002.1").size(), 0u);
  EXPECT_TRUE(reports().empty());
}

}  // namespace
