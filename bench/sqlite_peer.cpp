/*
 * Keeps fixed-length records in SQLite, each key of a record as an indexed blob column of its own
 * beside the whole record. One class loads a single table and then inserts record by record; the
 * other makes a table for each posting file and runs a posting's inserts and updates as one
 * transaction. In both, open must succeed first: it builds a new database, prepares the statements
 * that later calls reuse, and returns an empty string or the error text. The destructors release
 * whatever open got as far as making.
 */
#include "bench/sqlite_peer.hpp"

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ops_records.hpp"
#include "bench/posting_files.hpp"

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

SqlitePeer::~SqlitePeer() {
  if (state_ == nullptr) return;
  // Statements go before the connection, since sqlite3_close refuses while one is still prepared.
  // Finalizing a null statement does nothing, so an open that stopped halfway is released the same
  // way.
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
  // The write-ahead log and its shared-memory file go with the database, so a new database never
  // meets an old log. A file that does not exist is no error here.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::remove(path.string() + suffix);
  }
  state_ = new State;
  // SQLite normally hands back a connection even when opening fails, so it is kept in the state
  // for error() to read and the destructor to close.
  if (sqlite3_open(path.c_str(), &state_->db) != SQLITE_OK) return error();
  // With WAL and synchronous FULL, every commit syncs the log. The indexes exist before the load,
  // so each insert maintains all five.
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
  // One transaction around the whole load, so it costs one commit and not one for each record.
  if (!run(state_->db, "BEGIN")) return error();
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!insert(record(i))) return error();
  }
  if (!run(state_->db, "COMMIT")) return error();
  return {};
}

// Once open has committed its load, no transaction is open, so each call commits by itself.
bool SqlitePeer::insert(const unsigned char* record) {
  std::array<std::array<unsigned char, 256>, kKeyCount> keys;
  for (int key = 0; key < kKeyCount; ++key) {
    const std::size_t length = extract_key(key, record, keys[static_cast<std::size_t>(key)].data());
    // Keys take parameters 1 to kKeyCount and the record the next one. SQLite copies the keys, but
    // reads the record in place, so the caller's bytes must stay unchanged until the step is done.
    sqlite3_bind_blob(state_->insert, key + 1, keys[static_cast<std::size_t>(key)].data(),
                      static_cast<int>(length), SQLITE_TRANSIENT);
  }
  sqlite3_bind_blob(state_->insert, kKeyCount + 1, record, static_cast<int>(kRecordLength),
                    SQLITE_STATIC);
  const bool done = sqlite3_step(state_->insert) == SQLITE_DONE;
  // A stepped statement must be reset before it can take new bindings.
  sqlite3_reset(state_->insert);
  return done;
}

// ---------------------------------------------------------------------------------------------
// The peer of a posting's writes.

struct SqlitePostingPeer::State {
  struct Table {
    std::vector<std::vector<Segment>> keys;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* select = nullptr;  // id and record by key 0
    sqlite3_stmt* update = nullptr;  // every key and the record, by id
  };
  sqlite3* db = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  std::vector<Table> tables;
  // The buffer post() builds each record in, reused between writes.
  std::string record;
};

