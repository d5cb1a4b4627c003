// Insert, Update and Delete on PostgreSQL. Each is one statement, committed on its own (synced
// unless the file is open accelerated) or inside the process's transaction behind a savepoint,
// so a refused write changes nothing and leaves the transaction's other writes in place.
#include "cambio/recmgr.h"
#include "recmgr/postgresql/operations.hpp"
#include "recmgr/postgresql/record_checks.hpp"
#include "recmgr/postgresql/statements.hpp"
#include "recmgr/record_writes.hpp"

namespace cambio::recmgr::postgresql {
namespace {

// How many times a change is tried when the lock that stopped it was let go meanwhile.
constexpr int kChangeTries = 3;

// Runs one write: its statement's status, the savepoint around it in a transaction.
template <class Body>
Status write(OpenFile& file, Body&& body) {
  Status status = ready(file);
  if (status != Status::ok) return status;
  Session& session = file.session();
  if (!session.in_transaction()) {
    status = session.set_synced(file.synced());
    if (status != Status::ok) return status;
  }
  status = session.begin_write();
  if (status != Status::ok) return status;
  status = body();
  const Status ended = session.end_write(status == Status::ok);
  if (status == Status::ok) status = ended;
  file.wrote();
  return status;
}

Parameters key_parameters(Parameters parameters, const std::vector<std::string>& values) {
  for (const std::string& value : values) parameters.bytes(value);
  return parameters;
}

// Why an Update or Delete of the current record found no row: 84 when someone else holds its
// lock, 80 when it was changed or deleted since it was read, 10 when a key that may not change
// would change; 0 when none of these holds any more (the change is tried again).
Status why_unchanged(OpenFile& file, const std::vector<std::string>* values) {
  const Position& position = file.position();
  const Statement statement = why_statement(file);
  Result result;
  const Status status =
      file.session().run(statement.name, statement.text,
                         Parameters()
                             .number(static_cast<std::int64_t>(position.id))
                             .number(record_lock_key(file.file().table_oid, position.id)),
                         &result);
  if (status != Status::ok) return status;
  if (result.bytes(0, 0) != std::string_view("\1", 1)) return Status::record_locked;
  if (result.is_null(0, 1) || static_cast<std::uint64_t>(result.number(0, 1)) != position.version) {
    return Status::record_changed;
  }
  if (values != nullptr) {
    for (std::size_t k = 0; k < file.spec().keys.size(); ++k) {
      if (!file.spec().keys[k].modifiable &&
          result.bytes(0, static_cast<int>(k) + 2) != (*values)[k]) {
        return Status::key_not_modifiable;
      }
    }
  }
  return Status::ok;
}

}  // namespace

Status insert(OpenFile& file, const Request& request) {
  return run_insert(file, request, [&](const std::vector<std::string>& values, std::uint64_t* id) {
    return write(file, [&] {
      const Statement statement = insert_statement(file);
      Result result;
      const Status ran = file.session().run(
          statement.name, statement.text,
          key_parameters(Parameters().bytes({request.data, request.data_length}), values), &result);
      if (ran != Status::ok) return ran;
      if (result.rows() == 0) return Status::duplicate_key;
      *id = static_cast<std::uint64_t>(result.number(0, 0));
      return Status::ok;
    });
  });
}

Status update(OpenFile& file, const Request& request) {
  const Position& position = file.position();
  return run_update(
      file, request, [&](const std::vector<std::string>& values, std::uint64_t* version) {
        if (file.locked_here_by_other(position.id)) return Status::record_locked;
        return write(file, [&] {
          const Statement statement = update_statement(file);
          for (int attempt = 0; attempt < kChangeTries; ++attempt) {
            Result result;
            const Status ran = file.session().run(
                statement.name, statement.text,
                key_parameters(Parameters()
                                   .number(static_cast<std::int64_t>(position.id))
                                   .number(static_cast<std::int64_t>(position.version))
                                   .bytes({request.data, request.data_length}),
                               values)
                    .number(record_lock_key(file.file().table_oid, position.id)),
                &result);
            if (ran != Status::ok) return ran;
            if (result.rows() == 1) {
              *version = static_cast<std::uint64_t>(result.number(0, 0));
              return Status::ok;
            }
            const Status why = why_unchanged(file, &values);
            if (why != Status::ok) return why;
          }
          return Status::record_locked;
        });
      });
}

Status erase(OpenFile& file, const Request& /*request*/) {
  const Position& position = file.position();
  return run_erase(file, [&] {
    if (file.locked_here_by_other(position.id)) return Status::record_locked;
    return write(file, [&] {
      const Statement statement = delete_statement(file);
      for (int attempt = 0; attempt < kChangeTries; ++attempt) {
        Result result;
        const Status ran =
            file.session().run(statement.name, statement.text,
                               Parameters()
                                   .number(static_cast<std::int64_t>(position.id))
                                   .number(static_cast<std::int64_t>(position.version))
                                   .number(record_lock_key(file.file().table_oid, position.id)),
                               &result);
        if (ran != Status::ok) return ran;
        if (result.rows() == 1) return Status::ok;
        const Status why = why_unchanged(file, nullptr);
        if (why != Status::ok) return why;
      }
      return Status::record_locked;
    });
  });
}

}  // namespace cambio::recmgr::postgresql
