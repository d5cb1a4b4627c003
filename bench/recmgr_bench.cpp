// The record manager against its floors, on the operations file (149-byte records, five keys,
// 200,000 records; bench/ops_records.hpp):
//   - Get Next over key 0 and over key 4 against bare LMDB walking the same tables with a cursor
//     and fetching each record (target: within 2 times);
//   - Insert on a normal open, synced on every record, against the disk's own rate of 4 KiB
//     writes each followed by fdatasync, in the same folder (target: within 1.5 times);
//   - Insert on an accelerated open and Get Equal at random on key 0, with bare LMDB beside them.
// The bare LMDB file has the record manager's layout (docs/recmgr.md, "Files"): a table of
// record id -> version and record, and one table per key of key value and big-endian id.
//
// Run: cmake --preset release && cmake --build --preset release --target recmgr_bench &&
//      build/release/bin/recmgr_bench [--data=FOLDER] [--records=N] [--figures=FILE]
//      [--layout=files|one-store]
// --data: the data root (default: a new folder under the temporary folder, removed at the end);
// --layout: where a root without settings keeps the file (default files: a file of its own, as
//         the bare LMDB file is; one-store: in the root's one store, where every commit is synced,
//         so the file is filled in transactions of 10,000 Inserts and the accelerated Insert's
//         figure is then one Insert inside a transaction);
// --figures: also writes "name nanoseconds" lines there for bench/compare_recmgr.sh;
// --print-record=N: prints record N of the operations file and ends.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <lmdb.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/ops_records.hpp"
#if CAMBIO_HAVE_SQLITE
#include "bench/sqlite_peer.hpp"
#endif
#include "cambio/recmgr.h"
#include "cambio/runtime.h"

namespace {

using cambio::bench::extract_key;
using cambio::bench::kKeyCount;
using cambio::bench::kRecordLength;
using cambio::bench::make_ops_record;

std::uint64_t g_records = 200000;       // records of the file the Gets walk
std::uint64_t g_normal_inserts = 2000;  // synced Inserts, added after them
constexpr char kHostPath[] = "C:\\BENCH\\OPS.DAT";
std::filesystem::path g_folder;  // where the host path lands below the data root

std::vector<unsigned char> g_data;  // the records, one after another

const unsigned char* record(std::uint64_t i) { return &g_data[i * kRecordLength]; }

void make_records() {
  g_data.resize((g_records + g_normal_inserts) * kRecordLength);
  for (std::uint64_t i = 0; i < g_records + g_normal_inserts; ++i) {
    make_ops_record(i, &g_data[i * kRecordLength]);
  }
}

std::string status_text(const char* what, int status) {
  return std::string(what) + " answered " + std::to_string(status);
}

// ---------------------------------------------------------------------------------------------
// The record manager, called the way a program calls it: every argument by address.

class RecmgrFile {
 public:
  RecmgrFile() {
    path_.fill(' ');
    std::memcpy(path_.data(), kHostPath, sizeof kHostPath - 1);
  }

  int create() {
    std::vector<unsigned char> file_specification = cambio::bench::ops_file_specification();
    std::uint16_t length = static_cast<std::uint16_t>(file_specification.size());
    std::array<unsigned char, RECMGR_POSITION_BLOCK_SIZE> scratch{};
    std::array<unsigned char, 256> path = path_;
    return call(RECMGR_OP_CREATE, scratch.data(), file_specification.data(), length, path.data(),
                0);
  }

  int open(std::int16_t mode) {
    std::uint16_t length = 0;
    std::array<unsigned char, 256> path = path_;
    const int status = call(RECMGR_OP_OPEN, pos_.data(), data_.data(), length, path.data(), mode);
    open_ = status == 0;
    return status;
  }

  int close() {
    if (!open_) return 0;
    open_ = false;
    std::uint16_t length = 0;
    return call(RECMGR_OP_CLOSE, pos_.data(), data_.data(), length, key_.data(), 0);
  }

  // Begin, End or Abort Transaction.
  int transaction(std::int16_t op) {
    std::uint16_t length = 0;
    return call(op, pos_.data(), data_.data(), length, key_.data(), 0);
  }

  int insert(const unsigned char* rec) {
    std::memcpy(data_.data(), rec, kRecordLength);
    std::uint16_t length = static_cast<std::uint16_t>(kRecordLength);
    return call(RECMGR_OP_INSERT, pos_.data(), data_.data(), length, key_.data(), 0);
  }

