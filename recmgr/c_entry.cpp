// RECMGR: the record manager's one entry point. Decodes the arguments, finds the handle the
// position block names, runs the operation and writes the status.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "cambio/recmgr.h"
#include "recmgr/entry_lock.hpp"
#include "recmgr/file_names.hpp"
#include "recmgr/lmdb/fault_guard.hpp"
#include "recmgr/lmdb/fork_check.hpp"
#include "recmgr/lmdb/handle_table.hpp"
#include "recmgr/lmdb/operations.hpp"
#include "recmgr/lmdb/root_store.hpp"
#include "recmgr/lmdb/transaction.hpp"
#include "recmgr/postgresql/file_operations.hpp"
#include "recmgr/root_state.hpp"
#include "recmgr/storage_choice.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::recmgr {
namespace {

// Copies the two bytes out instead of casting the pointer: the caller's fields arrive as void*
// with no promise of alignment, and memcpy is valid at any address.
std::int16_t read_i16(const void* field) {
  std::int16_t value = 0;
  std::memcpy(&value, field, sizeof value);
  return value;
}

// Which operations may carry a lock bias: the reads. The first test is a range, so it holds only
// while the codes from GET_EQUAL to GET_LAST stay contiguous in recmgr.h; GET_DIRECT and STEP_NEXT
// are tested on their own.
bool lock_bias_allowed(int operation) {
  return (operation >= RECMGR_OP_GET_EQUAL && operation <= RECMGR_OP_GET_LAST) ||
         operation == RECMGR_OP_GET_DIRECT || operation == RECMGR_OP_STEP_NEXT;
}

// Precondition: the block names an open server file. run_on_handle has just looked it up under the
// same entry lock, which is why the result of find is dereferenced here without a test.
Status run_on_server_file(const Request& request) {
  auto& table = postgresql::OpenFileTable::instance();
  if (request.operation == RECMGR_OP_CLOSE) {
    return table.close(request.block) ? Status::ok : Status::file_not_open;
  }
  return postgresql::run_on_file(*table.find(request.block), request);
}

// The position block alone decides the backend: the server's table is asked first, then the local
// one. The storage choice is not consulted again, so a file stays with the backend that opened it.
// A block known to neither table answers file_not_open, for Close as well as for the rest.
Status run_on_handle(const Request& request) {
  if (postgresql::OpenFileTable::instance().find(request.block) != nullptr) {
    return run_on_server_file(request);
  }
  HandleTable& table = HandleTable::instance();
  if (request.operation == RECMGR_OP_CLOSE) {
    return table.close(request.block) ? Status::ok : Status::file_not_open;
  }
  Handle* handle = table.find(request.block);
  if (handle == nullptr) return Status::file_not_open;
  // The file's map faulted under an earlier call, or its tables went with an undone
  // transaction: it must be opened again.
  if (handle->environment().broken() || handle->tables_gone()) return Status::reopen;
  // Names this environment as the one in use, so that a fault during the operation marks it broken
  // and the next call on it answers reopen. The destructor puts the previous one back.
  UsingEnvironment using_environment(&handle->environment());
  const Status status = run_operation_on(*handle, request);
  handle->end_call();
  // Damage met, or an environment that cannot go on: nothing more is read or written through
  // this mapping of the file; an Open maps and checks it anew.
  if (status == Status::io_error || status == Status::reopen) {
    handle->environment().mark_broken();
  }
  return status;
}

// Settings that cannot be used are told once on stderr; every Open and Create of the root
// answers 2 until they are mended.
Status refuse(const StorageChoice& choice) {
  // Holds the last problem printed, not a flag: the same problem stays quiet on later calls, while
  // a different one is printed again.
  static auto* told = new std::string;
  if (*told != choice.problem) {
    *told = choice.problem;
    std::fprintf(stderr, "RECMGR: %s\n", rt::terminal_text(choice.problem).c_str());
  }
  return Status::io_error;
}

Status open_or_create(const Request& request) {
  // A state of the root held for a backup reads; nothing is opened beside it.
  if (root_state().held) return Status::transaction_active;
  const bool open = request.operation == RECMGR_OP_OPEN;
  // A file in a folder the run-time lends this process is a file of its own on this machine,
  // wherever the root keeps its record files: the folder is the process's, not the root's.
  if (resolve_file_name(request.key).lent) {
    // The block may still name a file of the other backend from an earlier Open. It is closed
    // before the block is used anew; otherwise that handle would stay open with no block left to
    // reach it. This happens even if the Open then fails. Create leaves the block's old handle
    // alone.
    if (open) postgresql::OpenFileTable::instance().close(request.block);
    return open ? open_file(request) : create_file(request);
  }
  const StorageChoice& choice = storage_choice();
  switch (choice.backend) {
    case StorageChoice::Backend::unusable:
      return refuse(choice);
    case StorageChoice::Backend::postgresql:
      if (open) HandleTable::instance().close(request.block);
      return open ? postgresql::open_file(request, choice)
                  : postgresql::create_file(request, choice);
    case StorageChoice::Backend::lmdb:
      break;
  }
  if (open) postgresql::OpenFileTable::instance().close(request.block);
  if (choice.one_store) return open ? open_in_one_store(request) : create_in_one_store(request);
  return open ? open_file(request) : create_file(request);
}

// Ends the local transaction first, then the server's. With no local transaction the server is not
// asked. After any other local failure the server's is still ended, and the local status is the
// one reported; a server failure shows only when the local end went well.
Status end_transaction() {
  Status status = Transaction::instance().end();
  if (status == Status::no_transaction) return status;
  const Status server = postgresql::end_transaction();
  return status == Status::ok ? server : status;
}

// The body run_guarded calls, hence the untyped argument: it must point to a Request that outlives
// the call.
Status run(const void* argument) {
  const Request& request = *static_cast<const Request*>(argument);
  switch (request.operation) {
    case RECMGR_OP_OPEN:
    case RECMGR_OP_CREATE:
      return open_or_create(request);
    case RECMGR_OP_SET_DIRECTORY:
      return set_directory(request.key);
    case RECMGR_OP_GET_DIRECTORY:
      get_directory(request.key);
      return Status::ok;
    case RECMGR_OP_BEGIN_TRANSACTION: {
      // A held state of the root and a transaction exclude each other, so Begin is refused just as
      // Open and Create are.
      if (root_state().held) return Status::transaction_active;
      const Status status = Transaction::instance().begin();
      // The server side begins only once the local one has, so a refused Begin leaves no
      // transaction open on the server alone.
      if (status == Status::ok) postgresql::begin_transaction();
      return status;
    }
    case RECMGR_OP_END_TRANSACTION:
      return end_transaction();
    case RECMGR_OP_ABORT_TRANSACTION: {
      const Status status = Transaction::instance().abort();
      if (status == Status::ok) postgresql::abort_transaction();
      return status;
    }
    case RECMGR_OP_RESET:
      // Transactions are undone before the tables are emptied, while the handles they worked on
      // still exist. Reset answers ok whatever the aborts return.
      if (Transaction::instance().active()) Transaction::instance().abort();
      postgresql::abort_transaction();
      HandleTable::instance().close_all();
      postgresql::OpenFileTable::instance().close_all();
      clear_directory();
      return Status::ok;
    // Operations on an open file are listed one by one, so that an unknown code falls to
    // invalid_operation without a handle being looked up.
    case RECMGR_OP_CLOSE:
    case RECMGR_OP_INSERT:
    case RECMGR_OP_UPDATE:
    case RECMGR_OP_DELETE:
    case RECMGR_OP_GET_EQUAL:
    case RECMGR_OP_GET_NEXT:
    case RECMGR_OP_GET_PREVIOUS:
    case RECMGR_OP_GET_GREATER:
    case RECMGR_OP_GET_GREATER_OR_EQUAL:
    case RECMGR_OP_GET_LESS:
    case RECMGR_OP_GET_LESS_OR_EQUAL:
    case RECMGR_OP_GET_FIRST:
    case RECMGR_OP_GET_LAST:
    case RECMGR_OP_STAT:
    case RECMGR_OP_EXTEND:
    case RECMGR_OP_GET_POSITION:
    case RECMGR_OP_GET_DIRECT:
    case RECMGR_OP_STEP_NEXT:
    case RECMGR_OP_UNLOCK:
      return run_on_handle(request);
    default:
      return Status::invalid_operation;
  }
}

}  // namespace
}  // namespace cambio::recmgr

