/*
 * Loads records into a fresh SQLite table with one index per extracted key, then takes further
 * records one at a time. Opening creates the schema and prepares one insert statement, which the
 * bulk load and later single inserts share. So open must succeed before insert is called.
 */
#include "bench/sqlite_peer.hpp"

#include <sqlite3.h>

#include <array>

#include "bench/ops_records.hpp"

namespace cambio::bench {

struct SqlitePeer::State {
  sqlite3* db = nullptr;
  sqlite3_stmt* insert = nullptr;
};

namespace {

bool run(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

// The statement is finalized first because sqlite3_close refuses to close a connection that still
// has one. Finalizing a null statement does nothing, so a half-finished open is handled too.
SqlitePeer::~SqlitePeer() {
  if (state_ == nullptr) return;
  sqlite3_finalize(state_->insert);
  sqlite3_close(state_->db);
  delete state_;
}

std::string SqlitePeer::error() const {
  return state_ != nullptr && state_->db != nullptr ? sqlite3_errmsg(state_->db) : "no database";
}

std::string SqlitePeer::open(const std::filesystem::path& folder,
                             const unsigned char* (*record)(std::uint64_t), std::uint64_t count) {
  const std::filesystem::path path = folder / "OPS.sqlite";
  // The empty suffix removes the database itself; a leftover log beside a new database must not
  // survive either.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::remove(path.string() + suffix);
  }
  state_ = new State;
  if (sqlite3_open(path.c_str(), &state_->db) != SQLITE_OK) return error();
  if (!run(state_->db, "PRAGMA journal_mode=WAL") || !run(state_->db, "PRAGMA synchronous=FULL") ||
      !run(state_->db,
           "CREATE TABLE ops(id INTEGER PRIMARY KEY, k0 BLOB, k1 BLOB, k2 BLOB, k3 BLOB, k4 BLOB,"
           " record BLOB)") ||
      !run(state_->db, "CREATE INDEX ops_k0 ON ops(k0)") ||
      !run(state_->db, "CREATE INDEX ops_k1 ON ops(k1)") ||
      !run(state_->db, "CREATE INDEX ops_k2 ON ops(k2)") ||
      !run(state_->db, "CREATE INDEX ops_k3 ON ops(k3)") ||
      !run(state_->db, "CREATE INDEX ops_k4 ON ops(k4)")) {
    return error();
  }
  if (sqlite3_prepare_v2(state_->db,
                         "INSERT INTO ops(k0, k1, k2, k3, k4, record) VALUES (?, ?, ?, ?, ?, ?)",
                         -1, &state_->insert, nullptr) != SQLITE_OK) {
    return error();
  }
  // One transaction spans the whole load, so it commits once; later inserts outside it each commit
  // on their own.
  if (!run(state_->db, "BEGIN")) return error();
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!insert(record(i))) return error();
  }
  if (!run(state_->db, "COMMIT")) return error();
  return {};
}

bool SqlitePeer::insert(const unsigned char* record) {
  std::array<std::array<unsigned char, 256>, kKeyCount> keys;
  for (int key = 0; key < kKeyCount; ++key) {
    const std::size_t length = extract_key(key, record, keys[static_cast<std::size_t>(key)].data());
    // SQLite numbers parameters from 1, so key 0 binds to parameter 1.
    sqlite3_bind_blob(state_->insert, key + 1, keys[static_cast<std::size_t>(key)].data(),
                      static_cast<int>(length), SQLITE_TRANSIENT);
  }
  sqlite3_bind_blob(state_->insert, kKeyCount + 1, record, static_cast<int>(kRecordLength),
                    SQLITE_STATIC);
  const bool done = sqlite3_step(state_->insert) == SQLITE_DONE;
  // Reset even after a failed step: a statement still in progress rejects new bindings.
  sqlite3_reset(state_->insert);
  return done;
}

}  // namespace cambio::bench