  // A Get: the data length given is the size of the buffer.
  int get(std::int16_t op, std::int16_t key) {
    std::uint16_t length = static_cast<std::uint16_t>(data_.size());
    return call(op, pos_.data(), data_.data(), length, key_.data(), key);
  }

  unsigned char* key() { return key_.data(); }
  const unsigned char* data() const { return data_.data(); }

  ~RecmgrFile() { close(); }
  RecmgrFile(const RecmgrFile&) = delete;
  RecmgrFile& operator=(const RecmgrFile&) = delete;

 private:
  static int call(std::int16_t op, unsigned char* pos, unsigned char* data, std::uint16_t& length,
                  unsigned char* key, std::int16_t key_num) {
    std::int16_t status = -1;
    std::int16_t unused8 = 0;
    std::int16_t unused9 = 0;
    return RECMGR(&op, &status, pos, data, &length, key, &key_num, &unused8, &unused9);
  }

  std::array<unsigned char, RECMGR_POSITION_BLOCK_SIZE> pos_{};
  std::array<unsigned char, 256> path_{};
  std::array<unsigned char, 256> key_{};
  std::array<unsigned char, 512> data_{};
  bool open_ = false;
};

bool g_recmgr_ready = false;  // the record manager's file holds the g_records records
// The file is filled in transactions of this many Inserts (0: each Insert commits alone).
std::uint64_t g_fill_transaction = 0;

// Makes the record manager's file: Create, then every record on an accelerated open. The last
// iteration also closes the file, so that the figure includes what Close has to do.
void fill_recmgr(benchmark::State* state) {
  g_recmgr_ready = false;
  RecmgrFile file;
  int status = file.create();
  if (status == 0) status = file.open(RECMGR_MODE_ACCELERATED);
  if (status != 0) {
    if (state != nullptr) state->SkipWithError(status_text("Create or Open", status).c_str());
    return;
  }
  std::uint64_t i = 0;
  auto insert_one = [&]() {
    if (g_fill_transaction > 0 && i % g_fill_transaction == 0) {
      status = file.transaction(RECMGR_OP_BEGIN_TRANSACTION);
      if (status != 0) return false;
    }
    status = file.insert(record(i));
    ++i;
    const bool ends = g_fill_transaction > 0 && (i % g_fill_transaction == 0 || i == g_records);
    if (status == 0 && ends) status = file.transaction(RECMGR_OP_END_TRANSACTION);
    if (status == 0 && i == g_records) status = file.close();
    return status == 0;
  };
  if (state != nullptr) {
    for (auto _ : *state) {
      if (!insert_one()) break;
    }
  } else {
    while (i < g_records && insert_one()) {
    }
  }
  if (status != 0) {
    if (state != nullptr)
      state->SkipWithError(status_text("Insert", status).c_str());
    else
      std::fprintf(stderr, "%s\n", status_text("Insert", status).c_str());
    return;
  }
  g_recmgr_ready = i == g_records;
}

bool ensure_recmgr(benchmark::State& state) {
  if (!g_recmgr_ready) fill_recmgr(nullptr);
  if (!g_recmgr_ready) state.SkipWithError("the record manager's file could not be made");
  return g_recmgr_ready;
}

void BM_RecmgrInsertAccelerated(benchmark::State& state) { fill_recmgr(&state); }

// Walks the whole key once before timing: every record, in key order.
std::string check_walk(RecmgrFile& file, std::int16_t key) {
  const std::size_t length = cambio::bench::key_length(key);
  std::vector<unsigned char> previous(length, 0);
  std::array<unsigned char, 256> expected{};
  std::uint64_t count = 0;
  int status = file.get(RECMGR_OP_GET_FIRST, key);
  while (status == 0) {
    ++count;
    extract_key(key, file.data(), expected.data());
    if (std::memcmp(expected.data(), file.key(), length) != 0) return "key buffer wrong";
    if (std::memcmp(previous.data(), file.key(), length) > 0) return "records out of key order";
    std::memcpy(previous.data(), file.key(), length);
    status = file.get(RECMGR_OP_GET_NEXT, key);
  }
  if (status != RECMGR_STATUS_END_OF_FILE) return status_text("Get Next", status);
  if (count != g_records) {
    return "walk found " + std::to_string(count) + " of " + std::to_string(g_records) + " records";
  }
  return {};
}

void recmgr_get_next(benchmark::State& state, std::int16_t key) {
  if (!ensure_recmgr(state)) return;
  RecmgrFile file;
  int status = file.open(RECMGR_MODE_NORMAL);
  if (status != 0) {
    state.SkipWithError(status_text("Open", status).c_str());
    return;
  }
  if (std::string wrong = check_walk(file, key); !wrong.empty()) {
    state.SkipWithError(wrong.c_str());
    return;
  }
  status = file.get(RECMGR_OP_GET_FIRST, key);
  for (auto _ : state) {
    status = file.get(RECMGR_OP_GET_NEXT, key);
    if (status == RECMGR_STATUS_END_OF_FILE) status = file.get(RECMGR_OP_GET_FIRST, key);
    if (status != 0) break;
  }
  if (status != 0) state.SkipWithError(status_text("Get Next", status).c_str());
}

void BM_RecmgrGetNextKey0(benchmark::State& state) { recmgr_get_next(state, 0); }
void BM_RecmgrGetNextKey4(benchmark::State& state) { recmgr_get_next(state, 4); }

// Record numbers to look up at random, the same for the record manager and bare LMDB.
std::vector<std::uint64_t> random_records() {
  std::mt19937_64 generator(20240101);
  std::uniform_int_distribution<std::uint64_t> pick(0, g_records - 1);
  std::vector<std::uint64_t> numbers(1 << 16);
  for (auto& number : numbers) number = pick(generator);
  return numbers;
}

void BM_RecmgrGetEqualKey0(benchmark::State& state) {
  if (!ensure_recmgr(state)) return;
  RecmgrFile file;
  int status = file.open(RECMGR_MODE_NORMAL);
  if (status != 0) {
    state.SkipWithError(status_text("Open", status).c_str());
    return;
  }
  const std::vector<std::uint64_t> numbers = random_records();
  const std::size_t length = cambio::bench::key_length(0);
  for (std::size_t n = 0; n < 1000; ++n) {
    extract_key(0, record(numbers[n]), file.key());
    status = file.get(RECMGR_OP_GET_EQUAL, 0);
    if (status != 0 || std::memcmp(file.data(), record(numbers[n]), kRecordLength) != 0) {
      state.SkipWithError(status != 0 ? status_text("Get Equal", status).c_str()
                                      : "Get Equal found another record");
      return;
    }
  }
  std::size_t n = 0;
  for (auto _ : state) {
    std::memcpy(file.key(), record(numbers[n]), length);  // key 0 is the first 21 bytes
    n = (n + 1) & (numbers.size() - 1);
    status = file.get(RECMGR_OP_GET_EQUAL, 0);
    if (status != 0) break;
  }
  if (status != 0) state.SkipWithError(status_text("Get Equal", status).c_str());
}

// Inserts on a normal open, each synced before it answers, after the records already there.
void BM_RecmgrInsertNormal(benchmark::State& state) {
  if (!ensure_recmgr(state)) return;
  RecmgrFile file;
  int status = file.open(RECMGR_MODE_NORMAL);
  if (status != 0) {
    state.SkipWithError(status_text("Open", status).c_str());
    return;
  }
  std::uint64_t i = g_records;
  for (auto _ : state) {
    status = file.insert(record(i));
    if (status != 0) break;
    if (++i == g_records + g_normal_inserts) i = g_records;
  }
  if (status != 0) state.SkipWithError(status_text("Insert", status).c_str());
}

// ---------------------------------------------------------------------------------------------
// Bare LMDB: the same tables, the same puts, cursor walks.

class BareLmdb {
 public:
  // A new, empty file NAME in the data folder; flags beside MDB_NOSUBDIR and MDB_NOSYNC.
  int open(const char* name, unsigned int flags) {
    close();
    int rc = mdb_env_create(&env_);
    if (rc == 0) rc = mdb_env_set_maxdbs(env_, 8);
    if (rc == 0) rc = mdb_env_set_mapsize(env_, std::size_t{4} << 30);
    path_ = (g_folder / name).string();
    remove_files();
    if (rc == 0) rc = mdb_env_open(env_, path_.c_str(), MDB_NOSUBDIR | MDB_NOSYNC | flags, 0644);
    if (rc != 0) return rc;
    MDB_txn* txn = nullptr;
    rc = mdb_txn_begin(env_, nullptr, 0, &txn);
    if (rc == 0) rc = mdb_dbi_open(txn, "meta", MDB_CREATE, &meta_);
    if (rc == 0) rc = mdb_dbi_open(txn, "records", MDB_CREATE, &records_);
    for (int key = 0; key < kKeyCount && rc == 0; ++key) {
      const std::string table = "key" + std::to_string(key);
      rc = mdb_dbi_open(txn, table.c_str(), MDB_CREATE, &keys_[static_cast<std::size_t>(key)]);
    }
    if (rc == 0) return mdb_txn_commit(txn);
    mdb_txn_abort(txn);
    return rc;
  }

