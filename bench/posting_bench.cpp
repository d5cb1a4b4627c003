// Postings per second of the purchase posting ZUVOR02 through the reference host on the
// embedded record manager, journal on, against the bare cost of the record writes one posting
// makes, measured in the same run on files of the same shapes:
//   the operations record (149 bytes, five keys), six journal entries (3571, key of 61), four
//   ledger lines (425, key of 21), one voucher (64, key of 18), two movement legs (279,
//   duplicates key of 32) and two cash balances read and updated (94, key of 31),
// every write synced as on a normal open. The ratio says how much of a posting is anything but
// its writes: the frame, the calls by name, the 53 library loads of each accounting call, the
// reads and the host's logic. The cost of one round of the 53 loads is printed too.
//
// Run: cmake --preset release && cmake --build --preset release --target posting_bench &&
//      build/release/bin/posting_bench [--data=FOLDER] [--postings=N]
// --data: the data root (default: a new folder under the temporary folder, removed at the end).
#include <benchmark/benchmark.h>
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

#include "apps/cambio/branch_setup.hpp"
#include "apps/cambio/counter.hpp"
#include "apps/cambio/session.hpp"
#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "module/frame/library_load.hpp"
#include "module/frame/module_libraries.hpp"

namespace {

std::int64_t g_postings = 300;
double g_posting_ns = 0;
double g_bare_ns = 0;
double g_loads_ns = 0;

// ---------------------------------------------------------------------------------------------
// A record file of the bare run, straight on the record manager.

struct Segment {
  std::uint16_t position, length, flags;
};

void put16(std::string& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>(value >> 8);
}

class BareFile {
 public:
  BareFile(std::string host_path, std::uint16_t length, std::vector<Segment> segments)
      : path_(std::move(host_path)), length_(length), segments_(std::move(segments)) {
    path_.resize(44, ' ');
    record_.assign(length_, ' ');
  }
  ~BareFile() { call(RECMGR_OP_CLOSE, record_.data(), path_.data(), 0); }
  BareFile(const BareFile&) = delete;
  BareFile& operator=(const BareFile&) = delete;

  int create_and_open() {
    std::string spec(16 + 16 * segments_.size(), '\0');
    std::size_t keys = 0;
    for (const Segment& s : segments_) keys += (s.flags & RECMGR_KEY_SEGMENTED) ? 0 : 1;
    put16(spec, 0, length_);
    put16(spec, 2, 4096);
    put16(spec, 4, static_cast<std::uint16_t>(keys));
    for (std::size_t i = 0; i < segments_.size(); ++i) {
      put16(spec, 16 + 16 * i, segments_[i].position);
      put16(spec, 18 + 16 * i, segments_[i].length);
      put16(spec, 20 + 16 * i, segments_[i].flags);
    }
    std::array<char, RECMGR_POSITION_BLOCK_SIZE> scratch{};
    std::string path = path_;
    std::int16_t op = RECMGR_OP_CREATE, status = -1, key = 0, arg = 0;
    std::int16_t spec_length = static_cast<std::int16_t>(spec.size());
    RECMGR(&op, &status, scratch.data(), spec.data(), &spec_length, path.data(), &key, &arg, &arg);
    if (status != 0) return status;
    return call(RECMGR_OP_OPEN, record_.data(), path.data(), RECMGR_MODE_NORMAL);
  }

  // A record whose leading 16 bytes make it unique in the run.
  int insert(std::uint64_t serial) {
    stamp(serial);
    return call(RECMGR_OP_INSERT, record_.data(), record_.data(), 0);
  }
  int read_and_update(std::uint64_t serial) {
    stamp(serial);
    const int status = call(RECMGR_OP_GET_EQUAL, record_.data(), record_.data(), 0);
    if (status != 0) return status;
    record_[length_ - 1] = static_cast<char>('A' + serial % 26);
    return call(RECMGR_OP_UPDATE, record_.data(), record_.data(), 0);
  }

 private:
  void stamp(std::uint64_t serial) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%016llu", static_cast<unsigned long long>(serial));
    std::memcpy(record_.data(), digits, 16);  // inside every key of the run
  }
  int call(std::int16_t op, char* data, char* key_buffer, std::int16_t key_number) {
    std::int16_t status = -1, arg = 0;
    std::int16_t data_length = static_cast<std::int16_t>(length_);
    RECMGR(&op, &status, block_.data(), data, &data_length, key_buffer, &key_number, &arg, &arg);
    return status;
  }

  std::string path_;
  std::uint16_t length_;
  std::vector<Segment> segments_;
  std::string record_;
  std::array<char, RECMGR_POSITION_BLOCK_SIZE> block_{};
};

void BM_PostPurchase(benchmark::State& state) {
  cambio::app::Session session;
  if (cambio::app::set_up_branch(session) != 0) {
    state.SkipWithError("the branch could not be set up");
    return;
  }
  cambio::app::Counter counter(session);
  std::uint64_t transaction = 1;
  std::int64_t done = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    char number[8];
    std::snprintf(number, sizeof number, "%06llu",
                  static_cast<unsigned long long>(transaction++ % 999999 + 1));
    const auto outcome = counter.post(
        {"01", "840", "100.00", "3.75600", "", number, "CI", "4711000001", "ANA PEREZ", "", ""});
    if (!outcome.loaded || outcome.error_flag != "0") {
      state.SkipWithError("a posting was refused");
      return;
    }
    ++done;
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  g_posting_ns =
      static_cast<double>(std::chrono::nanoseconds(elapsed).count()) / static_cast<double>(done);
  state.counters["postings/s"] =
      benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
}

