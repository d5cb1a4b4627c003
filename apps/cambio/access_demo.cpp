/*
 * Stores two fixed currency operations through an access routine resolved by name at run time,
 * then finds the second one again by its key 4. Each table row becomes a fixed-length record,
 * which goes to the routine with an operation code, key buffers and a status buffer; the status
 * that comes back decides whether the step counts as a failure. The library has to be loaded
 * before the name is resolved. Records and key take branch and date from the same session, which
 * is what lets the lookup match.
 */
#include "apps/cambio/access_demo.hpp"

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "cambio/runtime.h"
#include "module/access/exchange_amounts.hpp"
#include "module/frame/common_area.hpp"
#include "runtime/fields/copy.hpp"

namespace cambio::app {
namespace {

namespace ca = fx::common_area;
namespace ea = fx::exchange_amounts;

using OperationsAccess = int (*)(void*, void*, void*, void*, void*, void*, void*, void*);

struct Operation {
  const char* currency;
  const char* type;
  const char* transaction;
  const char* foreign_amount;  // with two decimals
  const char* rate;            // with five decimals
  const char* document_number;
  const char* customer;
};

const Operation kOperations[] = {
    {"840", "01", "000101", "1500.00", "3.45000", "4711000001", "ANA PEREZ"},
    {"978", "02", "000102", "200.00", "3.95125", "4711000002", "LUIS GOMEZ"},
};

// The fields are written through r, a view of the string's own bytes, so the string must not be
// resized while r is in use.
std::string operation_record(const Session& session, const Operation& op) {
  std::string record(ea::kLength, ' ');
  const fields::Record r(record.data(), record.size());
  fields::write(r, ea::operation_branch, session.field(ca::branch_code.offset, 4));
  fields::write(r, fields::as_text(ea::operation_date), session.field(ca::business_date.offset, 8));
  fields::write(r, fields::as_text(ea::currency_code), op.currency);
  fields::write(r, fields::as_text(ea::operation_type), op.type);
  fields::write(r, fields::as_text(ea::movement_number), "0001");
  // Both texts must parse, since the results are dereferenced directly; they come from
  // kOperations.
  const auto foreign = fields::Decimal::parse(op.foreign_amount);
  const auto rate = fields::Decimal::parse(op.rate);
  fields::write(r, ea::foreign_amount, *foreign);
  fields::write(r, ea::exchange_rate, *rate);
  // The product is brought to two decimals: 1500.00 at 3.45000 gives 5175.00, and 200.00 at
  // 3.95125 gives 790.25.
  fields::write(r, ea::local_amount, (*foreign * *rate).rescaled(2));
  fields::write(r, ea::document_type, "CI");
  fields::write(r, ea::document_number, op.document_number);
  fields::write(r, ea::customer_name, op.customer);
  fields::write(r, fields::as_text(ea::constant_code), "000");
  fields::write(r, fields::as_text(ea::constant_number), "0000000000");
  fields::write(r, fields::as_text(ea::transaction_number), op.transaction);
  fields::write(r, ea::user_code, 101);
  fields::write(r, ea::audit_code, 0);
  fields::write(r, ea::posting_time, 0);
  fields::write(r, ea::operation_state, "1");
  // Read back from the text date written above, so this has to come after that write.
  fields::write(r, ea::operation_date_packed,
                fields::read(fields::ConstRecord(record.data(), record.size()), ea::operation_date));
  return record;
}

// Arguments go as bare pointers to writable buffers, hence the copies of the literals. The record
// is the caller's own and receives what the routine writes; key_4 is a copy, so padding it leaves
// the caller's string alone.
std::string call(OperationsAccess access, Session& session, std::string_view operation,
                 std::string& record, std::string_view key_number, std::string key_4 = "") {
  std::string op(operation), status = "0000000", key(key_number), mode = "000";
  std::string key_2(ea::kKey2Length, ' ');
  key_4.resize(ea::kKey4Length, ' ');
  access(session.common(), op.data(), record.data(), key_2.data(), key_4.data(), status.data(),
         key.data(), mode.data());
  return status;
}

void show(std::string_view what, const std::string& record) {
  const fields::ConstRecord r(record.data(), record.size());
  fmt::print("  {:<10} branch {} date {} currency {} type {} transaction {}  {:>10} at {:>9} = {:>12}  {}\n",
             what, fields::read(r, ea::operation_branch),
             fields::read(r, fields::as_text(ea::operation_date)),
             fields::read(r, fields::as_text(ea::currency_code)),
             fields::read(r, fields::as_text(ea::operation_type)),
             fields::read(r, fields::as_text(ea::transaction_number)),
             fields::read(r, ea::foreign_amount).to_string(),
             fields::read(r, ea::exchange_rate).to_string(),
             fields::read(r, ea::local_amount).to_string(), fields::read(r, ea::customer_name));
}

}  // namespace

int run_access_demo(Session& session) {
  fmt::print("Data access: the operations file through ZUVOA02\n");
  if (rt_load_library("trevandolimaxeur-01.dll") == nullptr) {
    fmt::print("  the module library trevandolimaxeur-01 cannot be loaded\n");
    return 1;
  }
  // The cast checks nothing: the resolved routine must take the eight pointers of OperationsAccess
  // in the order in which call passes them.
  auto* access = reinterpret_cast<OperationsAccess>(rt_resolve("ZUVOA02"));
  if (access == nullptr) {
    fmt::print("  ZUVOA02 is not in the module library\n");
    return 1;
  }
  int failures = 0;
  // Counts a failure and lets the run go on, so one bad step does not keep the later ones, or the
  // close, from being tried.
  auto expect = [&](std::string_view step, const std::string& status, std::string_view wanted) {
    if (status == wanted) return true;
    fmt::print("  {}: status {} (expected {})\n", step, status, wanted);
    ++failures;
    return false;
  };

  for (const Operation& op : kOperations) {
    std::string record = operation_record(session, op);
    if (expect("Insert", call(access, session, "00002", record, "0000"), "0000000")) {
      show("stored", record);
    }
  }
  // Key 4 from branch, currency, date and transaction number alone.
  const Operation& wanted = kOperations[1];
  // 4 branch, 3 currency, 8 date and 6 transaction characters make 21; call pads them with blanks
  // to the full key length.
  std::string key_4 = std::string(session.field(ca::branch_code.offset, 4)) + wanted.currency +
                      std::string(session.field(ca::business_date.offset, 8)) +
                      wanted.transaction;
  // A fresh blank record, so that what is shown comes from the lookup and not from the insert.
  std::string found(ea::kLength, ' ');
  if (expect("Get Equal on key 4", call(access, session, "00005", found, "0004", key_4),
             "0000000")) {
    show("by key 4", found);
  }
  std::string close(ea::kLength, ' ');
  call(access, session, "00001", close, "0000");
  return failures == 0 ? 0 : 1;
}

}  // namespace cambio::app