  void close() {
    if (env_ != nullptr) mdb_env_close(env_);
    env_ = nullptr;
  }

  void remove_files() const {
    std::filesystem::remove(path_);
    std::filesystem::remove(path_ + "-lock");
  }

  // Commits synced or not, from now on.
  int set_sync(bool sync) { return mdb_env_set_flags(env_, MDB_NOSYNC, sync ? 0 : 1); }

  // One transaction: the record under its id, then its value in every key table.
  int put(std::uint64_t id, const unsigned char* rec) {
    MDB_txn* txn = nullptr;
    int rc = mdb_txn_begin(env_, nullptr, 0, &txn);
    if (rc != 0) return rc;
    std::array<unsigned char, 8> id_bytes{};
    for (std::size_t at = 0; at < 8; ++at) {
      id_bytes[at] = static_cast<unsigned char>(id >> (56 - 8 * at));
    }
    std::array<unsigned char, 8 + kRecordLength> value{};
    value[7] = 1;  // version
    std::memcpy(value.data() + 8, rec, kRecordLength);
    MDB_val k{id_bytes.size(), id_bytes.data()};
    MDB_val v{value.size(), value.data()};
    rc = mdb_put(txn, records_, &k, &v, 0);
    std::array<unsigned char, 256 + 8> key_value{};
    for (int key = 0; key < kKeyCount && rc == 0; ++key) {
      const std::size_t length = extract_key(key, rec, key_value.data());
      std::memcpy(key_value.data() + length, id_bytes.data(), 8);
      MDB_val kk{length + 8, key_value.data()};
      MDB_val empty{0, nullptr};
      rc = mdb_put(txn, keys_[static_cast<std::size_t>(key)], &kk, &empty, 0);
    }
    if (rc == 0) return mdb_txn_commit(txn);
    mdb_txn_abort(txn);
    return rc;
  }

