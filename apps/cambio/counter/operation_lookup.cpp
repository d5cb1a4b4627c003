/*
 * Looks up one date and transaction number under each currency in turn: ZUVOA02 is positioned by
 * key 4 and then read onward for as long as the key fields of the record it returns equal those
 * sought. Every call shares one set of buffers, so a record must be copied out before the next
 * call overwrites it. The first unexpected status stops the search, and the file is closed either
 * way.
 */
#include "apps/cambio/counter/operation_lookup.hpp"

#include "cambio/runtime.h"
#include "records/access_codes.hpp"
#include "records/common_area.hpp"
#include "records/exchange_amounts.hpp"

namespace cambio::app {
namespace {

namespace access = records::access;
namespace ca = records::common_area;
namespace ea = records::exchange_amounts;

using OperationsAccess = int (*)(void*, void*, void*, void*, void*, void*, void*, void*);

// Key 4 of an operations record: branch, currency, date, transaction.
std::string key_4_of(std::string_view record) {
  return std::string(record.substr(ea::operation_branch.offset, ea::operation_branch.length)) +
         std::string(record.substr(ea::currency_code.offset, ea::currency_code.width())) +
         std::string(record.substr(ea::operation_date.offset, ea::operation_date.width())) +
         std::string(record.substr(ea::transaction_number.offset, ea::transaction_number.width()));
}

}  // namespace

FoundOperations find_operations(Session& session, const std::vector<std::string>& currencies,
                                std::string_view date, std::string_view transaction) {
  FoundOperations found{std::string(access::done), {}};
  auto* zuvoa02 = reinterpret_cast<OperationsAccess>(rt_resolve("ZUVOA02"));
  if (zuvoa02 == nullptr) return {"routine ZUVOA02 not found", {}};
  const std::string branch(session.field(ca::branch_code.offset, ca::branch_code.length));
  std::string record(ea::kLength, ' ');
  std::string key_2(ea::kKey2Length, ' ');
  std::string key_4(ea::kKey4Length, ' ');
  std::string operation, status, key, mode;
  auto call = [&](std::string_view op, std::string_view key_number) {
    operation = op;
    key = key_number;
    mode = access::write_mode;
    status = "XXXXXXX";  // no status of the module's: a call that writes none is no read
    zuvoa02(session.common(), operation.data(), record.data(), key_2.data(), key_4.data(),
            status.data(), key.data(), mode.data());
  };
  for (const std::string& currency : currencies) {
    // The parts must have their full field widths: a short transaction number never equals
    // key_4_of's fixed-width text, and the search then ends with no records and a good status.
    const std::string wanted = branch + currency + std::string(date) + std::string(transaction);
    key_4 = wanted;
    key_4.resize(ea::kKey4Length, ' ');
    call(access::get_equal, access::key_4);
    // Get Next also answers done when it moves on to the next key, so the comparison is what ends
    // the group.
    while (status == access::done && key_4_of(record) == wanted) {
      found.records.push_back(record);
      call(access::get_next, access::key_4);
    }
    // Not found and end of file only mean that this currency has no further match.
    if (status != access::done && status != access::not_found && status != access::end_of_file) {
      found.status = status;
      break;
    }
  }
  call(access::close, access::primary_key);
  return found;
}

}  // namespace cambio::app
