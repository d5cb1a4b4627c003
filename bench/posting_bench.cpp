// One purchase posting ZUVOR02 through the reference host, journal on, synced, on each way a
// data root can keep its record files, against the bare record writes one posting makes
// (bench/posting_files.hpp) and against SQLite doing those writes in one transaction:
//   - files of their own (LMDB files below the root; recmgr.toml: layout = "files"), no
//     transaction: every write synced alone;
//   - one store (recmgr.toml: layout = "one-store"), the posting inside one record-manager
//     transaction (Begin, the posting, End): one synced commit;
//   - PostgreSQL, without a transaction and inside one, when a server is at hand: the tests'
//     server named by CAMBIO_TEST_PG_ENV (its settings file), or the one the PG* variables name
//     (bench/compare_backends.sh starts a durable one and exports them);
//   - SQLite, WAL, synchronous=FULL: one transaction doing the same row writes with the same
//     keys, in the same folder (when the build found SQLite).
// Each case runs in a process of its own (this program again, with --case=NAME), posting into a
// root of its own below the folder (a schema of its own on the server): the host keeps files
// open from one call to the next, so one process keeps to one root.
// It prints each figure and the ratios against the project's targets: a posting at least 4
// times faster than 5.5 ms on LMDB and within 2 times of SQLite's transaction; on PostgreSQL at
// least 1.5 times faster than 6.6 ms. A figure taken on a server that does not wait for its disk
// (fsync off, as the tests' server runs) is shown, not judged.
//
// Run: cmake --preset release && cmake --build --preset release --target posting_bench &&
//      build/release/bin/posting_bench [--data=FOLDER] [--postings=N] [--figures=FILE]
//                                      [--cases=NAME,...] [Google Benchmark's flags]
// --data: the folder of the roots, one made anew below it for each case (default: a new folder
//         under the temporary folder, removed at the end);
// --figures: also writes "name nanoseconds" lines there (bench/compare_backends.sh reads them);
// --cases: the cases to run, of files, one_store_transaction, postgresql,
//          postgresql_transaction, sqlite, and for a closer look files_transaction and
//          one_store (default: all but the last two; the PostgreSQL ones when a server is at
//          hand).
// It ends with exit code 1 when a case that could run failed, or a check of what a case left on
// file failed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "apps/cambio/counter/branch_setup.hpp"
#include "apps/cambio/counter/counter.hpp"
#include "apps/cambio/counter/session.hpp"
#include "bench/posting_files.hpp"
#if CAMBIO_HAVE_SQLITE
#include "bench/sqlite_peer.hpp"
#endif
#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "module/frame/library_load.hpp"
#include "module/frame/module_libraries.hpp"

extern char** environ;

