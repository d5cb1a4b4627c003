#include "apps/cambio/counter/operations_walk.hpp"

#include <algorithm>
#include <cstring>

#include "cambio/runtime.h"
#include "records/common_area.hpp"
#include "records/exchange_amounts.hpp"

namespace cambio::app {
namespace {

namespace ca = records::common_area;
namespace ea = records::exchange_amounts;

using OperationsAccess = int (*)(void*, void*, void*, void*, void*, void*, void*, void*);

// Reads from the first record at or after a key value by the key numbered `key_number`: key 0's
// value is the start of the record `start`; key 2's is in its own buffer, `key_2`. The walk goes
// on while what `kept_of` takes of a record stays `kept`.
template <class KeptOf>
std::string walk(Session& session, std::string start, std::string key_2, const char* key_number,
                 const std::string& kept, KeptOf kept_of,
                 const std::function<bool(const std::string&)>& visit) {
  auto* zuvoa02 = reinterpret_cast<OperationsAccess>(rt_resolve("ZUVOA02"));
  if (zuvoa02 == nullptr) return "routine ZUVOA02 not found";
  std::string record = std::move(start);
  key_2.resize(ea::kKey2Length, ' ');
  std::string key_4(ea::kKey4Length, ' ');
  // Read-only: a walk only reads, and so runs on a root its user cannot write.
  std::string operation = "00009", status, key = key_number, mode = "00r";
  for (;;) {
    // Not a status the module gives: a call that writes none cannot pass for a read.
    status = "XXXXXXX";
    zuvoa02(session.common(), operation.data(), record.data(), key_2.data(), key_4.data(),
            status.data(), key.data(), mode.data());
    if (status != "0000000") break;
    if (kept_of(record) != kept) {
      status = "0000009";
      break;
    }
    if (!visit(record)) break;
    operation = "00006";
    key = key_number;
    mode = "00r";
  }
  std::string close(ea::kLength, ' ');
  std::string close_operation = "00001", close_status;
  zuvoa02(session.common(), close_operation.data(), close.data(), key_2.data(), key_4.data(),
          close_status.data(), key.data(), mode.data());
  return status;
}

}  // namespace

std::string walk_operations(Session& session, const std::function<bool(const std::string&)>& visit,
                            std::string_view from_date) {
  std::string start(ea::kLength, ' ');
  std::memcpy(start.data(), session.field(ca::branch_code.offset, 4).data(), 4);
  if (from_date.size() == ea::operation_date.width()) {
    std::memcpy(start.data() + ea::operation_date.offset, from_date.data(), from_date.size());
  }
  const std::string branch(session.field(ca::branch_code.offset, 4));
  return walk(
      session, std::move(start), std::string(), "0000", branch,
      [](const std::string& record) { return record.substr(ea::operation_branch.offset, 4); },
      visit);
}

std::string walk_document_operations(Session& session, std::string_view document_type,
                                     std::string_view document_number, std::string_view date,
                                     const std::function<bool(const std::string&)>& visit) {
  // Key 2: branch, document type and number, then date, currency, type and movement number.
  std::string document(ea::document_type.length + ea::document_number.length, ' ');
  const std::size_t type_length = std::min(document_type.size(), ea::document_type.length);
  const std::size_t number_length = std::min(document_number.size(), ea::document_number.length);
  document.replace(0, type_length, document_type.substr(0, type_length));
  document.replace(ea::document_type.length, number_length,
                   document_number.substr(0, number_length));
  const std::string kept = std::string(session.field(ca::branch_code.offset, 4)) + document +
                           std::string(date.substr(0, ea::operation_date.width()));
  return walk(
      session, std::string(ea::kLength, ' '), kept, "0002", kept,
      [](const std::string& record) {
        return record.substr(ea::operation_branch.offset, 4) +
               record.substr(ea::document_type.offset,
                             ea::document_type.length + ea::document_number.length) +
               record.substr(ea::operation_date.offset, ea::operation_date.width());
      },
      visit);
}

}  // namespace cambio::app