namespace {

bool step_done(sqlite3_stmt* statement) {
  const bool done = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  return done;
}

// Binds every key of the record from parameter 1 on; the record after them.
void bind_keys_and_record(sqlite3_stmt* statement, const std::vector<std::vector<Segment>>& keys,
                          const std::string& record) {
  // With three keys, they take parameters 1 to 3 and the record 4; an update then has its id at 5.
  int parameter = 1;
  for (const std::vector<Segment>& key : keys) {
    const std::string value = key_value(key, record);
    sqlite3_bind_blob(statement, parameter++, value.data(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
  }
  sqlite3_bind_blob(statement, parameter, record.data(), static_cast<int>(record.size()),
                    SQLITE_TRANSIENT);
}

}  // namespace

SqlitePostingPeer::~SqlitePostingPeer() {
  if (state_ == nullptr) return;
  for (State::Table& table : state_->tables) {
    sqlite3_finalize(table.insert);
    sqlite3_finalize(table.select);
    sqlite3_finalize(table.update);
  }
  sqlite3_finalize(state_->begin);
  sqlite3_finalize(state_->commit);
  sqlite3_close(state_->db);
  delete state_;
}

std::string SqlitePostingPeer::error() const {
  return state_ != nullptr && state_->db != nullptr ? sqlite3_errmsg(state_->db) : "no database";
}

std::string SqlitePostingPeer::open(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / "POSTING.sqlite";
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::remove(path.string() + suffix);
  }
  state_ = new State;
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    state_->db = db;
    return error();
  }
  state_->db = db;
  if (!run(db, "PRAGMA journal_mode=WAL") || !run(db, "PRAGMA synchronous=FULL")) return error();
  for (const PostingFile& file : posting_files()) {
    State::Table table;
    table.keys = keys_of(file);
    const std::string name = file.name;
    std::string columns, parameters, assignments;
    // Each piece ends in a comma because the record column always follows. Two keys give "(k0, k1,
    // record) VALUES (?, ?, ?)" and "SET k0 = ?, k1 = ?, record = ?".
    for (std::size_t k = 0; k < table.keys.size(); ++k) {
      const std::string column = "k" + std::to_string(k);
      columns += column + ", ";
      parameters += "?, ";
      assignments += column + " = ?, ";
    }
    if (!run(db, ("CREATE TABLE " + name + "(id INTEGER PRIMARY KEY, " + columns + "record BLOB)")
                     .c_str())) {
      return error();
    }
    for (std::size_t k = 0; k < table.keys.size(); ++k) {
      // The first segment's flag decides for the whole key. Without it, the index is unique and a
      // repeated key makes the insert fail.
      const bool unique = (table.keys[k].front().flags & RECMGR_KEY_DUPLICATES) == 0;
      const std::string index = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " +
                                name + "_k" + std::to_string(k) + " ON " + name + "(k" +
                                std::to_string(k) + ")";
      if (!run(db, index.c_str())) return error();
    }
    const std::string insert =
        "INSERT INTO " + name + "(" + columns + "record) VALUES (" + parameters + "?)";
    const std::string select = "SELECT id, record FROM " + name + " WHERE k0 = ?";
    const std::string update = "UPDATE " + name + " SET " + assignments + "record = ? WHERE id = ?";
    if (sqlite3_prepare_v2(db, insert.c_str(), -1, &table.insert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, select.c_str(), -1, &table.select, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, update.c_str(), -1, &table.update, nullptr) != SQLITE_OK) {
      state_->tables.push_back(table);  // finalized with the rest
      return error();
    }
    state_->tables.push_back(table);
    std::string record(file.length, ' ');
    // The table was just added, so size() - 1 is this file's index. Serials start at 1, which is
    // where the updates in post() look.
    for (int serial = 1; serial <= posting_records_before(state_->tables.size() - 1); ++serial) {
      stamp_posting_record(record, static_cast<std::uint64_t>(serial));
      bind_keys_and_record(table.insert, table.keys, record);
      if (!step_done(table.insert)) return error();
    }
  }
  if (sqlite3_prepare_v2(db, "BEGIN", -1, &state_->begin, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db, "COMMIT", -1, &state_->commit, nullptr) != SQLITE_OK) {
    return error();
  }
  return {};
}

// Each insert raises *serial first, so from 100 the next record gets 101. Updates are stamped with
// the value reached so far. True means the commit succeeded.
bool SqlitePostingPeer::post(std::uint64_t* serial) {
  if (!step_done(state_->begin)) return false;
  bool ok = true;
  for (const PostingWrite& write : posting_writes()) {
    // One index serves both lists, because open adds one table for each posting file, in order.
    State::Table& table = state_->tables[write.file];
    std::string& record = state_->record;
    record.assign(posting_files()[write.file].length, ' ');
    for (int i = 0; ok && i < write.count; ++i) {
      if (write.kind == PostingWrite::kInsert) {
        stamp_posting_record(record, ++*serial);
        bind_keys_and_record(table.insert, table.keys, record);
        ok = step_done(table.insert);
        continue;
      }
      // Updates go to serials 1 to count: the key is built from a stamped record, then the stored
      // row replaces it.
      stamp_posting_record(record, static_cast<std::uint64_t>(i + 1));
      const std::string key = key_value(table.keys[0], record);
      sqlite3_bind_blob(table.select, 1, key.data(), static_cast<int>(key.size()),
                        SQLITE_TRANSIENT);
      // A missing row or another length ends the posting; equal lengths also keep the copy below
      // within the buffer.
      ok = sqlite3_step(table.select) == SQLITE_ROW &&
           static_cast<std::size_t>(sqlite3_column_bytes(table.select, 1)) == record.size();
      sqlite3_int64 id = 0;
      if (ok) {
        id = sqlite3_column_int64(table.select, 0);
        std::memcpy(record.data(), sqlite3_column_blob(table.select, 1), record.size());
      }
      // The blob pointer is valid only until this reset, so id and record are copied out before
      // it.
      sqlite3_reset(table.select);
      if (!ok) break;
      change_posting_record(record, *serial);
      bind_keys_and_record(table.update, table.keys, record);
      sqlite3_bind_int64(table.update, static_cast<int>(table.keys.size()) + 2, id);
      ok = step_done(table.update);
    }
    if (!ok) break;
  }
  if (!ok) {
    // Undoes every write of this posting, not just the failed one.
    run(state_->db, "ROLLBACK");
    return false;
  }
  return step_done(state_->commit);
}

}  // namespace cambio::bench