namespace {

using cambio::bench::posting_files;
using cambio::bench::posting_writes;
using cambio::bench::PostingFile;
using cambio::bench::PostingWrite;

// The project's targets.
constexpr double kFilesPostingTodayMs = 5.5;       // files of their own, no transaction
constexpr double kPostgresqlPostingTodayMs = 6.6;  // PostgreSQL, no transaction
constexpr double kOneStoreSpeedUp = 4.0;           // at least, against kFilesPostingTodayMs
constexpr double kWithinSqlite = 2.0;              // at most, one store over SQLite
constexpr double kPostgresqlSpeedUp = 1.5;         // at least, against kPostgresqlPostingTodayMs

std::int64_t g_postings = 300;
std::filesystem::path g_folder;
bool g_failed = false;
std::map<std::string, double> g_ns;  // a posting (or one round of loads), by case

// ---------------------------------------------------------------------------------------------
// Where a case keeps its files.

enum class Storage { files, one_store, postgresql };

struct Server {
  bool reachable = false;
  bool durable = false;  // fsync and synchronous_commit on
  std::string about;     // its version and settings, or why there is none
};
Server g_server;

// Reads a settings file of NAME=VALUE lines (the tests' server's) into the environment.
bool use_settings_file(const char* name, std::string* problem) {
  std::ifstream file(name);
  if (!file) {
    *problem = std::string("cannot read ") + name;
    return false;
  }
  for (std::string line; std::getline(file, line);) {
    const std::size_t equals = line.find('=');
    if (line.empty()) continue;
    if (equals == std::string::npos || equals == 0) {
      *problem = std::string(name) + ": not a setting NAME=VALUE: \"" + line + "\"";
      return false;
    }
    ::setenv(line.substr(0, equals).c_str(), line.substr(equals + 1).c_str(), 1);
  }
  return true;
}

std::string query_value(PGconn* connection, const char* sql) {
  PGresult* result = PQexec(connection, sql);
  std::string value = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1
                          ? PQgetvalue(result, 0, 0)
                          : "?";
  PQclear(result);
  return value;
}

Server find_server() {
  Server server;
  const char* settings = std::getenv("CAMBIO_TEST_PG_ENV");
  if (settings != nullptr && *settings != '\0') {
    if (!use_settings_file(settings, &server.about)) return server;
  } else if (std::getenv("PGHOST") == nullptr) {
    server.about = "no server named (CAMBIO_TEST_PG_ENV or PGHOST)";
    return server;
  }
  PGconn* connection = PQconnectdb("");
  if (PQstatus(connection) != CONNECTION_OK) {
    server.about = PQerrorMessage(connection);
    while (!server.about.empty() && server.about.back() == '\n') server.about.pop_back();
    PQfinish(connection);
    return server;
  }
  const std::string fsync = query_value(connection, "SELECT current_setting('fsync')");
  const std::string sync = query_value(connection, "SELECT current_setting('synchronous_commit')");
  const std::string version = query_value(connection, "SELECT current_setting('server_version')");
  PQfinish(connection);
  server.reachable = true;
  server.durable = fsync == "on" && sync == "on";
  server.about =
      "PostgreSQL " + version + ", fsync " + fsync + ", synchronous_commit " + sync +
      (server.durable ? "" : ": its commits do not wait for the disk, its figures are not judged");
  return server;
}

// A new root for a case, below the folder, whose recmgr.toml chooses the storage; it becomes
// the current root. False when it cannot be made.
bool enter_root(const std::string& name, Storage storage) {
  const std::filesystem::path root = g_folder / name;
  std::error_code error;
  std::filesystem::remove_all(root, error);
  std::filesystem::create_directories(root, error);
  if (error) return false;
  {
    std::ofstream settings(root / "recmgr.toml");
    if (storage == Storage::files) {
      settings << "[storage]\nlayout = \"files\"\n";
    } else if (storage == Storage::one_store) {
      settings << "[storage]\nlayout = \"one-store\"\n";
    } else {
      // A schema of its own in every run: a server the tests keep may hold an earlier run's.
      std::string schema = "bench_posting_" + std::to_string(::getpid()) + "_" + name;
      for (char& c : schema) c = c == '-' ? '_' : c;
      settings << "[storage]\nbackend = \"postgresql\"\nconnection = \"\"\nschema = \"" << schema
               << "\"\n";
    }
    if (!settings) return false;
  }
  rt_set_root(root.c_str());
  return true;
}

// A call of the record manager that names no file: Begin, End or Abort Transaction.
int recmgr_plain(std::int16_t op) {
  std::array<char, RECMGR_POSITION_BLOCK_SIZE> block{};
  std::array<char, 64> buffer{};
  std::int16_t status = -1, length = 0, key = 0, arg = 0;
  RECMGR(&op, &status, block.data(), buffer.data(), &length, buffer.data(), &key, &arg, &arg);
  return status;
}

// The records a file of the current root holds (Stat), -1 when it cannot be read.
long long records_on_file(const char* host_path) {
  std::array<char, RECMGR_POSITION_BLOCK_SIZE> block{};
  std::string path(host_path);
  path.resize(44, ' ');
  std::array<char, 1024> spec{};
  std::int16_t op = RECMGR_OP_OPEN, status = -1, key = RECMGR_MODE_READ_ONLY, arg = 0;
  std::int16_t length = 0;
  RECMGR(&op, &status, block.data(), path.data(), &length, path.data(), &key, &arg, &arg);
  if (status != 0) return -1;
  op = RECMGR_OP_STAT;
  length = static_cast<std::int16_t>(spec.size());
  key = 0;
  RECMGR(&op, &status, block.data(), spec.data(), &length, path.data(), &key, &arg, &arg);
  const int stat_status = status;
  op = RECMGR_OP_CLOSE;
  RECMGR(&op, &status, block.data(), spec.data(), &length, path.data(), &key, &arg, &arg);
  if (stat_status != 0) return -1;
  std::uint32_t count = 0;
  std::memcpy(&count, spec.data() + 6, sizeof count);
  return count;
}

void fail(benchmark::State& state, const std::string& what) {
  g_failed = true;
  state.SkipWithError(what.c_str());
}

// ---------------------------------------------------------------------------------------------
// A posting.

struct PostingCase {
  const char* name;  // its figure's name, and its root's
  const char* what;
  Storage storage;
  bool transaction;  // Begin, the posting, End
  bool by_default;
};

// The cases on the record manager; "sqlite" is the peer's.
constexpr PostingCase kCases[] = {
    {"files", "files of their own, no transaction", Storage::files, false, true},
    {"one_store_transaction", "one store, in a transaction", Storage::one_store, true, true},
    {"postgresql", "PostgreSQL, no transaction", Storage::postgresql, false, true},
    {"postgresql_transaction", "PostgreSQL, in a transaction", Storage::postgresql, true, true},
    {"files_transaction", "files of their own, in a transaction", Storage::files, true, false},
    {"one_store", "one store, no transaction", Storage::one_store, false, false},
};
constexpr char kSqliteCase[] = "sqlite";

constexpr char kOperationsPath[] = "C:\\CAMBIO\\DATA\\ZUVOA02.DAT";

void BM_PostPurchase(benchmark::State& state, PostingCase c) {
  cambio::app::Session session;
  if (cambio::app::set_up_branch(session) != 0)
    return fail(state, "the branch could not be set up");
  const long long before = records_on_file(kOperationsPath);
  cambio::app::Counter counter(session);
  std::uint64_t transaction = 1;
  std::int64_t done = 0;
  std::string refused;
  std::chrono::steady_clock::duration ending{};  // in End Transaction: the commit
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    char number[8];
    std::snprintf(number, sizeof number, "%06llu",
                  static_cast<unsigned long long>(transaction++ % 999999 + 1));
    if (c.transaction && recmgr_plain(RECMGR_OP_BEGIN_TRANSACTION) != 0) {
      refused = "Begin Transaction was refused";
      break;
    }
    const auto outcome = counter.post(
        {"01", "840", "100.00", "3.75600", "", number, "CI", "4711000001", "ANA PEREZ", "", ""});
    const bool accepted = outcome.loaded && outcome.error_flag == "0";
    if (c.transaction) {
      const auto end_start = std::chrono::steady_clock::now();
      const int ended =
          recmgr_plain(accepted ? RECMGR_OP_END_TRANSACTION : RECMGR_OP_ABORT_TRANSACTION);
      ending += std::chrono::steady_clock::now() - end_start;
      if (accepted && ended != 0) {
        refused = "End Transaction answered " + std::to_string(ended);
        break;
      }
    }
    if (!accepted) {
      refused = "a posting was refused";
      break;
    }
    ++done;
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Every posting left its operation on file: a transaction that committed nothing would look
  // fast.
  const long long after = records_on_file(kOperationsPath);
  if (!refused.empty()) return fail(state, refused);
  if (before < 0 || after - (before < 0 ? 0 : before) != done) {
    return fail(state, "the operations file holds " + std::to_string(after - before) +
                           " new operations after " + std::to_string(done) + " postings");
  }
  g_ns[std::string("posting_") + c.name] =
      static_cast<double>(std::chrono::nanoseconds(elapsed).count()) / static_cast<double>(done);
  if (c.transaction) {
    g_ns[std::string("commit_") + c.name] =
        static_cast<double>(std::chrono::nanoseconds(ending).count()) / static_cast<double>(done);
  }
  state.counters["postings/s"] =
      benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
}

// ---------------------------------------------------------------------------------------------
// The bare writes of a posting, straight on the record manager.

class BareFile {
 public:
  explicit BareFile(const PostingFile& file) : file_(file), path_(file.host_path) {
    path_.resize(44, ' ');
    record_.assign(file.length, ' ');
  }
  ~BareFile() { call(RECMGR_OP_CLOSE, path_.data(), 0); }
  BareFile(const BareFile&) = delete;
  BareFile& operator=(const BareFile&) = delete;