// Any null among the arguments used, status apart, answers invalid_operation before anything is
// read through them. The answer is both returned and, where status is given, stored there. The
// last two arguments are ignored.
extern "C" CAMBIO_RECMGR_API int RECMGR(void* op, void* status, void* pos_block, void* data,
                                        void* data_len, void* key_buf, void* key_num, void*,
                                        void*) {
  using namespace cambio::recmgr;
  std::lock_guard<std::mutex> guard(entry_lock());
  leave_the_parents_state_behind();
  Status answer = Status::invalid_operation;
  if (op != nullptr && pos_block != nullptr && data != nullptr && data_len != nullptr &&
      key_buf != nullptr && key_num != nullptr) {
    Request request;
    const int code = read_i16(op);
    // The hundreds are the lock bias and the rest is the operation: 205 gives operation 5 with
    // bias 200. A negative code is kept whole with no bias, since % would give a negative
    // remainder.
    request.operation = code >= 0 ? code % 100 : code;
    request.bias = code >= 0 ? code - code % 100 : 0;
    request.block = static_cast<char*>(pos_block);
    request.data = static_cast<char*>(data);
    request.data_length_field = data_len;
    // The length field is unsigned: 40000 reads as -25536 in a signed 16-bit integer, and the cast
    // brings back 40000.
    request.data_length = static_cast<std::uint16_t>(read_i16(data_len));
    request.key = static_cast<char*>(key_buf);
    request.key_number = read_i16(key_num);
    // Biases of 100, 200, 300 and 400 pass, and only on reads; 500 and up are refused for every
    // operation.
    if (request.bias > 400 || (request.bias != 0 && !lock_bias_allowed(request.operation))) {
      answer = Status::invalid_operation;
    } else {
      answer = run_guarded(run, &request);
    }
  }
  if (status != nullptr) {
    // The caller's status field is two bytes wide; storing a full int would overwrite what follows
    // it.
    const auto value = static_cast<std::int16_t>(code(answer));
    std::memcpy(status, &value, sizeof value);
  }
  return code(answer);
}

