/*
 * Keeps one libpq connection per connection string and schema in a process-wide map, sends the
 * record manager's statements over it and turns libpq's answers into statuses. Statements go
 * through a prepared path with binary parameters or a plain text path, and both hand a bad answer
 * to one function that maps the SQLSTATE and marks the session lost when the connection is gone.
 * The process's transaction is only a wish until a session joins it and sends BEGIN. Inside it,
 * savepoint statements are queued and leave with the next statement, so a write must be opened
 * before its statements run and closed after them.
 */
#include "recmgr/postgresql/session.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "recmgr/postgresql/root_schema.hpp"
#include "recmgr/process_generation.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::recmgr::postgresql {
namespace {

// Two schemas reached by the same connection string are two keys, and so two sessions.
struct Key {
  std::string connection;
  std::string schema;
  bool operator<(const Key& other) const {
    return connection != other.connection ? connection < other.connection : schema < other.schema;
  }
};

// The map is never destroyed, so no session's destructor runs from it at process exit.
std::map<Key, std::shared_ptr<Session>>& sessions() {
  static auto* all = new std::map<Key, std::shared_ptr<Session>>;
  return *all;
}

// One wish for the whole process: each session acts on it by itself, in join_transaction, and so
// may begin its part late or not at all.
bool& wanted() {
  static bool transaction = false;
  return transaction;
}

// A connection lost while it was in the process's transaction: the transaction can only end
// as failed.
bool& transaction_lost() {
  static bool lost = false;
  return lost;
}

// libpq ends its messages with a newline, and tell adds one of its own.
std::string trimmed(const char* message) {
  std::string text = message != nullptr ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

// Only a repeat of the message just before it is dropped: A, A, B, A is printed as A, B, A.
void tell(const std::string& message) {
  static auto* told = new std::string;
  if (message == *told) return;
  *told = message;
  std::fprintf(stderr, "RECMGR: PostgreSQL: %s\n", rt::terminal_text(message).c_str());
}

Result& Result::operator=(Result&& other) noexcept {
  if (this != &other) {
    if (result_ != nullptr) PQclear(result_);
    result_ = other.result_;
    other.result_ = nullptr;
  }
  return *this;
}

Result::~Result() {
  if (result_ != nullptr) PQclear(result_);
}

// The view points into the PGresult: it ends when this Result is destroyed or assigned to. The
// length comes from libpq, so zero bytes inside a record's data are kept.
std::string_view Result::bytes(int row, int column) const {
  return {PQgetvalue(result_, row, column),
          static_cast<std::size_t>(PQgetlength(result_, row, column))};
}

// The binary form has the highest byte first: eight bytes ending in 01 02 give 1 * 256 + 2 = 258.
// A negative number comes out right only from a full eight bytes. Answers of run_plain are text
// and must not be read this way.
std::int64_t Result::number(int row, int column) const {
  const std::string_view value = bytes(row, column);
  std::uint64_t number = 0;
  for (const char c : value) number = (number << 8) | static_cast<unsigned char>(c);
  return static_cast<std::int64_t>(number);
}

Parameters& Parameters::bytes(std::string_view value) {
  values_.emplace_back(value);
  return *this;
}

// Highest byte first, as the server expects an int8: 258 puts 2 in byte 7, 1 in byte 6 and zero in
// the rest. The work is done on an unsigned copy, so negative values keep their two's complement
// bits.
Parameters& Parameters::number(std::int64_t value) {
  std::string bytes(8, '\0');
  auto bits = static_cast<std::uint64_t>(value);
  for (int i = 7; i >= 0; --i) {
    bytes[static_cast<std::size_t>(i)] = static_cast<char>(bits & 0xFF);
    bits >>= 8;
  }
  values_.push_back(std::move(bytes));
  return *this;
}

// The pointers are taken just before sending, because growing values_ can move its strings, and
// short ones hold their bytes inside themselves. A value added later needs another refresh. Format
// 1 is libpq's mark for binary.
void Parameters::refresh() const {
  pointers_.clear();
  lengths_.clear();
  for (const std::string& value : values_) {
    pointers_.push_back(value.data());
    lengths_.push_back(static_cast<int>(value.size()));
  }
  formats_.assign(values_.size(), 1);
}

std::shared_ptr<Session> Session::of(const std::string& connection, const std::string& schema,
                                     Status* status) {
  auto& all = sessions();
  const Key key{connection, schema};
  auto found = all.find(key);
  if (found != all.end() && !found->second->lost()) return found->second;
  // This acts only on a connection inherited through a fork. A session this process lost itself
  // keeps its connection until the last handle holding it lets go.
  if (found != all.end()) found->second->let_go_inherited();
  PGconn* conn = PQconnectdb(connection.c_str());
  if (conn == nullptr || PQstatus(conn) != CONNECTION_OK) {
    tell(conn != nullptr ? trimmed(PQerrorMessage(conn)) : "out of memory");
    if (conn != nullptr) PQfinish(conn);
    *status = Status::io_error;
    return nullptr;
  }
  std::shared_ptr<Session> session(new Session(conn, schema));
  *status = session->set_up_schema();
  // A session that could not be readied never enters the map, so the next call connects again.
  if (*status != Status::ok) return nullptr;
  all[key] = session;
  return session;
}

std::vector<std::shared_ptr<Session>> Session::all() {
  std::vector<std::shared_ptr<Session>> list;
  for (auto& [key, session] : sessions()) {
    if (!session->lost()) list.push_back(session);
  }
  return list;
}

Session::Session(PGconn* connection, std::string schema)
    : connection_(connection), schema_(std::move(schema)), owner_(process_generation()) {
  static std::uint64_t sessions_made = 0;
  serial_ = ++sessions_made;
  quoted_schema_ = "\"" + schema_ + "\"";
}

Session::~Session() {
  if (connection_ != nullptr) PQfinish(connection_);
}

// The flag of the lost transaction must be set before in_transaction_ is cleared, or the loss
// would go unnoticed at the transaction's end.
void Session::lose() {
  pending_.clear();
  if (in_transaction_) transaction_lost() = true;
  lost_ = true;
  in_transaction_ = false;
}

bool Session::lost() const { return lost_ || owner_ != process_generation(); }

// With connection_ null the destructor has nothing to finish, so the parent's session on the
// server stays up.
void Session::let_go_inherited() {
  if (owner_ == process_generation() || connection_ == nullptr) return;
  // Finishing it would tell the server to end the parent's session: the child only closes its
  // copy of the socket, and leaves the rest of the connection's memory alone.
  const int socket = PQsocket(connection_);
  if (socket >= 0) ::close(socket);
  connection_ = nullptr;
  lost_ = true;
}

Status Session::set_up_schema() {
  // Statements are short: a lock held by someone else's transaction is waited for as long as a
  // writer waits for a file's writer lock, then the call answers 84.
  const Status status = ready_root_schema(
      *this, "SET lock_timeout = '" + std::to_string(kLockWaitMs) +
                 "ms'; SET application_name = 'cambio-recmgr " + std::to_string(::getpid()) +
                 "'; SET client_min_messages = warning; ");
  if (status != Status::ok) lost_ = true;
  return status;
}

Status Session::fail(PGresult* result) {
  const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  last_state_ = state != nullptr ? state : "";
  // The connection is looked at before the SQLSTATE: with it gone there may be no result, and no
  // code, to go by.
  if (PQstatus(connection_) != CONNECTION_OK) {
    tell(trimmed(PQerrorMessage(connection_)));
    lose();
    return Status::reopen;
  }
  const std::string_view code = last_state_;
  // A lock not had in time, a deadlock and a serialization failure all answer as a locked record,
  // which the caller may try again.
  if (code == "55P03" || code == "40P01" || code == "40001") return Status::record_locked;
  if (code == "23505") return Status::duplicate_key;
  if (code == "53100") return Status::disk_full;
  if (code == "25006") return Status::read_only;
  // The server went away between statements (a failover, an administrator's shutdown).
  if (code.substr(0, 2) == "08" || code == "57P01" || code == "57P02" || code == "57P03") {
    tell(trimmed(PQresultErrorMessage(result)));
    lose();
    return Status::reopen;
  }
  tell(trimmed(result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(connection_)));
  return Status::io_error;
}

Status Session::run(const std::string& name, const std::string& text, const Parameters& parameters,
                    Result* out) {
  if (lost()) return Status::reopen;
  last_state_.clear();
  parameters.refresh();
  // The name alone decides whether to prepare, so one name must stand for one text throughout the
  // session.
  if (prepared_.count(name) == 0) {
    Result prepared(
        PQprepare(connection_, name.c_str(), text.c_str(), parameters.count(), nullptr));
    if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) return fail(prepared.get());
    prepared_.insert(name);
  }
  if (!pending_.empty()) return run_after_pending(name, parameters, out);
  Result result(PQexecPrepared(connection_, name.c_str(), parameters.count(), parameters.values(),
                               parameters.lengths(), parameters.formats(), 1));
  const ExecStatusType done = PQresultStatus(result.get());
  if (done != PGRES_TUPLES_OK && done != PGRES_COMMAND_OK) return fail(result.get());
  if (out != nullptr) *out = std::move(result);
  return Status::ok;
}

Status Session::run_after_pending(const std::string& name, const Parameters& parameters,
                                  Result* out) {
  // The queue is emptied before anything is sent, so a failure here cannot make the same savepoint
  // statements go out twice.
  const std::vector<const char*> pending = std::move(pending_);
  pending_.clear();
  if (PQenterPipelineMode(connection_) != 1) return fail(nullptr);
  bool sent = true;
  for (const char* statement : pending) {
    sent = sent &&
           PQsendQueryParams(connection_, statement, 0, nullptr, nullptr, nullptr, nullptr, 1) == 1;
  }
  sent = sent &&
         PQsendQueryPrepared(connection_, name.c_str(), parameters.count(), parameters.values(),
                             parameters.lengths(), parameters.formats(), 1) == 1;
  sent = sent && PQpipelineSync(connection_) == 1;
  // Every answer is read up to the sync, whatever failed: the first failure is the call's.
  Status status = sent ? Status::ok : fail(nullptr);
  Result last;
  // One answer for each queued statement and one for the prepared one: with a single savepoint
  // waiting, answer 0 is the savepoint's and answer 1 is the one kept for the caller.
  for (std::size_t answer = 0; sent && answer <= pending.size(); ++answer) {
    Result result(PQgetResult(connection_));
    if (result.get() == nullptr) {
      if (status == Status::ok) status = fail(nullptr);
      break;
    }
    const ExecStatusType done = PQresultStatus(result.get());
    if (done != PGRES_TUPLES_OK && done != PGRES_COMMAND_OK && status == Status::ok) {
      // After a failure the server skips the statements up to the sync and answers them as
      // aborted. Since status is already set by then, they do not hide the first cause.
      status = done == PGRES_PIPELINE_ABORTED ? Status::io_error : fail(result.get());
    }
    // Each statement's answer ends with a null result.
    Result end(PQgetResult(connection_));
    if (answer == pending.size()) last = std::move(result);
  }
  if (sent && !lost()) {
    // The sync's own answer must be taken too: libpq refuses to leave pipeline mode while results
    // are unread.
    while (PGresult* rest = PQgetResult(connection_)) {
      const bool synced = PQresultStatus(rest) == PGRES_PIPELINE_SYNC;
      PQclear(rest);
      if (synced) break;
    }
  }
  if (!lost() && PQexitPipelineMode(connection_) != 1) {
    if (status == Status::ok) status = fail(nullptr);
  }
  if (status == Status::ok && out != nullptr) *out = std::move(last);
  return status;
}

Status Session::run_plain(const std::string& text, Result* out) {
  if (lost()) return Status::reopen;
  last_state_.clear();
  // The queued statements are put in front of the text as one string. The queue is empty by the
  // second call, so this goes one level deep.
  if (!pending_.empty()) {
    std::string all;
    for (const char* statement : pending_) all.append(statement).append("; ");
    pending_.clear();
    return run_plain(all + text, out);
  }
  // PQexec returns the last statement's result, in text form, and stops at the first statement
  // that fails.
  Result result(PQexec(connection_, text.c_str()));
  const ExecStatusType done = PQresultStatus(result.get());
  if (done != PGRES_TUPLES_OK && done != PGRES_COMMAND_OK) return fail(result.get());
  if (out != nullptr) *out = std::move(result);
  return Status::ok;
}

Status Session::set_synced(bool synced) {
  // The unknown state, -1, equals neither 0 nor 1, so the first call sends its SET whichever value
  // is asked for.
  if (synced_ == static_cast<int>(synced)) return Status::ok;
  const Status status =
      run_plain(synced ? "SET synchronous_commit = on" : "SET synchronous_commit = off");
  if (status == Status::ok) synced_ = synced ? 1 : 0;
  return status;
}

Status Session::join_transaction() {
  if (in_transaction_ || !transaction_wanted()) return Status::ok;
  const Status status = run_plain("BEGIN");
  if (status == Status::ok) in_transaction_ = true;
  return status;
}

Status Session::commit_transaction() {
  if (!in_transaction_) return Status::ok;
  // A transaction that already failed on the server can only be rolled back, and the caller must
  // hear that its writes are gone.
  if (PQtransactionStatus(connection_) == PQTRANS_INERROR) {
    roll_back_transaction();
    return Status::transaction_error;
  }
  // COMMIT releases every savepoint still open.
  pending_.clear();
  // A transaction that End Transaction answered 0 for is on the server's disk.
  Status status = set_synced(true);
  if (status == Status::ok) {
    Result result;
    status = run_plain("COMMIT", &result);
    // A COMMIT of a transaction that failed inside answers ROLLBACK.
    if (status == Status::ok && std::strcmp(PQcmdStatus(result.get()), "COMMIT") != 0) {
      status = Status::transaction_error;
    }
  }
  in_transaction_ = false;
  return status == Status::ok ? status : Status::transaction_error;
}

Status Session::roll_back_transaction() {
  pending_.clear();
  if (!in_transaction_) return Status::ok;
  // Cleared before the ROLLBACK is sent: if the connection drops there, lose does not count it as
  // a transaction lost, since it was being given up anyway.
  in_transaction_ = false;
  return run_plain("ROLLBACK");
}

namespace {

constexpr const char* kSavepoint = "SAVEPOINT recmgr_write";
constexpr const char* kRelease = "RELEASE SAVEPOINT recmgr_write";

}  // namespace

Status Session::begin_write() {
  if (!in_transaction_) return Status::ok;
  // This only queues. The queue may already hold the last write's release, and the two then go out
  // in order: release, savepoint.
  pending_.push_back(kSavepoint);
  return Status::ok;
}

Status Session::end_write(bool keep) {
  if (!in_transaction_ || lost()) {
    pending_.clear();
    return Status::ok;
  }
  // A write that sent no statement has no savepoint on the server yet.
  if (!pending_.empty() && pending_.back() == kSavepoint) {
    // Only the last entry is taken back: from a queue of release and savepoint, the release of the
    // earlier write stays and still goes out.
    pending_.pop_back();
    return Status::ok;
  }
  // A write refused without a failure on the server (a duplicate key found by the statement
  // itself, a record changed since it was read) changed nothing: its savepoint is released as
  // a kept write's is.
  if (keep || PQtransactionStatus(connection_) == PQTRANS_INTRANS) {
    pending_.push_back(kRelease);
    return Status::ok;
  }
  // Rolling back to a savepoint leaves it in place, so it is released as well, or each failed
  // write would leave one more open.
  return run_plain("ROLLBACK TO SAVEPOINT recmgr_write; RELEASE SAVEPOINT recmgr_write");
}

bool transaction_wanted() { return wanted(); }

// Every call, at the start or the end of a transaction, also forgets a lost connection, so
// transaction_was_lost has to be asked first.
void set_transaction_wanted(bool value) {
  wanted() = value;
  transaction_lost() = false;
}

bool transaction_was_lost() { return transaction_lost(); }

}  // namespace cambio::recmgr::postgresql