  int create_and_open() {
    std::string spec(16 + 16 * file_.segments.size(), '\0');
    std::size_t keys = 0;
    for (const cambio::bench::Segment& s : file_.segments) {
      keys += (s.flags & RECMGR_KEY_SEGMENTED) ? 0 : 1;
    }
    put16(spec, 0, file_.length);
    put16(spec, 2, 4096);
    put16(spec, 4, static_cast<std::uint16_t>(keys));
    for (std::size_t i = 0; i < file_.segments.size(); ++i) {
      put16(spec, 16 + 16 * i, file_.segments[i].position);
      put16(spec, 18 + 16 * i, file_.segments[i].length);
      put16(spec, 20 + 16 * i, file_.segments[i].flags);
    }
    std::array<char, RECMGR_POSITION_BLOCK_SIZE> scratch{};
    std::string path = path_;
    std::int16_t op = RECMGR_OP_CREATE, status = -1, key = 0, arg = 0;
    std::int16_t spec_length = static_cast<std::int16_t>(spec.size());
    RECMGR(&op, &status, scratch.data(), spec.data(), &spec_length, path.data(), &key, &arg, &arg);
    if (status != 0) return status;
    return call(RECMGR_OP_OPEN, path.data(), RECMGR_MODE_NORMAL);
  }