  MDB_env* env() const { return env_; }
  MDB_dbi records() const { return records_; }
  MDB_dbi key_table(int key) const { return keys_[static_cast<std::size_t>(key)]; }

  ~BareLmdb() { close(); }

 private:
  MDB_env* env_ = nullptr;
  std::string path_;
  MDB_dbi meta_ = 0;
  MDB_dbi records_ = 0;
  std::array<MDB_dbi, kKeyCount> keys_{};
};

BareLmdb g_lmdb;
bool g_lmdb_ready = false;
std::uint64_t g_lmdb_next_id = 1;

std::string lmdb_text(const char* what, int rc) {
  return std::string(what) + ": " + mdb_strerror(rc);
}

void fill_lmdb(benchmark::State* state) {
  g_lmdb_ready = false;
  int rc = g_lmdb.open("BARE-LMDB", 0);
  if (rc != 0) {
    if (state != nullptr) state->SkipWithError(lmdb_text("open", rc).c_str());
    return;
  }
  std::uint64_t i = 0;
  if (state != nullptr) {
    for (auto _ : *state) {
      rc = g_lmdb.put(i + 1, record(i));
      if (rc != 0) break;
      ++i;
    }
  } else {
    for (; i < g_records && rc == 0; ++i) rc = g_lmdb.put(i + 1, record(i));
  }
  if (rc != 0) {
    if (state != nullptr) state->SkipWithError(lmdb_text("put", rc).c_str());
    return;
  }
  g_lmdb_ready = i == g_records;
  g_lmdb_next_id = i + 1;
}

bool ensure_lmdb(benchmark::State& state) {
  if (!g_lmdb_ready) fill_lmdb(nullptr);
  if (!g_lmdb_ready) state.SkipWithError("the bare LMDB file could not be made");
  return g_lmdb_ready;
}

void BM_LmdbPutNoSync(benchmark::State& state) { fill_lmdb(&state); }

// The same puts with LMDB writing its pages in the map in place (MDB_WRITEMAP) rather than
// writing them out at each commit: what an unsynced insert can cost at best. The file is removed
// afterwards.
void BM_LmdbPutNoSyncWriteMap(benchmark::State& state) {
  BareLmdb lmdb;
  int rc = lmdb.open("BARE-LMDB-WRITEMAP", MDB_WRITEMAP);
  std::uint64_t i = 0;
  for (auto _ : state) {
    if (rc != 0) break;
    rc = lmdb.put(i + 1, record(i % g_records));
    ++i;
  }
  lmdb.close();
  lmdb.remove_files();
  if (rc != 0) state.SkipWithError(lmdb_text("put", rc).c_str());
}

// A read transaction over the whole run, like a reader that has the file to itself.
class LmdbReader {
 public:
  LmdbReader() { rc_ = mdb_txn_begin(g_lmdb.env(), nullptr, MDB_RDONLY, &txn_); }
  ~LmdbReader() {
    if (cursor_ != nullptr) mdb_cursor_close(cursor_);
    if (txn_ != nullptr) mdb_txn_abort(txn_);
  }
  LmdbReader(const LmdbReader&) = delete;
  LmdbReader& operator=(const LmdbReader&) = delete;

