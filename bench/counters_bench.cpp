// Counters posting at once into one branch's files: N processes (1, 2, 4, 8 by default), each a
// teller of branch 0001 with a station, user and journal id of its own, post K purchases each
// through ZUVOR02 and the reference host, journal on, as posting_bench does for one. Prints, for
// each N, the postings a second of all the processes together and of one process, and the total
// against that of one process.
//
// On LMDB files the processes share the branch's files on this machine, and the writers of one
// file take turns on its writer lock; on a root that keeps one store (recmgr.toml: layout =
// "one-store") the root has one writer at a time; on a root whose recmgr.toml names PostgreSQL
// they share the server. After each round every operation is looked for: the operations file must
// hold each transaction number of the round exactly once, the ledger four lines of each, and each
// teller's dollar balance the sum of the teller's purchases. A round that fails a check prints
// MISSED (an operation not on file, or its lines or balance short) or ERROR (a posting refused, an
// operation on file twice, a process that failed) and the program ends with exit code 1.
//
// Run: cmake --preset release && cmake --build --preset release --target counters_bench &&
//      build/release/bin/counters_bench [--data=FOLDER] [--processes=1,2,4,8] [--postings=K]
//                                       [--transaction]
// --data: the data root (default: a new folder under the temporary folder, removed at the end);
//         a root that holds recmgr.toml keeps its files where it says;
// --postings: purchases each process posts in a round (default 100), after one it posts before
//             the round starts (its files opened, its libraries loaded), which is checked too;
// --transaction: every posting of a round inside Begin and End Transaction (the posting commits
//                whole); the one before the round runs without;
// --figures=FILE: also writes "counters_N total_per_second per_process_per_second" lines.
// After the table it gives the project's targets for 8 counters: on a root that keeps one
// store, at least 251 postings a second in all; on PostgreSQL, the total at least 4 times one
// counter's.
// Each process is this program again, started with --child=... (not for use by hand).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "apps/cambio/counter/branch_setup.hpp"
#include "apps/cambio/counter/counter.hpp"
#include "apps/cambio/counter/session.hpp"
#include "bench/branch_operations.hpp"
#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "records/cash_balance.hpp"
#include "records/exchange_amounts.hpp"
#include "runtime/fields/copy.hpp"

extern char** environ;