  int insert(std::uint64_t serial) {
    cambio::bench::stamp_posting_record(record_, serial);
    return call(RECMGR_OP_INSERT, record_.data(), 0);
  }
  int read_and_update(std::uint64_t serial, std::uint64_t round) {
    cambio::bench::stamp_posting_record(record_, serial);
    const int status = call(RECMGR_OP_GET_EQUAL, record_.data(), 0);
    if (status != 0) return status;
    cambio::bench::change_posting_record(record_, round);
    return call(RECMGR_OP_UPDATE, record_.data(), 0);
  }

 private:
  static void put16(std::string& out, std::size_t at, std::uint16_t value) {
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>(value >> 8);
  }
  int call(std::int16_t op, char* key_buffer, std::int16_t key_number) {
    std::int16_t status = -1, arg = 0;
    std::int16_t data_length = static_cast<std::int16_t>(file_.length);
    RECMGR(&op, &status, block_.data(), record_.data(), &data_length, key_buffer, &key_number, &arg,
           &arg);
    return status;
  }

  const PostingFile& file_;
  std::string path_;
  std::string record_;
  std::array<char, RECMGR_POSITION_BLOCK_SIZE> block_{};
};

void BM_BareWritesOfAPosting(benchmark::State& state, PostingCase c) {
  std::string problem;
  std::int64_t done = 0;
  std::chrono::steady_clock::duration elapsed{};
  {
    std::vector<std::unique_ptr<BareFile>> files;
    for (const PostingFile& file : posting_files()) {
      files.push_back(std::make_unique<BareFile>(file));
      if (files.back()->create_and_open() != 0) problem = "a bare file could not be made";
    }
    for (std::size_t f = 0; problem.empty() && f < files.size(); ++f) {
      for (int serial = 1; serial <= cambio::bench::posting_records_before(f); ++serial) {
        if (files[f]->insert(static_cast<std::uint64_t>(serial)) != 0) {
          problem = "a bare record could not be written";
        }
      }
    }
    std::uint64_t serial = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
      if (!problem.empty()) break;
      int failed = c.transaction ? recmgr_plain(RECMGR_OP_BEGIN_TRANSACTION) : 0;
      for (const PostingWrite& write : posting_writes()) {
        for (int i = 1; i <= write.count; ++i) {
          failed |= write.kind == PostingWrite::kInsert
                        ? files[write.file]->insert(++serial)
                        : files[write.file]->read_and_update(static_cast<std::uint64_t>(i), serial);
        }
      }
      if (c.transaction) {
        failed |=
            recmgr_plain(failed == 0 ? RECMGR_OP_END_TRANSACTION : RECMGR_OP_ABORT_TRANSACTION);
      }
      if (failed != 0) {
        problem = "a bare write failed";
        break;
      }
      ++done;
    }
    elapsed = std::chrono::steady_clock::now() - start;
  }
  if (!problem.empty()) return fail(state, problem);
  g_ns[std::string("bare_") + c.name] =
      static_cast<double>(std::chrono::nanoseconds(elapsed).count()) / static_cast<double>(done);
}