  int open_cursor(int key) {
    if (rc_ == 0) rc_ = mdb_cursor_open(txn_, g_lmdb.key_table(key), &cursor_);
    return rc_;
  }

  // Moves the cursor and fetches the record its entry names into data, the key value into key.
  int step(MDB_cursor_op op, MDB_val* start = nullptr) {
    MDB_val k{};
    MDB_val v{};
    if (start != nullptr) k = *start;
    int rc = mdb_cursor_get(cursor_, &k, &v, op);
    if (rc != 0) return rc;
    const std::size_t length = k.mv_size - 8;
    const auto* entry = static_cast<const unsigned char*>(k.mv_data);
    std::memcpy(key_.data(), entry, length);
    MDB_val id{8, const_cast<unsigned char*>(entry + length)};
    MDB_val value{};
    rc = mdb_get(txn_, g_lmdb.records(), &id, &value);
    if (rc != 0) return rc;
    std::memcpy(data_.data(), static_cast<const unsigned char*>(value.mv_data) + 8,
                value.mv_size - 8);
    return 0;
  }

  const unsigned char* data() const { return data_.data(); }
  int status() const { return rc_; }

 private:
  MDB_txn* txn_ = nullptr;
  MDB_cursor* cursor_ = nullptr;
  int rc_ = 0;
  std::array<unsigned char, 256> key_{};
  std::array<unsigned char, 512> data_{};
};

void lmdb_get_next(benchmark::State& state, int key) {
  if (!ensure_lmdb(state)) return;
  LmdbReader reader;
  int rc = reader.open_cursor(key);
  if (rc == 0) rc = reader.step(MDB_FIRST);
  for (auto _ : state) {
    if (rc != 0) break;
    rc = reader.step(MDB_NEXT);
    if (rc == MDB_NOTFOUND) rc = reader.step(MDB_FIRST);
  }
  if (rc != 0) state.SkipWithError(lmdb_text("walk", rc).c_str());
}

void BM_LmdbGetNextKey0(benchmark::State& state) { lmdb_get_next(state, 0); }
void BM_LmdbGetNextKey4(benchmark::State& state) { lmdb_get_next(state, 4); }

void BM_LmdbGetEqualKey0(benchmark::State& state) {
  if (!ensure_lmdb(state)) return;
  LmdbReader reader;
  int rc = reader.open_cursor(0);
  const std::vector<std::uint64_t> numbers = random_records();
  const std::size_t length = cambio::bench::key_length(0);
  std::array<unsigned char, 256> key{};
  std::size_t n = 0;
  for (auto _ : state) {
    if (rc != 0) break;
    std::memcpy(key.data(), record(numbers[n]), length);
    n = (n + 1) & (numbers.size() - 1);
    MDB_val start{length, key.data()};
    rc = reader.step(MDB_SET_RANGE, &start);
    if (rc == 0 && std::memcmp(reader.data(), key.data(), length) != 0) rc = MDB_NOTFOUND;
  }
  if (rc != 0) state.SkipWithError(lmdb_text("lookup", rc).c_str());
}

// Puts in one synced transaction each, after the records already there.
void BM_LmdbPutSynced(benchmark::State& state) {
  if (!ensure_lmdb(state)) return;
  int rc = g_lmdb.set_sync(true);
  std::uint64_t i = g_records;
  for (auto _ : state) {
    if (rc != 0) break;
    rc = g_lmdb.put(g_lmdb_next_id++, record(i));
    if (++i == g_records + g_normal_inserts) i = g_records;
  }
  if (rc == 0) rc = g_lmdb.set_sync(false);
  if (rc != 0) state.SkipWithError(lmdb_text("put", rc).c_str());
}

#if CAMBIO_HAVE_SQLITE
// SQLite in WAL mode with synchronous=FULL: one insert a transaction, after the same records.
void BM_SqliteInsertWalFull(benchmark::State& state) {
  cambio::bench::SqlitePeer sqlite;
  const std::string failed = sqlite.open(g_folder, record, g_records);
  if (!failed.empty()) {
    state.SkipWithError(("SQLite: " + failed).c_str());
    return;
  }
  bool ok = true;
  std::uint64_t i = g_records;
  for (auto _ : state) {
    ok = sqlite.insert(record(i));
    if (!ok) break;
    if (++i == g_records + g_normal_inserts) i = g_records;
  }
  if (!ok) state.SkipWithError(("SQLite insert: " + sqlite.error()).c_str());
}
#endif

// ---------------------------------------------------------------------------------------------
// The disk: 4 KiB written in place and fdatasync, in the folder of the data.

void BM_Fdatasync4KiB(benchmark::State& state) {
  std::filesystem::create_directories(g_folder);
  const std::string path = (g_folder / "FSYNC.TMP").string();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    state.SkipWithError("cannot open the file of the fsync benchmark");
    return;
  }
  std::array<unsigned char, 4096> block{};
  block.fill('x');
  bool ok = ::pwrite(fd, block.data(), block.size(), 0) == 4096 && ::fdatasync(fd) == 0;
  unsigned char counter = 0;
  for (auto _ : state) {
    if (!ok) break;
    block[0] = ++counter;
    ok = ::pwrite(fd, block.data(), block.size(), 0) == 4096 && ::fdatasync(fd) == 0;
  }
  ::close(fd);
  std::filesystem::remove(path);
  if (!ok) state.SkipWithError("write or fdatasync failed");
}