namespace {

using cambio::bench::File;
using cambio::bench::path44;
using cambio::bench::seconds_since;

namespace ea = cambio::records::exchange_amounts;
namespace cb = cambio::records::cash_balance;

constexpr char kOperationsPath[] = "C:\\CAMBIO\\DATA\\ZUVOA02.DAT";
constexpr char kLedgerPath[] = "HOST\\LEDGER.DAT";
constexpr char kBalancesPath[] = "HOST\\CASHBAL.DAT";
constexpr std::size_t kLedgerLength = 425;
constexpr int kLedgerLinesPerPosting = 4;  // the branch's accounting layout 1
// The purchase every counter posts: 100.00 dollars at 3.756.
constexpr std::int64_t kDollarCents = 10000;
// The setup's own posting, which makes every file before the first round.
constexpr std::uint64_t kSetupTransaction = 999999;
// A process that has not finished a round in this time is stuck: it ends, and its round fails.
constexpr unsigned kChildSeconds = 900;
// The project's targets for 8 counters: on one store, postings a second in all; on PostgreSQL,
// the total against one counter's.
constexpr int kTargetCounters = 8;
constexpr double kOneStoreTargetPerSecond = 251;
constexpr double kPostgresqlTargetScaling = 4.0;

// --transaction: every posting of a round inside Begin and End Transaction.
bool g_in_transaction = false;

// The teller of process p in round r: user and station of their own in every round, so that a
// round's balances hold that round's purchases alone.
int teller_of(int round, int process) { return 1000 + round * 100 + process; }

std::string digits(std::uint64_t value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*llu", width, static_cast<unsigned long long>(value));
  return text;
}

void set_up_runtime(const std::string& root) {
  rt_set_root(root.c_str());
  rt_set_module_path(CAMBIO_MODULE_DIR);
}

// ---------------------------------------------------------------------------------------------
// The processes.

// --child=setup: the branch, and one posting that makes the files the rounds write.
int child_setup() {
  cambio::app::Session session;
  if (cambio::app::set_up_branch(session) != 0) {
    std::fprintf(stderr, "counters_bench: the branch could not be set up\n");
    return 1;
  }
  cambio::app::Counter counter(session);
  const auto outcome =
      counter.post({"01", "840", "100.00", "3.75600", "", digits(kSetupTransaction, 6), "CI",
                    "4711000001", "ANA PEREZ", "", ""});
  if (!outcome.loaded || outcome.error_flag != "0") {
    std::fprintf(stderr, "counters_bench: the setup's posting was refused\n");
    return 1;
  }
  return 0;
}

// A call of the record manager that names no file: Begin, End or Abort Transaction.
int transaction_call(std::int16_t op) {
  File none;
  std::array<char, 64> buffer{};
  return none.call(op, buffer.data(), 0, buffer.data(), 0);
}

// --child=post: one counter. Posts its first transaction, says "ready", waits until standard
// input closes, posts the rest and says "done ACCEPTED REFUSED SECONDS". In a transaction, each
// posting of the round runs inside Begin and End Transaction; one refused is undone with Abort.
int child_post(int teller, std::uint64_t first, std::int64_t postings, bool in_transaction) {
  alarm(kChildSeconds);
  cambio::app::SessionSettings settings;
  settings.station = "CAJA" + digits(static_cast<std::uint64_t>(teller), 4);
  settings.user_code = digits(static_cast<std::uint64_t>(teller), 8);
  settings.audit_id = settings.station;
  cambio::app::Session session(settings);
  if (rt_load_library("keplservice.dll") == nullptr ||
      rt_load_library("trevandolimaxeur-01.dll") == nullptr) {
    std::fprintf(stderr, "counters_bench: the module or the host library cannot be loaded\n");
    return 1;
  }
  using Prepare = int (*)(void*);
  auto* prepare = reinterpret_cast<Prepare>(rt_resolve("CAMBIO_HOST_PREPARE_JOURNAL"));
  if (prepare == nullptr || prepare(session.common()) != 0) {
    std::fprintf(stderr, "counters_bench: the posting journal cannot be prepared\n");
    return 1;
  }
  cambio::app::Counter counter(session);
  auto post = [&](std::uint64_t transaction, bool transacted) {
    if (transacted && transaction_call(RECMGR_OP_BEGIN_TRANSACTION) != 0) return false;
    const auto outcome = counter.post({"01", "840", "100.00", "3.75600", "", digits(transaction, 6),
                                       "CI", "4711000001", "ANA PEREZ", "", ""});
    const bool accepted = outcome.loaded && outcome.error_flag == "0";
    if (!transacted) return accepted;
    if (!accepted) {
      transaction_call(RECMGR_OP_ABORT_TRANSACTION);
      return false;
    }
    return transaction_call(RECMGR_OP_END_TRANSACTION) == 0;
  };
  std::int64_t accepted = 0;
  std::int64_t refused = 0;
  // The first posting, before the round, is posted as the round's are: it opens every file of
  // the posting in this process, untimed.
  (post(first, in_transaction) ? accepted : refused) += 1;
  std::printf("ready\n");
  std::fflush(stdout);
  char go = 0;
  while (::read(STDIN_FILENO, &go, 1) > 0) {
  }
  const auto start = std::chrono::steady_clock::now();
  for (std::int64_t i = 1; i <= postings; ++i) {
    (post(first + static_cast<std::uint64_t>(i), in_transaction) ? accepted : refused) += 1;
  }
  const double seconds = seconds_since(start);
  std::printf("done %lld %lld %.6f\n", static_cast<long long>(accepted),
              static_cast<long long>(refused), seconds);
  std::fflush(stdout);
  return 0;
}

// Every record of a file in the order of key 0, read only: false (and a message) on a failure.
template <class Visit>
bool walk(const char* host_path, std::size_t record_length, Visit visit) {
  File file;
  std::string path = path44(host_path);
  int status = file.call(RECMGR_OP_OPEN, path.data(), 0, path.data(), RECMGR_MODE_READ_ONLY);
  if (status != 0) {
    std::fprintf(stderr, "counters_bench: %s does not open (status %d)\n", host_path, status);
    return false;
  }
  std::string record(record_length, ' ');
  std::array<char, 256> key{};
  std::int16_t op = RECMGR_OP_GET_FIRST;
  while ((status = file.call(op, record.data(), static_cast<std::int16_t>(record.size()),
                             key.data(), 0)) == 0) {
    visit(record);
    op = RECMGR_OP_GET_NEXT;
  }
  file.call(RECMGR_OP_CLOSE, path.data(), 0, path.data(), 0);
  if (status != RECMGR_STATUS_END_OF_FILE) {
    std::fprintf(stderr, "counters_bench: a walk over %s stopped with status %d\n", host_path,
                 status);
    return false;
  }
  return true;
}

std::uint64_t number_at(const std::string& record, std::size_t offset, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t at = offset; at < offset + width; ++at) {
    const char c = record[at];
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

// --child=check: the round's operations, ledger lines and balances. Prints "checked MISSING
// DOUBLED SHORT": operations not on file, on file more than once, and operations or tellers whose
// ledger lines or balance are not what their postings make.
int child_check(int round, int processes, std::uint64_t first, std::uint64_t per_process) {
  const std::uint64_t count = static_cast<std::uint64_t>(processes) * per_process;
  std::vector<int> operations(count, 0);
  std::vector<int> lines(count, 0);
  // The place of a transaction of the round among the counts; count when it is none of them.
  auto index = [&](std::uint64_t transaction) -> std::size_t {
    return transaction >= first && transaction < first + count
               ? static_cast<std::size_t>(transaction - first)
               : static_cast<std::size_t>(count);
  };
  bool read = walk(kOperationsPath, ea::kLength, [&](const std::string& record) {
    const std::size_t at = index(number_at(record, ea::transaction_number.offset, 6));
    if (at < count && record[ea::operation_state.offset] == '1') ++operations[at];
  });
  // The ledger's voucher key: branch (4), business date (8), transaction number (6).
  read = read && walk(kLedgerPath, kLedgerLength, [&](const std::string& record) {
           const std::size_t at = index(number_at(record, 12, 6));
           if (at < count) ++lines[at];
         });
  std::map<std::uint64_t, std::int64_t> dollars;  // cents by teller
  read = read && walk(kBalancesPath, cb::kLength, [&](std::string& record) {
           const cambio::fields::Record r(record.data(), record.size());
           if (number_at(record, cb::currency.offset, 3) != 840) return;
           const auto side_1 = cambio::fields::read(r, cb::side_1_total);
           const auto side_2 = cambio::fields::read(r, cb::side_2_total);
           dollars[number_at(record, cb::user_code.offset, 8)] +=
               static_cast<std::int64_t>(side_1.rescaled(2).units() + side_2.rescaled(2).units());
         });
  if (!read) return 1;
  long long missing = 0;
  long long doubled = 0;
  long long short_of = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (operations[i] == 0) ++missing;
    if (operations[i] > 1) ++doubled;
    if (operations[i] >= 1 && lines[i] != kLedgerLinesPerPosting) ++short_of;
  }
  for (int p = 0; p < processes; ++p) {
    const auto teller = static_cast<std::uint64_t>(teller_of(round, p));
    if (dollars[teller] != static_cast<std::int64_t>(per_process) * kDollarCents) ++short_of;
  }
  std::printf("checked %lld %lld %lld\n", missing, doubled, short_of);
  if (missing + doubled + short_of > 0) {
    for (std::uint64_t i = 0; i < count && i < 1000000; ++i) {
      if (operations[i] != 1 || lines[i] != kLedgerLinesPerPosting) {
        std::fprintf(stderr,
                     "counters_bench: transaction %06llu on file %d times, %d ledger lines\n",
                     static_cast<unsigned long long>(first + i), operations[i], lines[i]);
      }
    }
    for (int p = 0; p < processes; ++p) {
      const auto teller = static_cast<std::uint64_t>(teller_of(round, p));
      std::fprintf(stderr,
                   "counters_bench: teller %08llu: dollar balance %lld cents, %lld expected\n",
                   static_cast<unsigned long long>(teller), static_cast<long long>(dollars[teller]),
                   static_cast<long long>(per_process) * kDollarCents);
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The rounds, run from the parent.

std::string self_path() {
  std::array<char, 4096> path{};
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  return length > 0 ? std::string(path.data(), static_cast<std::size_t>(length)) : "";
}

struct Child {
  pid_t pid = -1;
  std::FILE* out = nullptr;  // its standard output
};

// Starts this program with ARGS; its standard input is STDIN_FD (or stays the parent's when -1)
// and its standard output a pipe.
bool spawn(const std::vector<std::string>& args, int stdin_fd, Child* child) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd, STDIN_FILENO);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const int failed = posix_spawn(&child->pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (failed != 0) {
    ::close(out[0]);
    std::fprintf(stderr, "counters_bench: cannot start %s: %s\n", argv[0], std::strerror(failed));
    return false;
  }
  child->out = ::fdopen(out[0], "r");
  return child->out != nullptr;
}

// Its next line of output, without the newline; empty at its end.
std::string line_of(Child& child) {
  std::array<char, 256> line{};
  if (std::fgets(line.data(), static_cast<int>(line.size()), child.out) == nullptr) return {};
  std::string text = line.data();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Waits for the child's end: true when it exited with 0.
bool finish(Child& child) {
  if (child.out != nullptr) std::fclose(child.out);
  child.out = nullptr;
  int status = 0;
  if (child.pid <= 0 || ::waitpid(child.pid, &status, 0) != child.pid) return false;
  child.pid = -1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

enum class Storage { files, one_store, postgresql, unusable };

const char* storage_name(Storage storage) {
  switch (storage) {
    case Storage::files:
      return "LMDB files of their own";
    case Storage::one_store:
      return "one LMDB store (recmgr.mdb)";
    case Storage::postgresql:
      return "PostgreSQL";
    case Storage::unusable:
      break;
  }
  return "settings the record manager cannot use";
}

struct Round {
  int processes = 0;
  double total_per_second = 0;
  double per_process_per_second = 0;
  long long refused = 0;
  long long missing = 0, doubled = 0, short_of = 0;
  bool failed = false;  // a process did not run its round through
};

Round run_round(const std::string& self, const std::string& root, int round, int processes,
                std::uint64_t first, std::int64_t postings) {
  Round result;
  result.processes = processes;
  int go[2];
  if (::pipe2(go, O_CLOEXEC) != 0) {
    result.failed = true;
    return result;
  }
  const auto per_process = static_cast<std::uint64_t>(postings) + 1;
  std::vector<Child> children(static_cast<std::size_t>(processes));
  for (int p = 0; p < processes; ++p) {
    const std::uint64_t from = first + static_cast<std::uint64_t>(p) * per_process;
    if (!spawn({self, "--child=post", "--data=" + root,
                "--teller=" + std::to_string(teller_of(round, p)),
                "--first=" + std::to_string(from), "--postings=" + std::to_string(postings),
                g_in_transaction ? "--transaction" : "--no-transaction"},
               go[0], &children[static_cast<std::size_t>(p)])) {
      result.failed = true;
    }
  }
  ::close(go[0]);
  for (Child& child : children) {
    if (child.pid > 0 && line_of(child) != "ready") result.failed = true;
  }
  // Every counter is ready: they start together when the pipe closes.
  const auto start = std::chrono::steady_clock::now();
  ::close(go[1]);
  double process_rates = 0;
  for (Child& child : children) {
    if (child.pid <= 0) continue;
    long long accepted = 0;
    long long refused = 0;
    double seconds = 0;
    const std::string done = line_of(child);
    if (std::sscanf(done.c_str(), "done %lld %lld %lf", &accepted, &refused, &seconds) != 3 ||
        seconds <= 0) {
      result.failed = true;
    } else {
      result.refused += refused;
      process_rates += static_cast<double>(postings) / seconds;
    }
  }
  const double wall = seconds_since(start);
  for (Child& child : children) {
    if (!finish(child)) result.failed = true;
  }
  result.total_per_second = static_cast<double>(processes * postings) / wall;
  result.per_process_per_second = process_rates / processes;

  Child check;
  if (!spawn({self, "--child=check", "--data=" + root, "--round=" + std::to_string(round),
              "--processes=" + std::to_string(processes), "--first=" + std::to_string(first),
              "--postings=" + std::to_string(postings)},
             -1, &check)) {
    result.failed = true;
    return result;
  }
  const std::string checked = line_of(check);
  if (!finish(check) || std::sscanf(checked.c_str(), "checked %lld %lld %lld", &result.missing,
                                    &result.doubled, &result.short_of) != 3) {
    std::fprintf(stderr, "counters_bench: the check of round %d failed\n", round);
    result.failed = true;
  }
  return result;
}

std::vector<int> parse_counts(std::string_view text) {
  std::vector<int> counts;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string item(text.substr(0, comma));
    char* end = nullptr;
    const long value = std::strtol(item.c_str(), &end, 10);
    if (item.empty() || *end != '\0' || value < 1 || value > 64) return {};  // 64 tellers a round
    if (counts.size() == 88) return {};  // the rounds' tellers have four digits
    counts.push_back(static_cast<int>(value));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root_text, child, figures;
  std::vector<int> counts = {1, 2, 4, 8};
  long long postings = 100, teller = 0, round = 0, processes = 0;
  unsigned long long first = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string_view name, std::string_view* out) {
      if (arg.substr(0, name.size()) != name) return false;
      *out = arg.substr(name.size());
      return true;
    };
    auto number = [](std::string_view text, long long* out) {
      const std::string copy(text);
      char* end = nullptr;
      *out = std::strtoll(copy.c_str(), &end, 10);
      return !copy.empty() && *end == '\0';
    };
    std::string_view v;
    bool ok = true;
    long long n = 0;
    if (value("--data=", &v)) {
      root_text = v;
    } else if (value("--child=", &v)) {
      child = v;
    } else if (value("--figures=", &v)) {
      figures = v;
    } else if (value("--processes=", &v)) {
      counts = parse_counts(v);
      ok = !counts.empty();
      if (ok) processes = counts.front();
    } else if (value("--postings=", &v)) {
      ok = number(v, &postings) && postings >= 1;
    } else if (value("--teller=", &v)) {
      ok = number(v, &teller) && teller >= 1 && teller <= 9999;
    } else if (value("--round=", &v)) {
      ok = number(v, &round) && round >= 0 && round < 89;
    } else if (value("--first=", &v)) {
      ok = number(v, &n) && n >= 1;
      first = static_cast<unsigned long long>(n);
    } else if (arg == "--transaction" || arg == "--no-transaction") {
      g_in_transaction = arg == "--transaction";
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr,
                   "counters_bench: bad argument '%s'\nusage: counters_bench [--data=FOLDER] "
                   "[--processes=N,N,...] [--postings=K] [--transaction] [--figures=FILE]\n",
                   argv[i]);
      return 2;
    }
  }

  if (!child.empty()) {
    if (root_text.empty()) return 2;
    set_up_runtime(root_text);
    if (child == "setup") return child_setup();
    if (child == "post") {
      return child_post(static_cast<int>(teller), first, postings, g_in_transaction);
    }
    if (child == "check") {
      return child_check(static_cast<int>(round), static_cast<int>(processes), first,
                         static_cast<std::uint64_t>(postings) + 1);
    }
    return 2;
  }

  // Six digits hold every transaction number of the run, the setup's last.
  long long total = 0;
  for (int count : counts) total += count * (postings + 1);
  if (total >= static_cast<long long>(kSetupTransaction)) {
    std::fprintf(stderr, "counters_bench: %lld postings do not fit six-digit transaction numbers\n",
                 total);
    return 2;
  }
  std::filesystem::path root = root_text;
  bool remove_root = false;
  if (root.empty()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "counters-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      return 1;
    }
    root = pattern;
    remove_root = true;
  }
  std::filesystem::create_directories(root);
  root = std::filesystem::absolute(root);
  const std::string self = self_path();

  Child setup;
  std::printf("setting up branch 0001 in %s\n", root.c_str());
  std::fflush(stdout);
  if (!spawn({self, "--child=setup", "--data=" + root.string()}, -1, &setup)) return 1;
  std::string setup_output;
  for (std::string line = line_of(setup); !line.empty(); line = line_of(setup)) {
    setup_output += line + "\n";
  }
  if (!finish(setup)) {
    std::fputs(setup_output.c_str(), stderr);
    std::fprintf(stderr, "counters_bench: ERROR: the branch could not be set up\n");
    return 1;
  }
  // Where the setup put the files, as the record manager reads the root's settings: on a server
  // or in the root's one store (which the setup made), or in files of their own.
  set_up_runtime(root.string());
  const int shared = recmgr_files_on_server();
  const Storage storage = shared < 0    ? Storage::unusable
                          : shared == 0 ? Storage::files
                          : std::filesystem::exists(root / RECMGR_ROOT_STORE_NAME)
                              ? Storage::one_store
                              : Storage::postgresql;
  std::printf("storage: %s; %s\n", storage_name(storage),
              g_in_transaction ? "every posting in a transaction (Begin, the posting, End)"
                               : "no transaction");

  std::printf("%-9s %10s %12s %14s %10s  %s\n", "counters", "postings", "total /s",
              "per process /s", "vs 1", "check");
  std::vector<Round> rounds;
  std::uint64_t next = 1;
  bool all_good = true;
  double single = 0;
  for (std::size_t r = 0; r < counts.size(); ++r) {
    const int n = counts[r];
    const Round result = run_round(self, root.string(), static_cast<int>(r), n, next, postings);
    next += static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(postings + 1);
    if (n == 1 && single == 0 && !result.failed) single = result.total_per_second;
    std::string verdict = "ok";
    if (result.failed || result.refused > 0 || result.doubled > 0) {
      verdict = "ERROR";
    } else if (result.missing > 0 || result.short_of > 0) {
      verdict = "MISSED";
    }
    if (verdict != "ok") {
      all_good = false;
      verdict += " (" + std::to_string(result.refused) + " refused, " +
                 std::to_string(result.missing) + " not on file, " +
                 std::to_string(result.doubled) + " twice, " + std::to_string(result.short_of) +
                 " short in ledger or balance" + (result.failed ? ", a process failed" : "") + ")";
    }
    char scaling[32] = "-";
    if (single > 0)
      std::snprintf(scaling, sizeof scaling, "%.2fx", result.total_per_second / single);
    std::printf("%-9d %10lld %12.1f %14.1f %10s  %s\n", n, n * postings, result.total_per_second,
                result.per_process_per_second, scaling, verdict.c_str());
    std::fflush(stdout);
    rounds.push_back(result);
  }
  // The targets, on the round of 8 counters; a round whose check failed meets none.
  for (const Round& result : rounds) {
    if (result.processes != kTargetCounters) continue;
    const bool checked = !result.failed && result.refused == 0 && result.missing == 0 &&
                         result.doubled == 0 && result.short_of == 0;
    if (storage == Storage::one_store) {
      std::printf(
          "%d counters on one store, in all: %.1f postings/s (target at least %.0f: %s)\n",
          kTargetCounters, result.total_per_second, kOneStoreTargetPerSecond,
          checked && result.total_per_second >= kOneStoreTargetPerSecond ? "met" : "MISSED");
    } else if (storage == Storage::postgresql && single > 0) {
      const double scaling = result.total_per_second / single;
      std::printf("%d counters on PostgreSQL against 1: %.2fx (target at least %.0fx: %s)\n",
                  kTargetCounters, scaling, kPostgresqlTargetScaling,
                  checked && scaling >= kPostgresqlTargetScaling ? "met" : "MISSED");
    }
    break;
  }
  if (!figures.empty()) {
    std::FILE* out = std::fopen(figures.c_str(), "w");
    if (out == nullptr) {
      std::perror(figures.c_str());
      return 1;
    }
    for (const Round& result : rounds) {
      std::fprintf(out, "counters_%d %.3f %.3f%s\n", result.processes, result.total_per_second,
                   result.per_process_per_second, result.failed ? " failed" : "");
    }
    std::fclose(out);
  }
  if (remove_root) std::filesystem::remove_all(root);
  return all_good ? 0 : 1;
}
