/*
 * Turns a teller's operation into the space-filled, fixed-length records that the module's
 * routines work on, and keeps what they leave behind. post works out the operation's values once,
 * builds each record from them, reads the accounting rate and then calls the posting routine,
 * which works in the same buffers. Copies of those buffers travel in the PostingOutcome, and
 * print_voucher hands them on, so a voucher needs the outcome of an earlier post.
 * amounts_beyond_the_books is a separate check that post does not call, so a caller who wants it
 * has to run it before posting.
 */
#include "apps/cambio/counter/counter.hpp"

#include <fmt/format.h>

#include <cstring>

#include "apps/cambio/counter/amount_text.hpp"
#include "cambio/runtime.h"
#include "module/posting/accounting_records.hpp"
#include "records/access_codes.hpp"
#include "records/accounting_rate.hpp"
#include "records/common_area.hpp"
#include "records/currency.hpp"
#include "records/exchange_amounts.hpp"
#include "records/exchange_movement.hpp"
#include "records/operation_context.hpp"
#include "runtime/fields/copy.hpp"
#include "runtime/fields/value_fit.hpp"

namespace cambio::app {
namespace {

namespace access = records::access;
namespace ca = records::common_area;
namespace ea = records::exchange_amounts;
namespace em = records::exchange_movement;
namespace oc = records::operation_context;

using Posting = int (*)(void*, void*, void*, void*, void*, void*, void*, void*);
using Access = int (*)(void*, void*, void*, void*, void*, void*);
using Voucher = int (*)(void*, void*, void*, void*, void*);

// The routines get bare pointers and no lengths, so these sizes are the only thing that keeps a
// routine inside its buffer. They must not be smaller than the record the routine reads or writes.
constexpr std::size_t kContextLength = 512;
constexpr std::size_t kMovementLength = 128;
constexpr std::size_t kCurrencyLength = 64;  // the host's currency table's record
constexpr std::size_t kRateRecordLength = records::accounting_rate::kLength;
constexpr std::size_t kAccountFileLength = 461;

// Writes text into a field through its text view, so a numeric field such as a currency code takes
// its digits as characters. The record must already have its full length, because the write goes
// into the existing characters and does not make the string longer.
template <class Field>
void put(std::string& record, Field field, std::string_view text) {
  fields::write(fields::Record(record.data(), record.size()), fields::as_text(field), text);
}

// Text that does not parse becomes a default Decimal instead of an error, so callers here cannot
// tell a mistyped amount from that value.
fields::Decimal decimal(const std::string& text) {
  return fields::Decimal::parse(text).value_or(fields::Decimal{});
}

struct TypeText {
  std::string_view type, movement_code, description;
};

// The type is the search key, and the other two texts go into the movement record together: type
// 05 gives code 10005 and EXTORNO DE COMPRA.
constexpr TypeText kTypes[] = {
    {"01", "10001", "COMPRA DE DIVISAS"}, {"02", "10002", "VENTA DE DIVISAS"},
    {"03", "10003", "COMPRA DE CHEQUES"}, {"04", "10004", "VENTA DE CHEQUES"},
    {"05", "10005", "EXTORNO DE COMPRA"}, {"06", "10006", "EXTORNO DE VENTA"}};

// A reversal goes to the same side as the operation it reverses, so 05 counts as a purchase.
// Anything not listed here, unknown types included, is treated as a sale by post.
bool is_purchase_side(std::string_view type) {
  return type == "01" || type == "03" || type == "05";
}

// The values every record of one operation is built from.
struct OperationValues {
  // The first three members are references, so the values are valid only while the operation, the
  // configuration and the counter exist. post keeps them for the length of one call.
  const CounterOperation& op;
  const BranchConfig& branch_config;
  const CounterConfig& counter;
  std::string branch;
  std::string today;
  bool reversal;
  fields::Decimal foreign;
  fields::Decimal rate;
  fields::Decimal local;
};

// Without a local amount the value is the product cut to two decimals: 10.01 at 3.756 is 37.59756,
// stored as 37.59. Counter::local_value uses the same rule, and the two have to stay alike, or the
// amount checked before a posting would differ from the amount posted.
OperationValues values_of(const CounterOperation& op, Session& session, const BranchConfig& config,
                          const CounterConfig& counter) {
  const fields::Decimal foreign = decimal(op.foreign_amount);
  const fields::Decimal rate = decimal(op.exchange_rate);
  return {op,
          config,
          counter,
          std::string(session.field(ca::branch_code.offset, 4)),
          std::string(session.field(ca::business_date.offset, 8)),
          op.type == "05" || op.type == "06",
          foreign,
          rate,
          op.local_amount.empty() ? (foreign * rate).rescaled(2) : decimal(op.local_amount)};
}

std::string operation_context(const OperationValues& v) {
  const CounterOperation& op = v.op;
  std::string context(kContextLength, ' ');
  put(context, oc::transaction_number, op.transaction);
  // Drops the first two characters of the date, so 20240315 becomes 240315. A reversal must
  // therefore carry its date: substr throws on a text shorter than two characters.
  put(context, oc::context_number, v.reversal ? op.reversed_date.substr(2) : "000000");
  put(context, oc::box_number, v.counter.box);
  put(context, oc::context_posting_code, "FX1");
  put(context, oc::teller_name, v.counter.teller);
  // The amount is written as a number, not through put, so the field stores it in its own numeric
  // form.
  fields::write(fields::Record(context.data(), context.size()), oc::context_amount, v.local);
  put(context, oc::context_code, "FXC");
  put(context, oc::context_reference, "REF" + op.transaction);
  return context;
}

std::string exchange_movement(const OperationValues& v) {
  const CounterOperation& op = v.op;
  std::string movement(kMovementLength, ' ');
  put(movement, em::operation_branch, v.branch);
  // A type that is not in the table leaves the movement code and the description blank, while the
  // type itself is still written below.
  for (const TypeText& t : kTypes) {
    if (t.type != op.type) continue;
    put(movement, em::movement_code, t.movement_code);
    put(movement, em::operation_description, t.description);
  }
  put(movement, em::movement_group, "010");
  put(movement, em::operation_type, op.type);
  put(movement, em::voucher_flag, "S");
  put(movement, em::header_reference, "F" + op.transaction);
  put(movement, em::cash_balance_flag, "3");
  return movement;
}

std::string currency_record(const OperationValues& v) {
  std::string currency(kCurrencyLength, ' ');
  put(currency, records::currency::operation_branch, v.branch);
  put(currency, fields::as_text(records::currency::currency_code), v.op.currency);
  // A currency the branch does not have still gets its code in the record; only the name and the
  // symbol stay blank.
  if (const CurrencyConfig* c = v.branch_config.currency(v.op.currency)) {
    put(currency, records::currency::currency_name, c->name);
    put(currency, records::currency::currency_symbol, c->symbol);
  }
  return currency;
}

// The accounting rate of the day, as the host's accounting module keeps it.
std::string accounting_rate(const OperationValues& v, Access rates, void* common) {
  std::string accounting_rate(kRateRecordLength, ' ');
  put(accounting_rate, records::accounting_rate::branch_code, v.branch);
  put(accounting_rate, fields::as_text(records::accounting_rate::currency), v.op.currency);
  std::string operation(access::get_equal), status(access::done);
  std::string key(access::primary_key), mode(access::read_mode);
  rates(common, operation.data(), accounting_rate.data(), status.data(), key.data(), mode.data());
  return accounting_rate;
}

std::string exchange_amounts(const OperationValues& v) {
  const CounterOperation& op = v.op;
  std::string amounts(ea::kLength, ' ');
  const fields::Record a(amounts.data(), amounts.size());
  put(amounts, ea::operation_branch, v.branch);
  // A reversal carries the date of the operation it reverses, and further down its transaction
  // number too, so together they point to the original. The reversal's own number is in the
  // operation context.
  put(amounts, ea::operation_date, v.reversal ? op.reversed_date : v.today);
  put(amounts, ea::currency_code, op.currency);
  put(amounts, ea::operation_type, op.type);
  put(amounts, ea::movement_number, "0000");
  fields::write(a, ea::foreign_amount, v.foreign);
  // The rate stays zero in this record because post passes it to the routine in a separate rate
  // record.
  fields::write(a, ea::exchange_rate, 0);
  fields::write(a, ea::local_amount, v.local);
  put(amounts, ea::document_type, op.document_type);
  put(amounts, ea::document_number, op.document_number);
  put(amounts, ea::customer_name, op.customer);
  put(amounts, ea::transaction_number, v.reversal ? op.reversed_transaction : op.transaction);
  return amounts;
}

}  // namespace

// Tests the foreign amount, the rate and the local value in that order, and reports only the first
// that does not fit.
std::string Counter::amounts_beyond_the_books(const CounterOperation& op) {
  const fields::Decimal foreign = decimal(op.foreign_amount);
  const fields::Decimal rate = decimal(op.exchange_rate);
  if (!fields::fits(ea::foreign_amount, foreign)) {
    return fmt::format("the amount {} has more digits than a posting holds (at most {})",
                       amount_text(foreign), amount_text(fields::largest(ea::foreign_amount)));
  }
  if (!fields::fits(records::rate_record::exchange_rate, rate)) {
    return fmt::format("the rate {} has more digits than a posting holds (at most {})",
                       amount_text(rate),
                       amount_text(fields::largest(records::rate_record::exchange_rate)));
  }
  const fields::Decimal local = local_value(op);
  // The same local value goes into both the amounts record and the operation context, so it has to
  // fit both fields.
  if (!fields::fits(ea::local_amount, local) || !fields::fits(oc::context_amount, local)) {
    return fmt::format(
        "the amount {} at {} is {} in local currency, more than a posting holds (at most {})",
        amount_text(foreign), amount_text(rate), amount_text(local),
        amount_text(fields::largest(ea::local_amount)));
  }
  return {};
}

fields::Decimal Counter::local_value(const CounterOperation& op) {
  return op.local_amount.empty()
             ? (decimal(op.foreign_amount) * decimal(op.exchange_rate)).rescaled(2)
             : decimal(op.local_amount);
}

// The outcome says loaded only once the library and both routines are found. On an earlier return
// nothing has been sent to the host, and the other members keep their defaults.
PostingOutcome Counter::post(const CounterOperation& op) {
  PostingOutcome outcome;
  if (rt_load_library("trevandolimaxeur-01.dll") == nullptr) return outcome;
  auto* posting =
      reinterpret_cast<Posting>(rt_resolve(is_purchase_side(op.type) ? "ZUVOR02" : "ZUVOR03"));
  auto* rates = reinterpret_cast<Access>(rt_resolve("GLIRA16"));
  if (posting == nullptr || rates == nullptr) return outcome;
  outcome.loaded = true;

  const OperationValues values = values_of(op, session_, config_, counter_);
  std::string context = operation_context(values);
  std::string movement = exchange_movement(values);
  std::string currency = currency_record(values);
  // GLIRA16 runs before the posting, because the posting takes the rate it read as one of its
  // records.
  std::string rate_of_the_day = accounting_rate(values, rates, session_.common());
  std::string amounts = exchange_amounts(values);
  std::string rate_record(16, ' ');
  fields::write(fields::Record(rate_record.data(), rate_record.size()),
                records::rate_record::exchange_rate, values.rate);
  std::string account_file(kAccountFileLength, ' ');

  // The order of the arguments is the whole contract with the routine. All are untyped pointers,
  // so two swapped records would still compile.
  posting(session_.common(), context.data(), movement.data(), currency.data(),
          rate_of_the_day.data(), account_file.data(), amounts.data(), rate_record.data());
  // The flag is in the common area that the session's calls share, so it is copied out before
  // another routine runs.
  outcome.error_flag = std::string(session_.field(ca::error_flag.offset, 1));
  // These copies are taken after the call, so they hold what the posting wrote into the records
  // and not just what was sent.
  outcome.amounts = amounts;
  outcome.routing_letter = context[oc::routing_letter.offset];
  outcome.context = context;
  outcome.movement = movement;
  outcome.currency = currency;
  return outcome;
}

// The result says only whether ZUVOR08 could be called, not how the printing went. The library is
// not loaded here: the routine is resolved on the strength of the earlier post.
bool Counter::print_voucher(const PostingOutcome& posted) {
  auto* voucher = reinterpret_cast<Voucher>(rt_resolve("ZUVOR08"));
  if (voucher == nullptr || !posted.loaded) return false;
  // The posted outcome is read-only but the routine takes writable pointers, so it works on copies
  // and the outcome can be used again.
  std::string context = posted.context, movement = posted.movement;
  std::string currency = posted.currency, amounts = posted.amounts;
  voucher(session_.common(), context.data(), movement.data(), currency.data(), amounts.data());
  return true;
}

}  // namespace cambio::app
