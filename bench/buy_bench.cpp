// What one `cambio buy` costs as the day grows: the counter's posting act (apps/cambio/counter/
// posting_act.hpp, the act the command runs: files made ready, the transaction with the counter's
// number, ZUVOR02, the keyed read back, the commit, the voucher printed and named) timed on a
// fresh root and on a root whose business day already holds 100,000 operations, each with its
// four ledger lines and a voucher in the spool. The two figures should be alike: nothing a
// posting does walks the operations file, the ledger or the spool.
//
// Beside them, as the peer: one walk of what the counter walked for every posting before the
// act (the operations file through ZUVOA02, the ledger, the spool's listing) on the full root.
//
// Run: cmake --preset release && cmake --build --preset release --target buy_bench &&
//      build/release/bin/buy_bench [--data=FOLDER] [--postings=N] [--operations=N]
//      [--layout=one-store|files]
// --data: where the two roots go (default: a new folder under the temporary folder, removed at
//         the end); --postings: purchases timed on each root (default 200, after 5 untimed);
// --operations: the full root's operations of the day (default 100000; at most 8 x 99999);
// --layout: where the roots keep their record files (default one-store, as `cambio init` makes).
// Each root is measured in a process of its own.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "apps/cambio/counter/branch_config.hpp"
#include "apps/cambio/counter/branch_setup.hpp"
#include "apps/cambio/counter/counter.hpp"
#include "apps/cambio/counter/operations_walk.hpp"
#include "apps/cambio/counter/posting_act.hpp"
#include "apps/cambio/counter/session.hpp"
#include "bench/branch_operations.hpp"
#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "host/accounting/ledger_record.hpp"
#include "host/files/record_walk.hpp"
#include "host/printing/spool_folder.hpp"
#include "records/exchange_amounts.hpp"
#include "runtime/fields/copy.hpp"

