/*
 * Shows the print queue as a table of jobs, one job as text, or one job as a PDF on standard
 * output. Before reading the queue, each command checks that the record files are readable; an
 * outcome that is not a success becomes a message on stderr and exit code 1. Stored text is
 * converted before it is shown: titles and lines go from the host's code page to UTF-8, while job
 * numbers and run modes go through host::printable.
 */
#include "apps/cambio/printing/queue_command.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "apps/cambio/printing/job_pdf.hpp"
#include "apps/cambio/record_files_access.hpp"
#include "host/printing/code_page.hpp"
#include "host/queue/printed_pages.hpp"
#include "host/queue/queue_reader.hpp"
#include "host/system/error_log_line.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::app {
namespace {

namespace q = host::queue;

// An unknown count shows as a question mark, so that it is not taken for zero.
std::string count_text(const std::optional<std::int64_t>& value) {
  return value ? std::to_string(*value) : "?";
}

// "1 page", "2 pages", "? pages".
std::string counted(const std::optional<std::int64_t>& value, std::string_view what) {
  // An empty optional compares unequal to 1, so an unknown count takes the plural without a test
  // of its own, as 0 does.
  return fmt::format("{} {}{}", count_text(value), what, value == 1 ? "" : "s");
}

// YYYYMMDD as 2026-12-22; "?" for a field that holds no date.
std::string date_text(const std::optional<std::int64_t>& date) {
  // The upper bound keeps the text at eight digits, which the cuts below rely on. Whether the
  // month and day exist is not tested.
  if (!date || *date > 99991231) return "?";
  const std::string digits = fmt::format("{:08}", *date);
  return digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6, 2);
}

// HHMM as 10:30.
std::string time_text(const std::optional<std::int64_t>& time) {
  if (!time) return "?";
  // The padding keeps early hours right: 930 becomes 0930 and shows as 09:30, where unpadded
  // digits would be cut into 93 and 0.
  const std::string digits = fmt::format("{:04}", *time);
  return digits.substr(0, 2) + ":" + digits.substr(2, 2);
}

}  // namespace

int list_queue() {
  if (!record_files_readable()) return 1;
  const q::JobListing listing = q::list_jobs(nullptr);
  // Tested before the general failure below, because a root without a queue is a success with
  // nothing to list.
  if (listing.outcome == q::Outcome::kNoQueue) {
    // No report has run on this root yet: its queue holds no job.
    fmt::print("0 jobs: no report has queued one yet\n");
    return 0;
  }
  if (listing.outcome != q::Outcome::kDone) {
    fmt::print(stderr, "cambio: {}\n", rt::terminal_text(listing.problem));
    return 1;
  }
  // The widths are the same as in the row format below; change both together. The title comes last
  // and has no width, so a long one shifts no other column.
  fmt::print("{:<8}  {:<4}  {:<10}  {:<5}  {:>5}  {:>6}  {}\n", "job", "mode", "date", "time",
             "pages", "lines", "title");
  for (const q::Job& job : listing.jobs) {
    fmt::print("{:<8}  {:<4}  {:<10}  {:<5}  {:>5}  {:>6}  {}\n", host::printable(job.number),
               host::printable(std::string(1, job.run_mode)), date_text(job.date),
               time_text(job.time), count_text(job.pages), count_text(job.lines),
               host::host_text_to_utf8(job.title));
  }
  fmt::print("{} {} in {}\n", listing.jobs.size(), listing.jobs.size() == 1 ? "job" : "jobs",
             host::printable(listing.job_file));
  return 0;
}

int show_queue_job(const std::string& job, const std::string& run_mode) {
  if (!record_files_readable()) return 1;
  const q::JobPrint print = q::read_job(nullptr, run_mode, job);
  if (print.outcome != q::Outcome::kDone) {
    fmt::print(stderr, "cambio: {}\n", rt::terminal_text(print.problem));
    return 1;
  }
  const q::Job& found = print.job;
  fmt::print("job {} of run mode {}: {}\n", host::printable(found.number),
             host::printable(std::string(1, found.run_mode)), host::host_text_to_utf8(found.title));
  fmt::print("{}, {}, made {} {}\n", counted(found.pages, "page"), counted(found.lines, "line"),
             date_text(found.date), time_text(found.time));
  if (!print.text_copy.empty()) {
    fmt::print("text copy {}\n", host::printable(print.text_copy));
  }
  for (const q::PrintedPage& page : q::printed_pages(print.lines)) {
    fmt::print("---- page {} ----\n", page.number);
    for (const std::string& line : page.lines) fmt::print("{}\n", host::host_text_to_utf8(line));
  }
  return 0;
}

int write_queue_pdf(const std::string& job, const std::string& run_mode) {
  // Tested before anything is read, since a PDF's binary data would garble a terminal. The hint
  // repeats the job and run mode given, ready to be run again.
  if (::isatty(STDOUT_FILENO) == 1) {
    fmt::print(stderr,
               "cambio: the PDF goes to standard output: send it to a file, as in\n"
               "  cambio queue pdf {} --mode {} > job.pdf\n",
               host::printable(job), host::printable(run_mode));
    return 1;
  }
  if (!record_files_readable()) return 1;
  const q::JobPrint print = q::read_job(nullptr, run_mode, job);
  if (print.outcome != q::Outcome::kDone) {
    fmt::print(stderr, "cambio: {}\n", rt::terminal_text(print.problem));
    return 1;
  }
  const std::vector<q::PrintedPage> pages = q::printed_pages(print.lines);
  // write_job_pdf needs at least one page. Nothing has gone to standard output yet, so a refusal
  // here adds no bytes to it.
  if (pages.empty()) {
    fmt::print(stderr, "cambio: job {} of run mode {} printed no line: there is no page to make\n",
               host::printable(print.job.number), host::printable(run_mode));
    return 1;
  }
  std::string problem;
  // The PDF streams straight to standard output, so a failure midway can leave part of it there,
  // and the exit code is what tells. Messages must keep to stderr, or they would end up inside the
  // PDF.
  if (!write_job_pdf(pages, host::host_text_to_utf8(print.job.title), stdout, problem)) {
    fmt::print(stderr, "cambio: the PDF could not be written: {}\n", rt::terminal_text(problem));
    return 1;
  }
  return 0;
}

}  // namespace cambio::app
