#include "recmgr/postgresql/file_operations.hpp"

#include <filesystem>
#include <memory>
#include <system_error>

#include "cambio/recmgr.h"
#include "recmgr/file_names.hpp"
#include "recmgr/postgresql/operations.hpp"
#include "recmgr/request_checks.hpp"
#include "runtime/host_path.hpp"
#include "runtime/root_files.hpp"

namespace cambio::recmgr::postgresql {
namespace {

std::shared_ptr<Session> session_of(const StorageChoice& choice, Status* status) {
  return Session::of(choice.connection, choice.schema, status);
}

}  // namespace

// With the root /srv/data, /srv/data/C/A.DAT gives C/A.DAT. The slash test keeps
// /srv/database/A.DAT from matching; a path outside the root comes back unchanged.
std::string path_below_root(const std::string& path) {
  const std::string root = rt::data_root();
  if (path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 &&
      path[root.size()] == '/') {
    return path.substr(root.size() + 1);
  }
  return path;
}

OpenFileTable& OpenFileTable::instance() {
  // Never deleted, so the table can still be used while static objects are destroyed at exit.
  static auto* table = new OpenFileTable;
  return *table;
}

namespace {

// An Open or Create never answers 3006: the access modules answer that with another Open, at
// once and without limit, which a server that is down would turn into a loop.
Status not_reopen(Status status) { return status == Status::reopen ? Status::io_error : status; }

Status open_on_server(const Request& request, const StorageChoice& choice);
Status create_on_server(const Request& request, const StorageChoice& choice);

}  // namespace

Status open_file(const Request& request, const StorageChoice& choice) {
  return not_reopen(open_on_server(request, choice));
}

Status create_file(const Request& request, const StorageChoice& choice) {
  return not_reopen(create_on_server(request, choice));
}

namespace {

Status open_on_server(const Request& request, const StorageChoice& choice) {
  const int mode = request.key_number;
  if (!valid_open_mode(mode)) return Status::invalid_key_number;
  const ResolvedName name = resolve_file_name(request.key);
  if (name.status != Status::ok) return name.status;
  const std::string& path = name.path;
  // A block that still holds an open handle is reused: its handle is closed first.
  OpenFileTable::instance().close(request.block);
  Status status = Status::ok;
  const std::shared_ptr<Session> session = session_of(choice, &status);
  if (!session) return status;
  // In the process's transaction, a file it made is there to open.
  status = session->join_transaction();
  if (status != Status::ok) return status;
  const std::string below_root = path_below_root(path);
  CatalogueEntry entry;
  bool locked = false;
  if (mode == RECMGR_MODE_EXCLUSIVE) {
    OpenFile::let_go_parked(*session, below_root);
  } else {
    locked = OpenFile::take_parked(*session, below_root, &entry);
  }
  if (!locked) {
    status =
        find_file(*session, below_root, &entry,
                  mode == RECMGR_MODE_EXCLUSIVE ? OpenLock::exclusive : OpenLock::shared, &locked);
    if (status != Status::ok) return status;
  }
  auto file = std::make_unique<OpenFile>(session, std::move(entry), below_root, mode);
  status = file->take_open_lock(locked);
  if (status != Status::ok) return status;
  OpenFileTable::instance().add(std::move(file), request.block);
  return Status::ok;
}

Status create_on_server(const Request& request, const StorageChoice& choice) {
  const ParsedSpec parsed = parse_file_spec(request.data, request.data_length);
  if (parsed.status != Status::ok) return parsed.status;
  if (request.key_number != 0 && request.key_number != -1) return Status::invalid_key_number;
  const ResolvedName name = resolve_file_name(request.key);
  if (name.status != Status::ok) return name.status;
  const std::string& path = name.path;
  Status status = Status::ok;
  const std::shared_ptr<Session> session = session_of(choice, &status);
  if (!session) return status;
  // In the process's transaction, the file appears when the transaction ends.
  status = session->join_transaction();
  if (status != Status::ok) return status;
  OpenFile::let_go_parked(*session, path_below_root(path));
  status = make_file(*session, path_below_root(path), parsed.spec, request.key_number == 0,
                     [&](std::uint32_t oid) { return OpenFile::open_here(*session, oid); });
  if (status != Status::ok) return status;
  // The file's folder is made below the root as for a file on disk: Set Directory and the
  // host's own files beside it find it there.
  rt::make_folders(std::filesystem::path(path).parent_path().string(), rt::FolderLinks::kFollowed);
  return Status::ok;
}

}  // namespace

namespace {

Status look_for_file(const std::string& path, const StorageChoice& choice) {
  Status status = Status::ok;
  const std::shared_ptr<Session> session = session_of(choice, &status);
  if (!session) return status;
  status = session->join_transaction();
  if (status != Status::ok) return status;
  CatalogueEntry entry;
  return find_file(*session, path_below_root(path), &entry);
}

}  // namespace

Status file_exists(const char* host_path, const StorageChoice& choice) {
  const ResolvedName name = resolve_file_name(host_path);
  if (name.status != Status::ok) return name.status;
  // A session the server ended since this process last used it (a restart, a failover, an
  // administrator) is only found out by the statement that meets it: a lost session is asked
  // again, through a fresh connection, before a file is called missing.
  const Status status = look_for_file(name.path, choice);
  return status == Status::reopen ? not_reopen(look_for_file(name.path, choice)) : status;
}

Status remove_file(const char* host_path, const StorageChoice& choice) {
  const ResolvedName name = resolve_file_name(host_path);
  if (name.status != Status::ok) return name.status;
  Status status = Status::ok;
  const std::shared_ptr<Session> session = session_of(choice, &status);
  if (!session) return status;
  status = session->join_transaction();
  if (status != Status::ok) return status;
  OpenFile::let_go_parked(*session, path_below_root(name.path));
  return drop_file(*session, path_below_root(name.path),
                   [&](std::uint32_t oid) { return OpenFile::open_here(*session, oid); });
}

Status run_on_file(OpenFile& file, const Request& request) {
  if (!file.usable()) return Status::reopen;
  const Status status = run_operation_on(file, request);
  return status == Status::ok && !file.usable() ? Status::reopen : status;
}

// Only notes the wish; it does nothing to the sessions here.
void begin_transaction() { set_transaction_wanted(true); }

Status end_transaction() {
  Status status = transaction_was_lost() ? Status::transaction_error : Status::ok;
  for (const auto& session : Session::all()) {
    const Status committed =
        status == Status::ok ? session->commit_transaction() : session->roll_back_transaction();
    OpenFile::let_go_parked(*session);
    if (status == Status::ok) status = committed;
  }
  set_transaction_wanted(false);
  return status;
}

void abort_transaction() {
  for (const auto& session : Session::all()) {
    session->roll_back_transaction();
    OpenFile::let_go_parked(*session);
  }
  set_transaction_wanted(false);
}

}  // namespace cambio::recmgr::postgresql