#if CAMBIO_HAVE_SQLITE
void BM_SqliteTransactionOfAPosting(benchmark::State& state) {
  cambio::bench::SqlitePostingPeer peer;
  const std::string opened = peer.open(g_folder / "sqlite");
  if (!opened.empty()) return fail(state, "SQLite: " + opened);
  std::uint64_t serial = 0;
  std::int64_t done = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!peer.post(&serial)) return fail(state, "SQLite: " + peer.error());
    ++done;
  }
  g_ns["sqlite_transaction"] =
      static_cast<double>(
          std::chrono::nanoseconds(std::chrono::steady_clock::now() - start).count()) /
      static_cast<double>(done);
}
#endif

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
  g_ns["library_loads"] =
      static_cast<double>(
          std::chrono::nanoseconds(std::chrono::steady_clock::now() - start).count()) /
      static_cast<double>(done);
}

// ---------------------------------------------------------------------------------------------
// The figures.

bool have(const std::string& name) { return g_ns.count(name) != 0 && g_ns[name] > 0; }

std::string verdict(bool met) { return met ? "met" : "MISSED"; }

void print_figures(bool server_judged) {
  auto us = [](const std::string& name) { return g_ns[name] / 1000; };
  auto line = [&](const char* what, const std::string& name) {
    if (have(name)) {
      std::printf("%-48s %10.0f us  %8.1f /s\n", what, us(name), 1e9 / g_ns[name]);
    } else {
      std::printf("%-48s %10s\n", what, "not measured");
    }
  };
  std::printf("\n");
  for (const PostingCase& c : kCases) {
    const std::string name = c.name;
    if (!c.by_default && !have("posting_" + name) && !have("bare_" + name)) continue;
    line(("posting, " + std::string(c.what)).c_str(), "posting_" + name);
    if (have("commit_" + name)) line("  of which End Transaction (the commit)", "commit_" + name);
    line("  its record writes, bare", "bare_" + name);
  }
  line("SQLite: a posting's writes in one transaction", "sqlite_transaction");
  line("the disk: a 4 KiB write and fdatasync", "disk_sync");
  std::printf("PostgreSQL: %s\n", g_server.about.c_str());

  std::printf("\ntargets\n");
  if (have("posting_one_store_transaction")) {
    const double one_store = us("posting_one_store_transaction");
    const double speed_up = kFilesPostingTodayMs * 1000 / one_store;
    std::printf("%-48s %9.2fx  (target at least %.0fx: %s)\n",
                "one store, in a transaction, against 5.5 ms", speed_up, kOneStoreSpeedUp,
                verdict(speed_up >= kOneStoreSpeedUp).c_str());
    if (have("posting_files")) {
      std::printf("%-48s %9.2fx  (files of their own in this run)\n", "  against this run's",
                  us("posting_files") / one_store);
    }
    if (have("sqlite_transaction")) {
      const double over = one_store / us("sqlite_transaction");
      std::printf("%-48s %9.2fx  (target within %.0fx: %s)\n",
                  "one store, in a transaction, over SQLite", over, kWithinSqlite,
                  verdict(over <= kWithinSqlite).c_str());
    } else {
      std::printf("%-48s %10s\n", "one store, in a transaction, over SQLite", "not measured");
      g_failed = true;
    }
  }
  for (const char* name : {"posting_postgresql_transaction", "posting_postgresql"}) {
    if (!have(name)) continue;
    const double speed_up = kPostgresqlPostingTodayMs * 1000 / us(name);
    const bool judged = std::string(name) == "posting_postgresql_transaction";
    std::printf("%-48s %9.2fx  ",
                judged ? "PostgreSQL, in a transaction, against 6.6 ms"
                       : "PostgreSQL, no transaction, against 6.6 ms",
                speed_up);
    if (!judged) {
      std::printf("(as it is today)\n");
    } else if (!server_judged) {
      std::printf("(target at least %.1fx: not judged, the server does not sync)\n",
                  kPostgresqlSpeedUp);
    } else {
      std::printf("(target at least %.1fx: %s)\n", kPostgresqlSpeedUp,
                  verdict(speed_up >= kPostgresqlSpeedUp).c_str());
    }
  }
  if (have("posting_files") && have("bare_files")) {
    std::printf("%-48s %9.2fx\n", "files of their own: posting / bare writes",
                g_ns["posting_files"] / g_ns["bare_files"]);
  }
  if (have("posting_one_store_transaction") && have("bare_one_store_transaction")) {
    std::printf("%-48s %9.2fx\n", "one store: posting / bare writes",
                g_ns["posting_one_store_transaction"] / g_ns["bare_one_store_transaction"]);
  }
  if (have("library_loads") && have("posting_files")) {
    std::printf("%-48s %9.2f us  (%.3f%% of a posting of files; five per posting)\n",
                "53 library loads, once", us("library_loads"),
                100.0 * 5 * g_ns["library_loads"] / g_ns["posting_files"]);
  }
}

