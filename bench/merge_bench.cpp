// The transfer-file merge ZUVOR11 over a transfer file of 200,000 operations (--records=N),
// through the module library and the reference host on the embedded record manager, against a
// bare batched insert of the same records into a file of the same layout: one transaction
// around all the Inserts, as the merge makes. Prints both times, their ratio, and the memory
// each took at its peak.
//
// Each of the three steps (making the transfer file, the bare insert, the merge) runs in a
// process of its own, so that each peak is its own: the peak resident size (the kernel's
// high-water mark, which counts the pages of the record files read through their map) and the
// peak of the process's own memory (anonymous pages, sampled every 10 ms). The transfer file is
// made in transactions of 50,000 records (--transfer-batch=N; 0: no transaction). The root's
// recmgr.toml, when --data names a root that has one, chooses the storage (one store, files, a
// PostgreSQL server).
//
// Run: cmake --preset release && cmake --build --preset release --target merge_bench &&
//      build/release/bin/merge_bench [--data=FOLDER] [--records=N] [--transfer-batch=N]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/branch_operations.hpp"
#include "bench/ops_records.hpp"
#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "records/common_area.hpp"
#include "records/exchange_amounts.hpp"
#include "runtime/fields/copy.hpp"

namespace {

using cambio::bench::File;
using cambio::bench::operation;
using cambio::bench::path44;
using cambio::bench::seconds_since;

namespace ca = cambio::records::common_area;
namespace ea = cambio::records::exchange_amounts;

// The process's anonymous resident memory now, in KiB (0 when it cannot be read).
long anonymous_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("RssAnon:", 0) == 0) return std::stol(line.substr(8));
  }
  return 0;
}

// A file of the operations layout filled with the records: in transactions of batch records,
// or without one when batch is 0. The status that stopped it, or 0.
int fill(const char* host_path, std::uint64_t records, std::int16_t mode, std::uint64_t batch) {
  File file;
  std::vector<unsigned char> spec = cambio::bench::ops_file_specification();
  std::string path = path44(host_path);
  if (int s = file.call(RECMGR_OP_CREATE, reinterpret_cast<char*>(spec.data()),
                        static_cast<std::int16_t>(spec.size()), path.data(), 0);
      s != 0) {
    return s;
  }
  if (int s = file.call(RECMGR_OP_OPEN, path.data(), 0, path.data(), mode); s != 0) return s;
  const std::uint64_t per_day = records / 336 + 1;
  int status = 0;
  for (std::uint64_t i = 0; i < records && status == 0; ++i) {
    if (batch != 0 && i % batch == 0) {
      status = file.call(RECMGR_OP_BEGIN_TRANSACTION, path.data(), 0, path.data(), 0);
      if (status != 0) break;
    }
    std::string r = operation(i, per_day);
    status = file.call(RECMGR_OP_INSERT, r.data(), ea::kLength, r.data(), 0);
    if (status == 0 && batch != 0 && ((i + 1) % batch == 0 || i + 1 == records)) {
      status = file.call(RECMGR_OP_END_TRANSACTION, path.data(), 0, path.data(), 0);
    }
  }
  if (status != 0 && batch != 0) {
    file.call(RECMGR_OP_ABORT_TRANSACTION, path.data(), 0, path.data(), 0);
  }
  file.call(RECMGR_OP_CLOSE, path.data(), 0, path.data(), 0);
  return status;
}

struct StepResult {
  int status = -1;  // the step's own answer; -1 when its process did not end normally
  double seconds = 0;
  long peak_resident_kib = 0;
  long peak_anonymous_kib = 0;
};

