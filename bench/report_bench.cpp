// The exchange-position report ZUVOT02A over the operations of one branch (three currencies,
// a year of dates), through the module library and the reference host on the embedded record
// manager, against a bare Get Next walk over the same records in the same run. The report's
// heap growth is printed too: it must not grow with the number of operations. So is the
// report's physical work: the walk, and the report's print lines inserted again into a file of
// the same definition, one a call as the report inserts them (the report has no text copy here).
//
// Run: cmake --preset release && cmake --build --preset release --target report_bench &&
//      build/release/bin/report_bench [--data=FOLDER] [--operations=N]
// --data: the data root (default: a new folder under the temporary folder, removed at the end);
// --operations: how many operations the branch has (default 1,000,000).
#include <malloc.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/branch_operations.hpp"
#include "bench/ops_records.hpp"
#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "records/common_area.hpp"
#include "records/exchange_amounts.hpp"
#include "records/file_specification.hpp"
#include "records/print_queue.hpp"
#include "runtime/fields/copy.hpp"

namespace {

using cambio::bench::File;
using cambio::bench::operation;
using cambio::bench::path44;
using cambio::bench::seconds_since;

namespace ca = cambio::records::common_area;
namespace ea = cambio::records::exchange_amounts;
namespace pq = cambio::records::job_record;

constexpr char kOperationsPath[] = "C:\\CAMBIO\\DATA\\ZUVOA02.DAT";
constexpr char kJobsPath[] = "C:\\CAMBIO\\QUEUE\\HUSKA01.DAT";
constexpr std::size_t kJobLength = 256;  // the job file's record length (its HUSKA01 entry)
constexpr char kCopyPath[] = "C:\\CAMBIO\\QUEUE\\PHYSICAL.DAT";

// The report's physical work without the report: its print lines, read back from the job's
// lines file, inserted again into a file of the same definition on an accelerated open, one
// insert a call as the report makes them. Only the inserts are timed (the lines are read in
// blocks between them). Seconds, or a negative figure when the lines file cannot be read.
double reinsert_lines(std::uint64_t* lines) {
  // The job's lines file is named in its job record, the job file's one record that is no
  // control record: so it is found on any storage, a server's as well as files below the root.
  std::string lines_name;
  {
    File jobs;
    std::string jobs_path = path44(kJobsPath);
    if (jobs.call(RECMGR_OP_OPEN, jobs_path.data(), 0, jobs_path.data(), RECMGR_MODE_READ_ONLY) !=
        0) {
      return -1;
    }
    std::string job(kJobLength, ' ');
    std::array<char, 256> key{};
    for (std::int16_t op = RECMGR_OP_GET_FIRST;
         jobs.call(op, job.data(), static_cast<std::int16_t>(job.size()), key.data(), 0) == 0;
         op = RECMGR_OP_GET_NEXT) {
      const cambio::fields::Record record(job.data(), job.size());
      if (cambio::fields::read(record, pq::job_number).to_int64() == 0) continue;
      lines_name = std::string(cambio::fields::read(record, pq::lines_path));
      while (!lines_name.empty() && lines_name.back() == ' ') lines_name.pop_back();
    }
    jobs.call(RECMGR_OP_CLOSE, jobs_path.data(), 0, jobs_path.data(), 0);
  }
  if (lines_name.empty()) return -1;
  File source, copy;
  std::string source_path = path44(lines_name);
  std::string copy_path = path44(kCopyPath);
  std::vector<char> spec(4096);
  if (source.call(RECMGR_OP_OPEN, source_path.data(), 0, source_path.data(),
                  RECMGR_MODE_READ_ONLY) != 0 ||
      source.call(RECMGR_OP_STAT, spec.data(), static_cast<std::int16_t>(spec.size()),
                  source_path.data(), 0) != 0) {
    return -1;
  }
  // The definition as Stat gives it: its file part and every segment of every key.
  const cambio::records::file_specification::Reading definition =
      cambio::records::file_specification::read({spec.data(), spec.size()}, false);
  if (definition.fault != cambio::records::file_specification::Fault::none) return -1;
  const std::uint16_t record_length = definition.record_length;
  const std::size_t spec_length = definition.length;
  if (copy.call(RECMGR_OP_CREATE, spec.data(), static_cast<std::int16_t>(spec_length),
                copy_path.data(), 0) != 0 ||
      copy.call(RECMGR_OP_OPEN, copy_path.data(), 0, copy_path.data(), RECMGR_MODE_ACCELERATED) !=
          0) {
    return -1;
  }
  constexpr std::size_t kBlock = 10000;
  std::vector<std::string> block;
  std::string record(record_length, ' ');
  std::array<char, 256> key{};
  double seconds = 0;
  *lines = 0;
  std::int16_t op = RECMGR_OP_GET_FIRST;
  bool more = true;
  while (more) {
    block.clear();
    while (block.size() < kBlock &&
           (more = source.call(op, record.data(), static_cast<std::int16_t>(record_length),
                               key.data(), 0) == 0)) {
      block.push_back(record);
      op = RECMGR_OP_GET_NEXT;
    }
    const auto start = std::chrono::steady_clock::now();
    for (std::string& line : block) {
      if (copy.call(RECMGR_OP_INSERT, line.data(), static_cast<std::int16_t>(record_length),
                    key.data(), 0) != 0) {
        return -1;
      }
    }
    seconds += seconds_since(start);
    *lines += block.size();
  }
  source.call(RECMGR_OP_CLOSE, source_path.data(), 0, source_path.data(), 0);
  copy.call(RECMGR_OP_CLOSE, copy_path.data(), 0, copy_path.data(), 0);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path root;
  std::uint64_t operations = 1'000'000;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.rfind("--data=", 0) == 0) root = std::string(arg.substr(7));
    if (arg.rfind("--operations=", 0) == 0) operations = std::stoull(std::string(arg.substr(13)));
  }
  bool remove_root = false;
  if (root.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "report-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    root = pattern;
    remove_root = true;
  }
  std::filesystem::create_directories(root);
  rt_set_root(root.c_str());
  rt_set_module_path(CAMBIO_MODULE_DIR);
  if (rt_load_library("keplservice.dll") == nullptr ||
      rt_load_library("trevandolimaxeur-01.dll") == nullptr) {
    std::fprintf(stderr, "the module or the host library cannot be loaded\n");
    return 1;
  }
  using Report = int (*)(void*, void*, void*, void*, void*);
  auto* report = reinterpret_cast<Report>(rt_resolve("ZUVOT02A"));
  if (report == nullptr) return 1;

  // The operations file, filled on an accelerated open.
  auto start = std::chrono::steady_clock::now();
  {
    File file;
    std::vector<unsigned char> spec = cambio::bench::ops_file_specification();
    std::string path = path44(kOperationsPath);
    if (file.call(RECMGR_OP_CREATE, reinterpret_cast<char*>(spec.data()),
                  static_cast<std::int16_t>(spec.size()), path.data(), 0) != 0 ||
        file.call(RECMGR_OP_OPEN, path.data(), 0, path.data(), RECMGR_MODE_ACCELERATED) != 0) {
      std::fprintf(stderr, "the operations file cannot be made\n");
      return 1;
    }
    const std::uint64_t per_day = operations / 336 + 1;
    for (std::uint64_t i = 0; i < operations; ++i) {
      std::string r = operation(i, per_day);
      if (file.call(RECMGR_OP_INSERT, r.data(), ea::kLength, r.data(), 0) != 0) return 1;
    }
    file.call(RECMGR_OP_CLOSE, path.data(), 0, path.data(), 0);
  }
  std::printf("operations file of %llu records made in %.1f s\n",
              static_cast<unsigned long long>(operations), seconds_since(start));

  // The bare walk: Get Greater or Equal from the branch, then Get Next to the end.
  double walk = 0;
  {
    File file;
    std::string path = path44(kOperationsPath);
    std::string record(ea::kLength, ' ');
    std::memcpy(record.data(), "000120260101", 12);
    file.call(RECMGR_OP_OPEN, path.data(), 0, path.data(), RECMGR_MODE_READ_ONLY);
    start = std::chrono::steady_clock::now();
    std::uint64_t seen = 0;
    for (std::int16_t op = RECMGR_OP_GET_GREATER_OR_EQUAL;
         file.call(op, record.data(), ea::kLength, record.data(), 0) == 0;
         op = RECMGR_OP_GET_NEXT) {
      ++seen;
    }
    walk = seconds_since(start);
    file.call(RECMGR_OP_CLOSE, path.data(), 0, path.data(), 0);
    if (seen != operations) {
      std::fprintf(stderr, "the walk saw %llu of the %llu records\n",
                   static_cast<unsigned long long>(seen),
                   static_cast<unsigned long long>(operations));
      return 1;
    }
  }

  // The report of the whole year, with its print queue and no text copy.
  std::vector<char> common(ca::kLength, ' ');
  const cambio::fields::Record area(common.data(), common.size());
  cambio::fields::write(area, ca::branch_code, "0001");
  cambio::fields::write(area, cambio::fields::as_text(ca::business_date), "20261231");
  cambio::fields::write(area, ca::run_mode, "1");
  cambio::fields::write(area, ca::posting_context, "BANCO DE DEMOSTRACION");
  cambio::fields::write(area, ca::local_currency_name, "SOLES");
  cambio::fields::write(area, ca::text_copy_switch, "N");
  cambio::fields::write(area, cambio::fields::as_text(ca::user_code), "00000101");
  cambio::fields::write(area, cambio::fields::as_text(ca::audit_code), "00000001");
  cambio::fields::write(area, ca::audit_text, "POSICION DEL ANO");
  cambio::fields::write(area, ca::record_manager_arg_8, 0);
  cambio::fields::write(area, ca::record_manager_arg_9, 0);
  cambio::fields::write(area, ca::create_delegate_flag, "N");
  cambio::fields::write(area, ca::fatal_report_flag, "N");
  // The printers' page geometry, as a host session has it: 60 lines to a page.
  for (const auto& field : {ca::page_length, ca::wide_page_length}) {
    cambio::fields::write(area, cambio::fields::as_text(field), "0066");
  }
  for (const auto& field : {ca::page_lines, ca::wide_page_lines}) {
    cambio::fields::write(area, cambio::fields::as_text(field), "0060");
  }
  cambio::fields::write(area, cambio::fields::as_text(ca::narrow_page_length), "0044");
  cambio::fields::write(area, cambio::fields::as_text(ca::narrow_page_lines), "0040");
  std::string period = "S", internal = "N", from = "20260101", to = "20261231";
  const std::size_t heap_before = mallinfo2().uordblks;
  start = std::chrono::steady_clock::now();
  report(common.data(), period.data(), internal.data(), from.data(), to.data());
  const double reported = seconds_since(start);
  const std::size_t heap_after = mallinfo2().uordblks;

  std::printf("bare Get Next walk            %10.3f s  %8.0f ns a record\n", walk,
              1e9 * walk / static_cast<double>(operations));
  std::printf("report ZUVOT02A               %10.3f s  %8.0f ns an operation\n", reported,
              1e9 * reported / static_cast<double>(operations));
  std::printf("report / bare walk            %10.2fx  (target within 10x: %s)\n", reported / walk,
              reported / walk <= 10.0 ? "met" : "MISSED");
  std::uint64_t lines = 0;
  const double inserts = reinsert_lines(&lines);
  int exit_code = 0;
  if (inserts < 0) {
    std::printf("physical work: the report's lines file cannot be read\n");
    exit_code = 1;
  } else {
    const double physical = walk + inserts;
    std::printf(
        "physical work                 %10.3f s  (the walk, and %llu line inserts %.3f s)\n",
        physical, static_cast<unsigned long long>(lines), inserts);
    std::printf("report / physical work        %10.2fx  (target within 2x: %s)\n",
                reported / physical, reported / physical <= 2.0 ? "met" : "MISSED");
  }
  std::printf("heap growth during the report %10.1f KiB\n",
              (static_cast<double>(heap_after) - static_cast<double>(heap_before)) / 1024.0);
  if (remove_root) std::filesystem::remove_all(root);
  return exit_code;
}