// --case=NAME: one case in this process, its root below the folder; its figures go to
// FOLDER/NAME.figures. 0 when it ran through.
int run_case(const std::string& name, std::vector<char*>& rest) {
  if (name == kSqliteCase) {
#if CAMBIO_HAVE_SQLITE
    std::error_code error;
    std::filesystem::create_directories(g_folder / kSqliteCase, error);
    benchmark::RegisterBenchmark("BM_SqliteTransactionOfAPosting", BM_SqliteTransactionOfAPosting)
        ->Iterations(g_postings)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
#else
    std::fprintf(stderr, "posting_bench: this build found no SQLite\n");
    return 1;
#endif
  } else {
    const PostingCase* found = nullptr;
    for (const PostingCase& c : kCases) {
      if (name == c.name) found = &c;
    }
    if (found == nullptr) {
      std::fprintf(stderr, "posting_bench: no case '%s'\n", name.c_str());
      return 2;
    }
    if (!enter_root(found->name, found->storage)) {
      std::fprintf(stderr, "posting_bench: the root of %s cannot be made\n", found->name);
      return 1;
    }
    benchmark::RegisterBenchmark((std::string("BM_PostPurchase/") + found->name).c_str(),
                                 BM_PostPurchase, *found)
        ->Iterations(g_postings)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_BareWritesOfAPosting/") + found->name).c_str(),
                                 BM_BareWritesOfAPosting, *found)
        ->Iterations(g_postings)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    if (found->storage == Storage::files && !found->transaction) {
      benchmark::RegisterBenchmark("BM_ModuleLibraryLoads", BM_ModuleLibraryLoads)->UseRealTime();
    }
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::FILE* out = std::fopen((g_folder / (name + ".figures")).c_str(), "w");
  if (out == nullptr) {
    std::perror((g_folder / (name + ".figures")).c_str());
    return 1;
  }
  for (const auto& [figure, ns] : g_ns) std::fprintf(out, "%s %.0f\n", figure.c_str(), ns);
  std::fclose(out);
  return g_failed ? 1 : 0;
}

