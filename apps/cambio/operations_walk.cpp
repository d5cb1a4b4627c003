#include "apps/cambio/operations_walk.hpp"

#include <cstring>

#include "cambio/runtime.h"
#include "records/common_area.hpp"
#include "records/exchange_amounts.hpp"
#include "runtime/fields/copy.hpp"

namespace cambio::app {
namespace {

namespace ca = records::common_area;
namespace ea = records::exchange_amounts;

using OperationsAccess = int (*)(void*, void*, void*, void*, void*, void*, void*, void*);

// Reads from the first record at or after `start` by the key numbered `key` ("0000"), while the
// first `kept` bytes of the key's value stay those of start (`kept_of` gives them of a record).
template <class KeptOf>
std::string walk(Session& session, std::string start, const char* key_number, KeptOf kept_of,
                 const std::function<bool(const std::string&)>& visit) {
  auto* zuvoa02 = reinterpret_cast<OperationsAccess>(rt_resolve("ZUVOA02"));
  if (zuvoa02 == nullptr) return "routine ZUVOA02 not found";
  const std::string kept = kept_of(start);
  std::string record = std::move(start);
  std::string key_2(ea::kKey2Length, ' '), key_4(ea::kKey4Length, ' ');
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
  return walk(
      session, std::move(start), "0000",
      [](const std::string& record) { return record.substr(ea::operation_branch.offset, 4); },
      visit);
}

std::string walk_document_operations(Session& session, std::string_view document_type,
                                     std::string_view document_number, std::string_view date,
                                     const std::function<bool(const std::string&)>& visit) {
  std::string start(ea::kLength, ' ');
  const fields::Record r(start.data(), start.size());
  std::memcpy(start.data(), session.field(ca::branch_code.offset, 4).data(), 4);
  fields::write(r, ea::document_type, document_type);
  fields::write(r, ea::document_number, document_number);
  fields::write(r, fields::as_text(ea::operation_date), date);
  return walk(
      session, std::move(start), "0001",
      [](const std::string& record) {
        return record.substr(ea::operation_branch.offset, 4) +
               record.substr(ea::document_type.offset,
                             ea::document_type.length + ea::document_number.length) +
               record.substr(ea::operation_date.offset, ea::operation_date.width());
      },
      visit);
}

}  // namespace cambio::app
