#include "recmgr/postgresql/file_snapshot.hpp"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "recmgr/file_names.hpp"
#include "recmgr/postgresql/catalogue.hpp"
#include "recmgr/postgresql/file_operations.hpp"
#include "recmgr/postgresql/session.hpp"

namespace cambio::recmgr::postgresql {
namespace {

// Records read by one statement: the walk keeps no more than this many in memory.
constexpr std::int64_t kRowsAStatement = 1024;
constexpr std::size_t kLongestRecord = 65535;

// The session prepares a text once per name, so the table's oid is in the name: two files never
// share a prepared statement.
std::string statement_name(const CatalogueEntry& entry, const char* what) {
  return "f" + std::to_string(entry.table_oid) + "_snapshot_" + what;
}

// For a variable-length file record_length is the least a record may have: with 100, lengths from
// 100 to 65535 fit, while a fixed-length file takes 100 only.
bool fits(const FileSpec& spec, std::size_t length) {
  return spec.variable_length() ? length >= spec.record_length && length <= kLongestRecord
                                : length == spec.record_length;
}

Status walk_table(Session& session, const CatalogueEntry& entry, SnapshotWalk& walk) {
  Result counted;
  Status status = session.run(statement_name(entry, "count"), "SELECT count(*) FROM " + entry.table,
                              Parameters(), &counted);
  if (status != Status::ok) return status;
  const auto count = static_cast<std::uint64_t>(counted.number(0, 0));
  // A walk that declines the specification, or later a record, has ended the reading early, which
  // is no failure.
  if (!walk.give_spec(stat_image(entry.spec, count))) return Status::ok;
  const std::string rows_text =
      "SELECT id, data FROM " + entry.table + " WHERE id > $1 ORDER BY id LIMIT $2";
  // Each batch starts after the last id handed over, and the smallest number lets the first one
  // start at the lowest id.
  std::int64_t after = std::numeric_limits<std::int64_t>::min();
  std::uint64_t walked = 0;
  for (;;) {
    Result rows;
    status = session.run(statement_name(entry, "rows"), rows_text,
                         Parameters().number(after).number(kRowsAStatement), &rows);
    if (status != Status::ok) return status;
    for (int row = 0; row < rows.rows(); ++row) {
      const std::string_view record = rows.bytes(row, 1);
      // A record the file's specification does not allow is damage, as on LMDB.
      if (!fits(entry.spec, record.size())) return Status::io_error;
      after = rows.number(row, 0);
      ++walked;
      if (!walk.give_record(record)) return Status::ok;
    }
    // A short batch is the last: 2500 records come as 1024, 1024 and 452, while 2048 need a third,
    // empty batch to end.
    if (rows.rows() < kRowsAStatement) break;
  }
  // Both numbers come from the same snapshot, so a difference cannot be another process's write
  // and is answered as damage.
  return walked == count ? Status::ok : Status::io_error;
}

// The session whose transaction holds the root's state, while one is held.
std::shared_ptr<Session>& root_snapshot_session() {
  static auto* session = new std::shared_ptr<Session>;
  return *session;
}

bool root_snapshot_held() { return root_snapshot_session() != nullptr; }

}  // namespace

Status begin_root_snapshot(const StorageChoice& choice) {
  Status status = Status::ok;
  const std::shared_ptr<Session> session = Session::of(choice.connection, choice.schema, &status);
  if (!session) return status == Status::reopen ? Status::io_error : status;
  if (session->in_transaction()) return Status::transaction_active;
  status = session->run_plain("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  // The snapshot is taken by the first statement of the transaction.
  if (status == Status::ok) {
    status = session->run("root_snapshot_take",
                          "SELECT count(*) FROM " + session->quoted_schema() + ".recmgr_files",
                          Parameters(), nullptr);
  }
  if (status != Status::ok) {
    if (!session->lost()) session->run_plain("ROLLBACK");
    return status == Status::reopen ? Status::io_error : status;
  }
  root_snapshot_session() = session;
  return Status::ok;
}

Status end_root_snapshot(const StorageChoice& choice) {
  if (!root_snapshot_held()) return Status::no_transaction;
  const std::shared_ptr<Session> session = std::move(root_snapshot_session());
  root_snapshot_session() = nullptr;
  (void)choice;
  if (session->lost()) return Status::io_error;
  return session->run_plain("COMMIT");
}

Status walk_snapshot(const char* host_path, const StorageChoice& choice, SnapshotWalk& walk) {
  const ResolvedName name = resolve_file_name(host_path);
  if (name.status != Status::ok) return name.status;
  Status status = Status::ok;
  const std::shared_ptr<Session> session = Session::of(choice.connection, choice.schema, &status);
  if (!session) return status == Status::reopen ? Status::io_error : status;
  if (session->in_transaction()) return Status::transaction_active;
  // Inside the root's held state the walk reads through it; else through a state of its own.
  const bool own = !root_snapshot_held();
  if (own) status = session->run_plain("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  // A session lost since the state was taken has lost the state with it.
  if (!own && (session != root_snapshot_session() || session->lost())) status = Status::io_error;
  CatalogueEntry entry;
  bool locked = false;
  // The snapshot is taken by this first statement: the catalogue entry and the records are of
  // one state.
  if (status == Status::ok) {
    status = find_file(*session, path_below_root(name.path), &entry, OpenLock::shared, &locked);
  }
  if (status == Status::ok && !locked) status = Status::file_locked;
  if (status == Status::ok) status = walk_table(*session, entry, walk);
  if (own && !session->lost()) session->run_plain(status == Status::ok ? "COMMIT" : "ROLLBACK");
  // The open lock belongs to the session, not to the transaction.
  if (locked && !session->lost()) {
    session->run("snapshot_open_unlock", "SELECT pg_advisory_unlock_shared($1)",
                 Parameters().number(open_lock_key(entry.table_oid)), nullptr);
  }
  return status == Status::reopen ? Status::io_error : status;
}

}  // namespace cambio::recmgr::postgresql