void BM_BareWritesOfAPosting(benchmark::State& state) {
  constexpr std::uint16_t kDup = RECMGR_KEY_DUPLICATES | RECMGR_KEY_MODIFIABLE;
  constexpr std::uint16_t kSeg = RECMGR_KEY_SEGMENTED;
  BareFile operations("BARE\\OPERATIONS.DAT", 149,
                      {{1, 21, kDup},
                       {1, 4, kDup | kSeg},
                       {47, 12, kDup},
                       {1, 4, kDup | kSeg},
                       {47, 12, kDup | kSeg},
                       {5, 17, kDup},
                       {1, 4, kDup | kSeg},
                       {59, 30, kDup | kSeg},
                       {5, 17, kDup},
                       {1, 4, kDup | kSeg},
                       {13, 3, kDup | kSeg},
                       {5, 8, kDup | kSeg},
                       {123, 6, kDup}});
  BareFile journal("BARE\\JOURNAL.DAT", 3571, {{1, 61, 0}});
  BareFile ledger("BARE\\LEDGER.DAT", 425, {{1, 21, 0}});
  BareFile vouchers("BARE\\VOUCHERS.DAT", 64, {{1, 18, 0}});
  BareFile movements("BARE\\MOVES.DAT", 279, {{1, 32, RECMGR_KEY_DUPLICATES}});
  BareFile balances("BARE\\CASHBAL.DAT", 94, {{1, 31, 0}});
  for (BareFile* file : {&operations, &journal, &ledger, &vouchers, &movements, &balances}) {
    if (file->create_and_open() != 0) {
      state.SkipWithError("a bare file could not be made");
      return;
    }
  }
  // The two balances of the teller exist from the first posting of the day on.
  balances.insert(1);
  balances.insert(2);
  std::uint64_t serial = 0;
  std::int64_t done = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    int failed = operations.insert(++serial);
    for (int i = 0; i < 6; ++i) failed |= journal.insert(++serial);
    for (int i = 0; i < 4; ++i) failed |= ledger.insert(++serial);
    failed |= vouchers.insert(++serial);
    failed |= movements.insert(++serial);
    failed |= movements.insert(++serial);
    failed |= balances.read_and_update(1);
    failed |= balances.read_and_update(2);
    if (failed != 0) {
      state.SkipWithError("a bare write failed");
      return;
    }
    ++done;
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  g_bare_ns =
      static_cast<double>(std::chrono::nanoseconds(elapsed).count()) / static_cast<double>(done);
}

void BM_ModuleLibraryLoads(benchmark::State& state) {
  cambio::fx::LibraryLoad load;
  cambio::fx::load_module_libraries(load);  // the first round finds the files
  const auto start = std::chrono::steady_clock::now();
  std::int64_t done = 0;
  for (auto _ : state) {
    cambio::fx::load_module_libraries(load);
    benchmark::DoNotOptimize(load.handle());
    ++done;
  }
  g_loads_ns = static_cast<double>(
                   std::chrono::nanoseconds(std::chrono::steady_clock::now() - start).count()) /
               static_cast<double>(done);
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path root;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.rfind("--data=", 0) == 0) {
      root = std::string(arg.substr(7));
    } else if (arg.rfind("--postings=", 0) == 0) {
      g_postings = std::stoll(std::string(arg.substr(11)));
    } else {
      rest.push_back(argv[i]);
    }
  }
  bool remove_root = false;
  if (root.empty()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "posting-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      return 1;
    }
    root = pattern;
    remove_root = true;
  }
  std::filesystem::create_directories(root);
  rt_set_root(root.c_str());
  rt_set_module_path(CAMBIO_MODULE_DIR);

  benchmark::RegisterBenchmark("BM_PostPurchase", BM_PostPurchase)
      ->Iterations(g_postings)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_BareWritesOfAPosting", BM_BareWritesOfAPosting)
      ->Iterations(g_postings)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ModuleLibraryLoads", BM_ModuleLibraryLoads)->UseRealTime();
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  if (g_posting_ns > 0 && g_bare_ns > 0) {
    std::printf("\nposting (ZUVOR02, journal on)      %10.0f us   %8.1f postings/s\n",
                g_posting_ns / 1000, 1e9 / g_posting_ns);
    std::printf("its record writes, bare             %10.0f us\n", g_bare_ns / 1000);
    std::printf("posting / bare writes               %10.2fx\n", g_posting_ns / g_bare_ns);
    std::printf(
        "53 library loads, once              %10.2f us   (%.3f%% of a posting; five per "
        "posting)\n",
        g_loads_ns / 1000, 100.0 * 5 * g_loads_ns / g_posting_ns);
  }
  if (remove_root) std::filesystem::remove_all(root);
  return 0;
}
