// This process's connection to the PostgreSQL server of a data root, and how its answers
// become statuses.
//
// One connection serves every handle of the root in the process, so its session advisory
// locks are the process's locks: they vanish with the connection, as byte locks on a lock file
// vanish with the process. A connection that is lost is never used again: every handle opened
// through it answers 3006, and the next Open connects afresh.
#ifndef CAMBIO_RECMGR_POSTGRESQL_SESSION_HPP_
#define CAMBIO_RECMGR_POSTGRESQL_SESSION_HPP_

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "recmgr/status.hpp"

namespace cambio::recmgr::postgresql {

// How long a statement waits for a lock another session holds (the session's lock_timeout),
// and a locking Get for writes in flight: the bound a writer waits for a file's writer lock on
// LMDB files. Then the call answers 84.
inline constexpr int kLockWaitMs = 100;

// One result, freed with it.
class Result {
 public:
  Result() = default;
  explicit Result(PGresult* result) : result_(result) {}
  Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
  Result& operator=(Result&& other) noexcept;
  ~Result();
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;

  PGresult* get() const { return result_; }
  int rows() const { return result_ ? PQntuples(result_) : 0; }
  std::string_view bytes(int row, int column) const;
  std::int64_t number(int row, int column) const;  // an int8 column in binary form
  bool is_null(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }

 private:
  PGresult* result_ = nullptr;
};

// Parameters in binary form: byte strings and 64-bit numbers.
class Parameters {
 public:
  Parameters& bytes(std::string_view value);
  Parameters& number(std::int64_t value);
  int count() const { return static_cast<int>(values_.size()); }
  // The arrays libpq takes, made afresh from the values (which may have moved since).
  void refresh() const;
  const char* const* values() const { return pointers_.data(); }
  const int* lengths() const { return lengths_.data(); }
  const int* formats() const { return formats_.data(); }

 private:
  std::vector<std::string> values_;
  mutable std::vector<const char*> pointers_;
  mutable std::vector<int> lengths_;
  mutable std::vector<int> formats_;
};

class Session {
 public:
  // The session of a connection string and schema, connected when first asked for (or after
  // the last one was lost). Null with a status when the server cannot be reached.
  static std::shared_ptr<Session> of(const std::string& connection, const std::string& schema,
                                     Status* status);
  // Every session of the process (Reset, Transaction).
  static std::vector<std::shared_ptr<Session>> all();

  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Lost, or inherited from the process this one was forked from: a connection is never
  // shared by two processes.
  bool lost() const;
  const std::string& schema() const { return schema_; }
  // The schema's name quoted for a statement.
  const std::string& quoted_schema() const { return quoted_schema_; }

  // Runs a statement with parameters (text of the statement prepared once by its name).
  // The status of a failure: 3006 when the connection is gone, 84 for a lock that did not come
  // in time, 18 for a full disk, 2 for anything else.
  Status run(const std::string& name, const std::string& text, const Parameters& parameters,
             Result* out);
  // Runs plain statements without parameters.
  Status run_plain(const std::string& text, Result* out = nullptr);

  // The SQLSTATE of the last failure ("" when none).
  const std::string& last_state() const { return last_state_; }

  // Whether commits wait for the server's write-ahead log to reach its disk.
  Status set_synced(bool synced);

  // A number no other session of this process has had: what is kept per session outlives it
  // without being taken for a later session's.
  std::uint64_t serial() const { return serial_; }

  // The process's transaction on this server: begun with the first statement that needs it.
  bool in_transaction() const { return in_transaction_; }
  Status join_transaction();
  Status commit_transaction();
  Status roll_back_transaction();

  // A write inside the process's transaction runs behind a savepoint, so a refused write
  // (a duplicate key) leaves the transaction's earlier writes in place. The savepoint and its
  // release travel with the statements around them, in one round trip: only a write that fails
  // costs one of its own (its rollback to the savepoint).
  Status begin_write();
  Status end_write(bool keep);

 private:
  Session(PGconn* connection, std::string schema);
  // Gives up a connection that belongs to the parent of a forked process without a word on it.
  void let_go_inherited();
  Status fail(PGresult* result);
  // Runs the statements waiting to go (pending_) and then a prepared one, in one round trip.
  Status run_after_pending(const std::string& name, const Parameters& parameters, Result* out);
  void lose();
  Status set_up_schema();

  PGconn* connection_;
  std::string schema_;
  std::string quoted_schema_;
  std::unordered_set<std::string> prepared_;
  std::string last_state_;
  bool lost_ = false;
  std::uint64_t owner_;  // the process that connected (its process_generation)
  int synced_ = -1;      // unknown
  bool in_transaction_ = false;
  std::uint64_t serial_;
  // Savepoint statements that go to the server in front of the next statement.
  std::vector<const char*> pending_;
};

// A server's complaint, or the record manager's about the server, told once on stderr
// ("RECMGR: PostgreSQL: ..."), so an operator sees why files do not open without a log flooded
// by retries. libpq's messages never hold the password.
void tell(const std::string& message);

// Whether the process's transaction is active (Begin Transaction answered 0 and no End or
// Abort since).
bool transaction_wanted();
void set_transaction_wanted(bool wanted);
// Whether a connection was lost inside the process's transaction since it began.
bool transaction_was_lost();

}  // namespace cambio::recmgr::postgresql

#endif  // CAMBIO_RECMGR_POSTGRESQL_SESSION_HPP_
