/*
 * Builds the records of a print queue as fixed-length byte strings and stores them through the
 * record manager's test client. Each record starts as spaces, and its fields are then laid over it
 * at fixed offsets, so padding needs no step of its own. write_queue goes through the jobs once,
 * making their lines files on the way and collecting job and index records; the job file and index
 * file follow after the loop, because the control records need the highest number of each run
 * mode.
 */
#include "tests/host/queue_files.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>

#include "cambio/recmgr.h"
#include "tests/recmgr/recmgr_client.hpp"

namespace cambio::testing {
namespace {

namespace rm = recmgr;

// Unsigned packed decimal in `width` bytes: the digits, then the sign half-byte F.
std::string packed(long value, std::size_t width) {
  // The digits are padded to width * 2 - 1, so with the sign they make whole bytes: 4711 in 5
  // bytes is 000004711 and F, stored as 00 00 04 71 1F. The value must not be negative or have
  // more digits than that, or the field would be malformed or run into the next one.
  const std::string digits = fmt::format("{:0{}}", value, width * 2 - 1) + "\x0F";
  std::string bytes;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const auto nibble = [](char c) { return c == '\x0F' ? 0xF : c - '0'; };
    bytes += static_cast<char>(nibble(digits[i]) << 4 | nibble(digits[i + 1]));
  }
  return bytes;
}

// The width is a minimum: a number with more digits is not cut and would shift what follows.
std::string zoned(long value, int digits) { return fmt::format("{:0{}}", value, digits); }

void put(std::string& record, std::size_t offset, const std::string& bytes) {
  record.replace(offset, bytes.size(), bytes);
}

// Eleven bytes, shared by job, control and index records: run mode 1 and number 7 give
// 00100000007.
std::string job_key(char run_mode, int number) {
  return std::string("00") + run_mode + zoned(number, 8);
}

// The control record of a run mode, with the last number it gave.
std::string control_record(int length, char run_mode, int last_number) {
  // Number 0 puts this record before the jobs of its run mode in key order. The last number stands
  // at 120, where a job record has its date.
  std::string record(static_cast<std::size_t>(length), ' ');
  put(record, 0, job_key(run_mode, 0));
  put(record, 111, packed(0, 4));
  put(record, 115, packed(0, 5));
  put(record, 120, packed(last_number, 5));
  put(record, 125, packed(0, 3));
  put(record, 128, packed(0, 5));
  put(record, 133, packed(0, 5));
  put(record, 138, "000");
  put(record, 187, "00001");
  put(record, 200, "00000000");
  return record;
}

// Title and path are cut to 100 and 42 bytes so that they end where the next field begins, at 111
// and 187.
std::string job_record(int length, const QueueJob& job, const std::string& lines_file) {
  std::string record(static_cast<std::size_t>(length), ' ');
  put(record, 0, job_key(job.run_mode, job.number));
  put(record, 11, job.title.substr(0, 100));
  put(record, 111, packed(job.pages, 4));
  put(record, 115, packed(job.lines, 5));
  put(record, 120, packed(job.date, 5));
  put(record, 125, packed(job.time, 3));
  put(record, 128, packed(4711, 5));
  put(record, 133, packed(42, 5));
  put(record, 138, "101");
  put(record, 141, "Q001");
  put(record, 145, lines_file.substr(0, 42));
  put(record, 187, "15181ZUVOT02 00000000");
  return record;
}

// The fields before the text take 6, 2, 4 and 2 bytes, which puts the text at 14. The last field
// ends at 318, the least length a line record can have.
std::string line_record(int length, const QueueLine& line) {
  std::string record(static_cast<std::size_t>(length), ' ');
  put(record, 0, zoned(line.page, 6) + zoned(line.line, 2) + "0000" + line.control);
  put(record, 14, line.text.substr(0, 300));
  put(record, 314, "0000");
  return record;
}

// Returns void because the ASSERT macros need it; a failed one leaves this function, not its
// caller.
void make(rm::RecordFile& file, const std::string& path, const std::vector<std::string>& records) {
  ASSERT_EQ(file.create(path), RECMGR_STATUS_OK) << path;
  ASSERT_EQ(file.open(path), RECMGR_STATUS_OK) << path;
  for (const std::string& record : records) ASSERT_EQ(file.insert(record), RECMGR_STATUS_OK);
  ASSERT_EQ(file.close(), RECMGR_STATUS_OK);
}

}  // namespace

std::string lines_file_name(const QueueJob& job) {
  return zoned(job.number, 8) + "." + job.run_mode;
}

void write_queue(const std::vector<QueueJob>& jobs, const QueueShape& shape) {
  std::map<char, int> last{{'1', 0}, {'2', 0}};
  std::vector<std::string> job_records, index_records;
  for (const QueueJob& job : jobs) {
    // The jobs may come in any order, so the highest number is kept, not the latest.
    last[job.run_mode] = std::max(last[job.run_mode], job.number);
    const std::string lines_file =
        job.lines_file.empty() ? shape.folder + lines_file_name(job) : job.lines_file;
    job_records.push_back(job_record(shape.job_length, job, lines_file));
    std::string index(static_cast<std::size_t>(shape.index_length), ' ');
    put(index, 0, job_key(job.run_mode, job.number));
    put(index, 11, job.text_copy.substr(0, 85));
    index_records.push_back(index);
    // The job and index records are already collected here, so a job without a lines file is still
    // listed.
    if (!job.make_lines_file) continue;
    std::vector<std::string> lines;
    for (const QueueLine& line : job.printed) lines.push_back(line_record(shape.line_length, line));
    // The key is the first 12 bytes, which leaves out the control.
    rm::RecordFile lines_file_handle(rm::Layout{shape.line_length, 4096, 32, {{{1, 12, 3}}}});
    make(lines_file_handle, lines_file, lines);
  }
  job_records.insert(job_records.begin(), {control_record(shape.job_length, '1', last['1']),
                                           control_record(shape.job_length, '2', last['2'])});
  rm::RecordFile job_file(rm::Layout{
      shape.job_length, 1024, 32, {{{1, 11, 2}}, {{1, 3, 19}, {143, 8, 19}, {4, 8, 3}}}});
  make(job_file, shape.folder + "HUSKA01.DAT", job_records);
  rm::RecordFile index_file(rm::Layout{shape.index_length, 1024, 32, {{{1, 11, 3}}}});
  make(index_file, shape.folder + "HUSKA03.DAT", index_records);
}

}  // namespace cambio::testing