// ---------------------------------------------------------------------------------------------

// Keeps each benchmark's real time per iteration, in nanoseconds, to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that a saved run reads cleanly.
  RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string& name = run.run_name.function_name;
      if (run.error_occurred) {
        errors_[name] = run.error_message;
      } else if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        Total& total = totals_[name];
        total.seconds += run.real_accumulated_time;
        total.iterations += static_cast<double>(run.iterations);
        ns_[name] = total.seconds * 1e9 / total.iterations;
      }
    }
  }
  double ns(const std::string& name) const {
    auto it = ns_.find(name);
    return it == ns_.end() ? 0 : it->second;
  }
  const std::map<std::string, double>& all() const { return ns_; }
  const std::map<std::string, std::string>& errors() const { return errors_; }

 private:
  struct Total {
    double seconds = 0;
    double iterations = 0;
  };
  std::map<std::string, Total> totals_;
  std::map<std::string, double> ns_;  // over every repetition
  std::map<std::string, std::string> errors_;
};

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

void print_ratios(const RatioReporter& reporter) {
  std::printf("\nRecord manager, %llu records of %zu bytes with five keys:\n",
              static_cast<unsigned long long>(g_records), kRecordLength);
  for (int key : {0, 4}) {
    const double recmgr = reporter.ns("BM_RecmgrGetNextKey" + std::to_string(key));
    const double lmdb = reporter.ns("BM_LmdbGetNextKey" + std::to_string(key));
    if (recmgr > 0 && lmdb > 0) {
      std::printf(
          "  Get Next on key %d / bare LMDB cursor walk: %.1f / %.1f ns = %.2fx (target: within "
          "2.00x) %s\n",
          key, recmgr, lmdb, recmgr / lmdb, verdict(recmgr / lmdb <= 2.0));
    }
  }
  const double normal = reporter.ns("BM_RecmgrInsertNormal");
  const double fsync = reporter.ns("BM_Fdatasync4KiB");
  if (normal > 0 && fsync > 0) {
    std::printf(
        "  normal Insert / 4 KiB write and fdatasync: %.1f / %.1f us (%.0f / %.0f a second) = "
        "%.2fx (target: within 1.50x) %s\n",
        normal / 1e3, fsync / 1e3, 1e9 / normal, 1e9 / fsync, normal / fsync,
        verdict(normal / fsync <= 1.5));
  }
  const double sqlite = reporter.ns("BM_SqliteInsertWalFull");
  if (normal > 0 && sqlite > 0) {
    std::printf(
        "  normal Insert / SQLite insert, WAL, synchronous=FULL: %.1f / %.1f us = %.2fx (target: "
        "within 1.00x) %s\n",
        normal / 1e3, sqlite / 1e3, normal / sqlite, verdict(normal / sqlite <= 1.0));
  }
  const double accelerated = reporter.ns("BM_RecmgrInsertAccelerated");
  const double put = reporter.ns("BM_LmdbPutNoSync");
  if (accelerated > 0 && put > 0) {
    std::printf("  accelerated Insert / bare LMDB unsynced put: %.2f / %.2f us = %.2fx\n",
                accelerated / 1e3, put / 1e3, accelerated / put);
  }
  const double in_place = reporter.ns("BM_LmdbPutNoSyncWriteMap");
  if (accelerated > 0 && in_place > 0) {
    std::printf(
        "  accelerated Insert / bare LMDB unsynced put in a written map: %.2f / %.2f us = %.2fx\n",
        accelerated / 1e3, in_place / 1e3, accelerated / in_place);
  }
  const double equal = reporter.ns("BM_RecmgrGetEqualKey0");
  const double lookup = reporter.ns("BM_LmdbGetEqualKey0");
  if (equal > 0 && lookup > 0) {
    std::printf("  Get Equal on key 0 / bare LMDB lookup: %.1f / %.1f ns = %.2fx\n", equal, lookup,
                equal / lookup);
  }
  const double synced = reporter.ns("BM_LmdbPutSynced");
  if (synced > 0 && fsync > 0) {
    std::printf("  bare LMDB synced put / 4 KiB write and fdatasync: %.1f / %.1f us = %.2fx\n",
                synced / 1e3, fsync / 1e3, synced / fsync);
  }
  std::printf("Per operation:\n");
  for (const auto& [name, ns] : reporter.all()) {
    std::printf("  %-30s %12.1f ns\n", name.c_str(), ns);
  }
  for (const auto& [name, message] : reporter.errors()) {
    std::printf("  %-30s failed: %s\n", name.c_str(), message.c_str());
  }
}