namespace {

namespace ea = cambio::records::exchange_amounts;
using cambio::bench::File;
using cambio::bench::path44;
using cambio::bench::seconds_since;

constexpr char kClock[] = "2026010110000000";  // the business day the full root's operations fill
constexpr std::size_t kLedgerLength = 425;
constexpr int kBatch = 1000;  // operations written in one transaction while the root is filled

struct Figures {
  double median_ms = 0;
  double mean_ms = 0;
  double walk_ms = 0;  // the peer; 0 when not measured
  int failed = 0;
};

int transaction_call(int operation) {
  File none;
  char data[1] = {0};
  char key[1] = {0};
  return none.call(static_cast<std::int16_t>(operation), data, 0, key, 0);
}

// The day's operations of counters 2 to 9, with their ledger lines, and a voucher each in the
// spool, as a day of that many postings leaves them.
bool fill(const std::filesystem::path& root, int operations) {
  File ops, ledger;
  ops.path = path44("C:\\CAMBIO\\DATA\\ZUVOA02.DAT");
  ledger.path = path44(cambio::host::ledger::kPath);
  std::string record(ea::kLength, ' ');
  if (ops.call(RECMGR_OP_OPEN, record.data(), 0, ops.path.data(), 0) != 0 ||
      ledger.call(RECMGR_OP_OPEN, record.data(), 0, ledger.path.data(), 0) != 0) {
    std::fprintf(stderr, "buy_bench: the root's files cannot be opened\n");
    return false;
  }
  std::string key(255, ' ');
  for (int first = 0; first < operations; first += kBatch) {
    if (transaction_call(RECMGR_OP_BEGIN_TRANSACTION) != 0) return false;
    for (int i = first; i < std::min(first + kBatch, operations); ++i) {
      char transaction[16];
      std::snprintf(transaction, sizeof transaction, "%d%05d", 2 + i % 8, (i / 8 + 1) % 100'000);
      record = cambio::bench::operation(static_cast<std::uint64_t>(i), 1u << 30);
      cambio::fields::write(cambio::fields::Record(record.data(), record.size()),
                            cambio::fields::as_text(ea::transaction_number), transaction);
      int status = ops.call(RECMGR_OP_INSERT, record.data(), ea::kLength, key.data(), 0);
      for (int line = 1; status == 0 && line <= 4; ++line) {
        std::string entry(kLedgerLength, ' ');
        char voucher[48];
        std::snprintf(voucher, sizeof voucher, "000120260101%s%03d", transaction, line);
        entry.replace(0, 21, voucher);
        status = ledger.call(RECMGR_OP_INSERT, entry.data(), kLedgerLength, key.data(), 0);
      }
      if (status != 0) {
        std::fprintf(stderr, "buy_bench: operation %d cannot be written: status %d\n", i, status);
        transaction_call(RECMGR_OP_ABORT_TRANSACTION);
        return false;
      }
    }
    if (transaction_call(RECMGR_OP_END_TRANSACTION) != 0) return false;
  }
  ops.call(RECMGR_OP_CLOSE, record.data(), 0, ops.path.data(), 0);
  ledger.call(RECMGR_OP_CLOSE, record.data(), 0, ledger.path.data(), 0);
  const std::filesystem::path spool = root / "HOST" / "SPOOL";
  std::filesystem::create_directories(spool);
  for (int i = 1; i <= operations; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "CAJA0002-20260101-10000000-0138-%06d.TXT", i);
    std::ofstream(spool / name) << "VOUCHER " << i << "\n";
  }
  std::ofstream(spool / "SEQUENCE") << std::to_string(operations) << "\n";
  return true;
}

// What the counter walked for each posting before: the operations file, the ledger, the spool.
double walk_once(cambio::app::Session& session) {
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t seen = 0;
  cambio::app::walk_operations(session, [&](const std::string&) { return ++seen != 0; });
  cambio::host::for_each_record(session.common(), cambio::host::ledger::kFile, 0,
                                [&](std::span<const char>) { return ++seen != 0; });
  seen += cambio::host::spool::list_spool_files().files.size();
  return seconds_since(start) * 1000;
}

// Runs in a process of its own: the root made, filled, and the purchases timed.
Figures measure(const std::filesystem::path& root, int operations, int postings,
                const std::string& layout) {
  Figures figures;
  std::filesystem::create_directories(root);
  std::ofstream(root / "recmgr.toml") << "[storage]\nlayout = \"" << layout << "\"\n";
  rt_set_root(root.c_str());
  rt_set_module_path(CAMBIO_MODULE_DIR);
  rt_set_clock(kClock);
  const cambio::app::BranchConfig branch = cambio::app::demo_branch();
  cambio::app::Session session(cambio::app::session_settings(branch, branch.counters.front()));
  std::FILE* quiet = std::freopen("/dev/null", "w", stdout);  // the set-up's list of steps
  const int made = cambio::app::set_up_branch(session, branch);
  if (quiet == nullptr || made != 0) {
    figures.failed = 1;
    return figures;
  }
  if (operations > 0 && !fill(root, operations)) {
    figures.failed = 1;
    return figures;
  }
  auto* prepare = reinterpret_cast<int (*)(void*)>(rt_resolve("CAMBIO_HOST_PREPARE_JOURNAL"));
  if (prepare == nullptr || prepare(session.common()) != 0) {
    figures.failed = 1;
    return figures;
  }
  if (operations > 0) figures.walk_ms = walk_once(session);

  cambio::app::PostingAct act(session, branch, branch.counters.front());
  const cambio::app::CounterOperation purchase{"01", "840",        "100.00",    "3.75600", "", "",
                                               "CI", "4711000001", "ANA PEREZ", "",        ""};
  std::vector<double> times;
  for (int n = -5; n < postings; ++n) {
    const auto start = std::chrono::steady_clock::now();
    const cambio::app::PostingResult result = act.post(purchase);
    const double ms = seconds_since(start) * 1000;
    if (result.status != cambio::app::PostingStatus::kPosted) {
      std::fprintf(stderr, "buy_bench: a purchase was not posted: %s\n", result.reason.c_str());
      ++figures.failed;
      continue;
    }
    if (n >= 0) times.push_back(ms);
  }
  if (times.empty()) return figures;
  std::sort(times.begin(), times.end());
  figures.median_ms = times[times.size() / 2];
  double sum = 0;
  for (const double t : times) sum += t;
  figures.mean_ms = sum / static_cast<double>(times.size());
  return figures;
}

// measure() in a child process, its figures read back through a pipe.
Figures measure_apart(const std::filesystem::path& root, int operations, int postings,
                      const std::string& layout) {
  int pipe_fds[2];
  Figures figures;
  figures.failed = 1;
  if (::pipe(pipe_fds) != 0) return figures;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return figures;
  if (child == 0) {
    ::close(pipe_fds[0]);
    const Figures measured = measure(root, operations, postings, layout);
    const bool sent =
        ::write(pipe_fds[1], &measured, sizeof measured) == static_cast<ssize_t>(sizeof measured);
    ::_exit(sent ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  Figures got;
  const bool read_whole = ::read(pipe_fds[0], &got, sizeof got) == static_cast<ssize_t>(sizeof got);
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return read_whole ? got : figures;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path data;
  int postings = 200;
  int operations = 100'000;
  std::string layout = "one-store";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.rfind("--layout=", 0) == 0) {
      layout = std::string(arg.substr(9));
    } else if (arg.rfind("--data=", 0) == 0) {
      data = std::string(arg.substr(7));
    } else if (arg.rfind("--postings=", 0) == 0) {
      postings = std::stoi(std::string(arg.substr(11)));
    } else if (arg.rfind("--operations=", 0) == 0) {
      operations = std::stoi(std::string(arg.substr(13)));
    } else {
      std::fprintf(stderr, "buy_bench: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (postings < 1 || operations < 1 || operations > 8 * 99'999) {
    std::fprintf(stderr, "buy_bench: --postings and --operations must be above 0\n");
    return 2;
  }
  bool remove_data = false;
  if (data.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "buy-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      return 1;
    }
    data = pattern;
    remove_data = true;
  }
  const Figures empty = measure_apart(data / "EMPTY", 0, postings, layout);
  const Figures full = measure_apart(data / "FULL", operations, postings, layout);
  if (remove_data) std::filesystem::remove_all(data);
  if (empty.failed != 0 || full.failed != 0) {
    std::fprintf(stderr, "buy_bench: a root could not be measured\n");
    return 1;
  }
  std::printf("cambio buy's posting act, %d purchases each (median, mean):\n", postings);
  std::printf("  fresh root                           %8.2f ms  %8.2f ms\n", empty.median_ms,
              empty.mean_ms);
  std::printf("  root whose day holds %7d ops     %8.2f ms  %8.2f ms\n", operations, full.median_ms,
              full.mean_ms);
  std::printf("  full / fresh                         %8.2fx\n", full.median_ms / empty.median_ms);
  std::printf("peer: one walk of the operations, the ledger and the spool of the full root\n");
  std::printf("  (what every posting walked before)   %8.2f ms\n", full.walk_ms);
  return 0;
}