// Runs step in a process of its own (it answers a status) and measures it.
StepResult in_own_process(const std::function<int()>& step) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t child = ::fork();
  if (child < 0) return {};
  if (child == 0) {
    ::close(pipe_fds[0]);
    std::atomic<bool> done{false};
    std::atomic<long> peak{anonymous_kib()};
    std::thread sampler([&] {
      while (!done) {
        const long now = anonymous_kib();
        if (now > peak) peak = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
    StepResult result;
    const auto start = std::chrono::steady_clock::now();
    result.status = step();
    result.seconds = seconds_since(start);
    done = true;
    sampler.join();
    result.peak_anonymous_kib = std::max(peak.load(), anonymous_kib());
    const ssize_t written = ::write(pipe_fds[1], &result, sizeof result);
    ::_exit(written == static_cast<ssize_t>(sizeof result) ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  StepResult result;
  if (::read(pipe_fds[0], &result, sizeof result) != static_cast<ssize_t>(sizeof result)) {
    result = {};
  }
  ::close(pipe_fds[0]);
  int wait_status = 0;
  struct rusage usage {};
  ::wait4(child, &wait_status, 0, &usage);
  result.peak_resident_kib = usage.ru_maxrss;
  return result;
}

bool load_module() {
  return rt_load_library("keplservice.dll") != nullptr &&
         rt_load_library("trevandolimaxeur-01.dll") != nullptr;
}

// ZUVOR11 on the transfer file: 0 when the transfer file was merged and removed.
int merge(const std::filesystem::path& root) {
  if (!load_module()) return -1;
  using Merge = int (*)(void*, void*);
  auto* zuvor11 = reinterpret_cast<Merge>(rt_resolve("ZUVOR11"));
  if (zuvor11 == nullptr) return -1;
  std::vector<char> common(ca::kLength, ' ');
  const cambio::fields::Record area(common.data(), common.size());
  cambio::fields::write(area, ca::branch_code, "0001");
  cambio::fields::write(area, ca::run_mode, "1");
  cambio::fields::write(area, ca::transfer_mode, "T");
  cambio::fields::write(area, ca::transfer_file_path, "C:\\TRANSFER\\OPS.TRF");
  cambio::fields::write(area, ca::record_manager_arg_8, 0);
  cambio::fields::write(area, ca::record_manager_arg_9, 0);
  cambio::fields::write(area, ca::create_delegate_flag, "N");
  cambio::fields::write(area, ca::fatal_report_flag, "N");
  char unused[1] = {' '};
  zuvor11(common.data(), unused);
  return std::filesystem::exists(root / "C" / "TRANSFER" / "OPS.TRF") ? 1 : 0;
}

// failure: what a step that did not answer 0 is said to be.
void print_step(const char* name, const StepResult& step, std::uint64_t records,
                const std::string& failure) {
  std::printf("%-28s %10.3f s  %8.0f ns a record  peak %7.1f MB resident, %7.1f MB own", name,
              step.seconds, 1e9 * step.seconds / static_cast<double>(records),
              static_cast<double>(step.peak_resident_kib) / 1024,
              static_cast<double>(step.peak_anonymous_kib) / 1024);
  if (step.status != 0) std::printf("  (%s)", failure.c_str());
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path root;
  std::uint64_t records = 200'000;
  std::uint64_t transfer_batch = 50'000;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.rfind("--data=", 0) == 0) root = std::string(arg.substr(7));
    if (arg.rfind("--records=", 0) == 0) records = std::stoull(std::string(arg.substr(10)));
    if (arg.rfind("--transfer-batch=", 0) == 0) {
      transfer_batch = std::stoull(std::string(arg.substr(17)));
    }
  }
  bool remove_root = false;
  if (root.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "merge-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    root = pattern;
    remove_root = true;
  }
  std::filesystem::create_directories(root);
  rt_set_root(root.c_str());
  rt_set_module_path(CAMBIO_MODULE_DIR);
  if (!load_module()) {
    std::fprintf(stderr, "the module or the host library cannot be loaded\n");
    return 1;
  }

  const StepResult made = in_own_process([records, transfer_batch] {
    return fill("C:\\TRANSFER\\OPS.TRF", records, RECMGR_MODE_ACCELERATED, transfer_batch);
  });
  if (made.status != 0) {
    std::fprintf(stderr, "the transfer file cannot be made (status %d)\n", made.status);
    return 1;
  }
  // The merge first, on a root that holds the transfer file only, as a branch's root does.
  const StepResult merged = in_own_process([&root] { return merge(root); });
  const StepResult bare = in_own_process(
      [records] { return fill("C:\\BARE\\OPS.DAT", records, RECMGR_MODE_NORMAL, records); });

  std::printf("records                      %10llu\n", static_cast<unsigned long long>(records));
  print_step("transfer file made", made, records, "");
  print_step("bare batched insert", bare, records,
             "failed with status " + std::to_string(bare.status));
  print_step("merge ZUVOR11", merged, records, "NOT MERGED: see HOST\\ERRORS.LOG");
  if (bare.status == 0 && merged.status == 0) {
    std::printf("merge / bare                 %10.2fx\n", merged.seconds / bare.seconds);
  }
  if (remove_root) std::filesystem::remove_all(root);
  return bare.status == 0 && merged.status == 0 ? 0 : 1;
}
