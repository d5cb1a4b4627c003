#include "apps/cambio/operations_walk.hpp"

#include <cstring>

#include "cambio/runtime.h"
#include "records/common_area.hpp"
#include "records/exchange_amounts.hpp"

namespace cambio::app {
namespace {

namespace ca = records::common_area;
namespace ea = records::exchange_amounts;

using OperationsAccess = int (*)(void*, void*, void*, void*, void*, void*, void*, void*);

}  // namespace

std::string walk_operations(Session& session, const std::function<bool(const std::string&)>& visit,
                            std::string_view from_date) {
  auto* zuvoa02 = reinterpret_cast<OperationsAccess>(rt_resolve("ZUVOA02"));
  if (zuvoa02 == nullptr) return "routine ZUVOA02 not found";
  std::string record(ea::kLength, ' ');
  std::memcpy(record.data(), session.field(ca::branch_code.offset, 4).data(), 4);
  if (from_date.size() == ea::operation_date.width()) {
    std::memcpy(record.data() + ea::operation_date.offset, from_date.data(), from_date.size());
  }
  std::string key_2(ea::kKey2Length, ' '), key_4(ea::kKey4Length, ' ');
  // Read-only: a walk only reads, and so runs on a root its user cannot write.
  std::string operation = "00009", status, key = "0000", mode = "00r";
  for (;;) {
    // Not a status the module gives: a call that writes none cannot pass for a read.
    status = "XXXXXXX";
    zuvoa02(session.common(), operation.data(), record.data(), key_2.data(), key_4.data(),
            status.data(), key.data(), mode.data());
    if (status != "0000000") break;
    if (record.compare(0, 4, session.field(ca::branch_code.offset, 4)) != 0) {
      status = "0000009";
      break;
    }
    if (!visit(record)) break;
    operation = "00006";
    key = "0000";
    mode = "00r";
  }
  std::string close(ea::kLength, ' ');
  std::string close_operation = "00001", close_status;
  zuvoa02(session.common(), close_operation.data(), close.data(), key_2.data(), key_4.data(),
          close_status.data(), key.data(), mode.data());
  return status;
}

}  // namespace cambio::app