// Answers 1 when the files are in a server or the root's one store, 0 when each is a file on disk,
// and -1 when the settings cannot be used.
extern "C" CAMBIO_RECMGR_API int recmgr_files_on_server(void) {
  using cambio::recmgr::StorageChoice;
  std::lock_guard<std::mutex> guard(cambio::recmgr::entry_lock());
  const StorageChoice& choice = cambio::recmgr::storage_choice();
  switch (choice.backend) {
    case StorageChoice::Backend::postgresql:
      return 1;
    case StorageChoice::Backend::unusable:
      return -1;
    case StorageChoice::Backend::lmdb:
      break;
  }
  // The root's one store holds its files as a server does.
  return choice.one_store ? 1 : 0;
}

namespace cambio::recmgr {
namespace {

// A file of the root's one store, or one kept on disk beside it.
Status one_store_file_exists(const char* host_path) {
  const ResolvedName name = resolve_file_name(host_path);
  if (name.status != Status::ok) return name.status;
  if (!kept_apart(name.path)) {
    const Status status = root_store_file_exists(name.path);
    // Only a plain "not found" goes on to look on disk. A store that failed must not be taken for
    // a missing file, so its status is passed up.
    if (status != Status::file_not_found) return status;
  }
  struct stat info {};
  // lstat does not follow links: a symbolic link counts as existing even when its target is gone.
  return ::lstat(name.path.c_str(), &info) == 0 ? Status::ok : Status::file_not_found;
}

Status run_exists(const void* argument) {
  return one_store_file_exists(static_cast<const char*>(argument));
}

Status run_remove(const void* argument) {
  const ResolvedName name = resolve_file_name(static_cast<const char*>(argument));
  if (name.status != Status::ok) return name.status;
  return remove_from_root_store(name.path);
}

}  // namespace
}  // namespace cambio::recmgr

extern "C" CAMBIO_RECMGR_API int recmgr_server_file_exists(const char* host_path) {
  using namespace cambio::recmgr;
  std::lock_guard<std::mutex> guard(entry_lock());
  leave_the_parents_state_behind();
  const StorageChoice& choice = storage_choice();
  if (host_path == nullptr) return 0;
  // Stays the answer for local storage without the one store: the disk is not looked at, so 0 here
  // means only that no server or store holds the file.
  Status status = Status::file_not_found;
  if (choice.backend == StorageChoice::Backend::postgresql) {
    status = postgresql::file_exists(host_path, choice);
  } else if (choice.backend == StorageChoice::Backend::lmdb && choice.one_store) {
    status = run_guarded(run_exists, host_path);
  }
  switch (status) {
    case Status::ok:
      return 1;
    case Status::file_not_found:
    case Status::invalid_file_name:
      return 0;
    default:
      // The store could not be asked, or failed to answer: that is no file missing.
      return -1;
  }
}

extern "C" CAMBIO_RECMGR_API int recmgr_remove_server_file(const char* host_path) {
  using namespace cambio::recmgr;
  std::lock_guard<std::mutex> guard(entry_lock());
  leave_the_parents_state_behind();
  const StorageChoice& choice = storage_choice();
  // Unlike the existence test, which answers 1, 0 or -1, this returns a record manager status
  // code.
  if (host_path == nullptr) return code(Status::invalid_file_name);
  if (choice.backend == StorageChoice::Backend::lmdb && choice.one_store) {
    return code(run_guarded(run_remove, host_path));
  }
  if (choice.backend != StorageChoice::Backend::postgresql) return code(Status::file_not_found);
  return code(postgresql::remove_file(host_path, choice));
}

extern "C" CAMBIO_RECMGR_API int recmgr_snapshot_begin(void) {
  using namespace cambio::recmgr;
  std::lock_guard<std::mutex> guard(entry_lock());
  leave_the_parents_state_behind();
  // The lambda captures nothing, so it converts to the plain function pointer run_guarded takes;
  // its argument is unused. While the state is held, RECMGR answers transaction_active to Open,
  // Create and Begin.
  return code(run_guarded([](const void*) { return begin_root_state(); }, nullptr));
}

extern "C" CAMBIO_RECMGR_API int recmgr_snapshot_end(void) {
  using namespace cambio::recmgr;
  std::lock_guard<std::mutex> guard(entry_lock());
  leave_the_parents_state_behind();
  return code(run_guarded([](const void*) { return end_root_state(); }, nullptr));
}