// Takes the options of this program out of argv, leaving Google Benchmark's.
struct Options {
  std::string data;
  std::string figures;
  std::string layout = "files";
  long long print_record = -1;
};

Options take_options(int& argc, char** argv) {
  Options options;
  int kept = 1;
  for (int at = 1; at < argc; ++at) {
    const std::string_view arg = argv[at];
    auto value = [&](std::string_view name) -> const char* {
      return arg.substr(0, name.size()) == name ? argv[at] + name.size() : nullptr;
    };
    if (const char* v = value("--data=")) {
      options.data = v;
    } else if (const char* r = value("--records=")) {
      g_records = std::strtoull(r, nullptr, 10);
    } else if (const char* l = value("--layout=")) {
      options.layout = l;
    } else if (const char* f = value("--figures=")) {
      options.figures = f;
    } else if (const char* p = value("--print-record=")) {
      options.print_record = std::atoll(p);
    } else {
      argv[kept++] = argv[at];
    }
  }
  argc = kept;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = take_options(argc, argv);
  if (g_records < 2) {
    std::fprintf(stderr, "--records needs at least 2\n");
    return 2;
  }
  if (options.print_record >= 0) {
    std::array<unsigned char, kRecordLength> rec{};
    make_ops_record(static_cast<std::uint64_t>(options.print_record), rec.data());
    std::printf("%.*s\n", static_cast<int>(rec.size()), reinterpret_cast<const char*>(rec.data()));
    return 0;
  }
  std::filesystem::path root = options.data;
  bool remove_root = false;
  if (root.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "recmgr-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      return 1;
    }
    root = pattern;
    remove_root = true;
  }
  std::filesystem::create_directories(root);
  if (options.layout != "files" && options.layout != "one-store") {
    std::fprintf(stderr, "--layout is files or one-store\n");
    return 2;
  }
  // Settings the root has already (a server's, say) are its own.
  if (!std::filesystem::exists(root / "recmgr.toml")) {
    std::ofstream(root / "recmgr.toml") << "[storage]\nlayout = \"" << options.layout << "\"\n";
  }
  rt_set_root(root.c_str());
  {
    // In the root's one store (the settings say so, or name no backend or layout) every commit
    // is synced: the file is filled in transactions.
    std::ifstream in(root / "recmgr.toml");
    const std::string settings{std::istreambuf_iterator<char>(in), {}};
    const bool elsewhere = settings.find("postgresql") != std::string::npos ||
                           settings.find("\"files\"") != std::string::npos;
    if (!elsewhere) g_fill_transaction = 10000;
  }
  std::array<char, 4096> mapped{};
  if (rt_map_path(kHostPath, sizeof kHostPath - 1, mapped.data(), mapped.size()) != RT_OK) {
    std::fprintf(stderr, "cannot map %s below %s\n", kHostPath, root.c_str());
    return 1;
  }
  g_folder = std::filesystem::path(mapped.data()).parent_path();
  make_records();

  // In this order: the inserts that fill both files come before the walks over them, and the
  // synced inserts, which add to them, come last.
  const auto records = static_cast<benchmark::IterationCount>(g_records);
  const auto synced = static_cast<benchmark::IterationCount>(g_normal_inserts);
  benchmark::RegisterBenchmark("BM_Fdatasync4KiB", BM_Fdatasync4KiB)->UseRealTime();
  benchmark::RegisterBenchmark("BM_LmdbPutNoSync", BM_LmdbPutNoSync)
      ->Iterations(records)
      ->UseRealTime();
  benchmark::RegisterBenchmark("BM_LmdbPutNoSyncWriteMap", BM_LmdbPutNoSyncWriteMap)
      ->Iterations(records)
      ->UseRealTime();
  benchmark::RegisterBenchmark("BM_RecmgrInsertAccelerated", BM_RecmgrInsertAccelerated)
      ->Iterations(records)
      ->UseRealTime();
  benchmark::RegisterBenchmark("BM_LmdbGetNextKey0", BM_LmdbGetNextKey0);
  benchmark::RegisterBenchmark("BM_RecmgrGetNextKey0", BM_RecmgrGetNextKey0);
  benchmark::RegisterBenchmark("BM_LmdbGetNextKey4", BM_LmdbGetNextKey4);
  benchmark::RegisterBenchmark("BM_RecmgrGetNextKey4", BM_RecmgrGetNextKey4);
  benchmark::RegisterBenchmark("BM_LmdbGetEqualKey0", BM_LmdbGetEqualKey0);
  benchmark::RegisterBenchmark("BM_RecmgrGetEqualKey0", BM_RecmgrGetEqualKey0);
  benchmark::RegisterBenchmark("BM_LmdbPutSynced", BM_LmdbPutSynced)
      ->Iterations(synced)
      ->UseRealTime();
  benchmark::RegisterBenchmark("BM_RecmgrInsertNormal", BM_RecmgrInsertNormal)
      ->Iterations(synced)
      ->UseRealTime();
#if CAMBIO_HAVE_SQLITE
  benchmark::RegisterBenchmark("BM_SqliteInsertWalFull", BM_SqliteInsertWalFull)
      ->Iterations(synced)
      ->UseRealTime();
#endif

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratios(reporter);
  if (!options.figures.empty()) {
    if (std::FILE* out = std::fopen(options.figures.c_str(), "w")) {
      for (const auto& [name, ns] : reporter.all())
        std::fprintf(out, "%s %.3f\n", name.c_str(), ns);
      std::fclose(out);
    } else {
      std::perror(options.figures.c_str());
    }
  }
  benchmark::Shutdown();
  g_lmdb.close();
  if (remove_root) std::filesystem::remove_all(root);
  return 0;
}