// Runs this program again for one case; true when it ended with 0.
bool spawn_case(const std::string& name, const std::vector<std::string>& pass_on) {
  std::array<char, 4096> self{};
  const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length <= 0) return false;
  std::vector<std::string> args = {self.data(), "--case=" + name, "--data=" + g_folder.string(),
                                   "--postings=" + std::to_string(g_postings)};
  args.insert(args.end(), pass_on.begin(), pass_on.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::fflush(stdout);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (failed != 0) {
    std::fprintf(stderr, "posting_bench: cannot start %s: %s\n", argv[0], std::strerror(failed));
    return false;
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The disk's own rate in the folder: a 4 KiB write and fdatasync, the mean of 200 (ns); 0 when
// it cannot be measured. Other work on the machine shows here first.
double disk_sync_ns() {
  const std::string path = (g_folder / "disk-sync").string();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  std::array<char, 4096> page{};
  page.fill('x');
  constexpr int kRounds = 200;
  bool ok = true;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; ok && i < kRounds; ++i) {
    ok = ::pwrite(fd, page.data(), page.size(), 0) == static_cast<ssize_t>(page.size()) &&
         ::fdatasync(fd) == 0;
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ::close(fd);
  ::unlink(path.c_str());
  return ok ? static_cast<double>(std::chrono::nanoseconds(elapsed).count()) / kRounds : 0;
}

// The figures a case's process wrote.
void read_figures(const std::string& name) {
  std::ifstream in(g_folder / (name + ".figures"));
  std::string figure;
  double ns = 0;
  while (in >> figure >> ns) g_ns[figure] = ns;
}

std::vector<std::string> split(std::string_view text) {
  std::vector<std::string> items;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    items.emplace_back(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
  return items;
}

}  // namespace

int main(int argc, char** argv) {
  std::string figures, one_case;
  std::vector<std::string> chosen;
  std::vector<char*> rest{argv[0]};
  std::vector<std::string> pass_on;  // Google Benchmark's flags, for every case's process
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.rfind("--data=", 0) == 0) {
      g_folder = std::string(arg.substr(7));
    } else if (arg.rfind("--postings=", 0) == 0) {
      char* end = nullptr;
      const std::string text(arg.substr(11));
      g_postings = std::strtoll(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0' || g_postings < 1 || g_postings > 999998) {
        std::fprintf(stderr, "posting_bench: --postings takes 1 to 999998, not '%s'\n",
                     text.c_str());
        return 2;
      }
    } else if (arg.rfind("--figures=", 0) == 0) {
      figures = std::string(arg.substr(10));
    } else if (arg.rfind("--case=", 0) == 0) {
      one_case = std::string(arg.substr(7));
    } else if (arg.rfind("--cases=", 0) == 0) {
      chosen = split(arg.substr(8));
    } else {
      rest.push_back(argv[i]);
      pass_on.emplace_back(arg);
    }
  }
  rt_set_module_path(CAMBIO_MODULE_DIR);
  if (!one_case.empty()) {
    if (g_folder.empty()) return 2;
    return run_case(one_case, rest);
  }

  bool remove_folder = false;
  if (g_folder.empty()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "posting-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      return 1;
    }
    g_folder = pattern;
    remove_folder = true;
  }
  std::filesystem::create_directories(g_folder);
  g_folder = std::filesystem::absolute(g_folder);
  g_server = find_server();
  if (chosen.empty()) {
    for (const PostingCase& c : kCases) {
      if (c.by_default && (c.storage != Storage::postgresql || g_server.reachable)) {
        chosen.emplace_back(c.name);
      }
    }
#if CAMBIO_HAVE_SQLITE
    chosen.emplace_back(kSqliteCase);
#endif
  }
  for (const std::string& name : chosen) {
    if (!spawn_case(name, pass_on)) {
      std::fprintf(stderr, "posting_bench: the case %s failed\n", name.c_str());
      g_failed = true;
    }
    read_figures(name);
  }

  g_ns["disk_sync"] = disk_sync_ns();
  print_figures(g_server.durable);
  if (!figures.empty()) {
    std::FILE* out = std::fopen(figures.c_str(), "w");
    if (out == nullptr) {
      std::perror(figures.c_str());
      return 1;
    }
    for (const auto& [name, ns] : g_ns) std::fprintf(out, "%s %.0f\n", name.c_str(), ns);
    std::fclose(out);
  }
  if (remove_folder) std::filesystem::remove_all(g_folder);
  return g_failed ? 1 : 0;
}
