/*
 * Fills the fixed-length, blank-padded records that one exchange operation needs and passes them
 * to routines looked up by name at run time. post() loads the library, picks the routine for the
 * side of the operation, has the day's accounting rate put into its record, then calls the posting
 * routine and copies the records into the outcome. print_voucher() works from that outcome, so it
 * comes after a post() that set loaded. Both pass the session's common area to the routines, and
 * post() reads the error flag from it after posting.
 */
#include "apps/cambio/counter.hpp"

#include <cstring>

#include "cambio/runtime.h"
#include "module/posting/accounting_records.hpp"
#include "records/accounting_rate.hpp"
#include "records/common_area.hpp"
#include "records/currency.hpp"
#include "records/exchange_amounts.hpp"
#include "records/exchange_movement.hpp"
#include "records/operation_context.hpp"
#include "runtime/fields/copy.hpp"

namespace cambio::app {
namespace {

namespace ca = records::common_area;
namespace ea = records::exchange_amounts;
namespace em = records::exchange_movement;
namespace oc = records::operation_context;

using Posting = int (*)(void*, void*, void*, void*, void*, void*, void*, void*);
using Access = int (*)(void*, void*, void*, void*, void*, void*);
using Voucher = int (*)(void*, void*, void*, void*, void*);

// The buffers are made at these lengths before a field is written, so each length must cover the
// highest field put into its record.
constexpr std::size_t kContextLength = 512;
constexpr std::size_t kMovementLength = 128;
constexpr std::size_t kCurrencyLength = 64;  // the host's currency table's record
constexpr std::size_t kRateRecordLength = records::accounting_rate::kLength;
constexpr std::size_t kAccountFileLength = 461;

// The record is wrapped anew at its full size for each write, so a field's offset counts from the
// first byte of the string.
template <class Field>
void put(std::string& record, Field field, std::string_view text) {
  fields::write(fields::Record(record.data(), record.size()), fields::as_text(field), text);
}

// Text that does not parse becomes a default Decimal without any message, so post() goes on with
// that value.
fields::Decimal decimal(const std::string& text) {
  return fields::Decimal::parse(text).value_or(fields::Decimal{});
}

struct TypeText {
  std::string_view type, movement_code, description;
};

// A type that is not listed here leaves the movement code and the description blank in post().
constexpr TypeText kTypes[] = {
    {"01", "10001", "COMPRA DE DIVISAS"}, {"02", "10002", "VENTA DE DIVISAS"},
    {"03", "10003", "COMPRA DE CHEQUES"}, {"04", "10004", "VENTA DE CHEQUES"},
    {"05", "10005", "EXTORNO DE COMPRA"}, {"06", "10006", "EXTORNO DE VENTA"}};

struct CurrencyName {
  std::string_view code, name, symbol;
};

constexpr CurrencyName kCurrencies[] = {{"840", "DOLAR AMERICANO", "US$"}, {"978", "EURO", "EUR"}};

// A reversal goes with the side it undoes, so "05" counts as a purchase; any other value than
// these three is taken as the sale side.
bool is_purchase_side(std::string_view type) {
  return type == "01" || type == "03" || type == "05";
}

}  // namespace

PostingOutcome Counter::post(const CounterOperation& op) {
  PostingOutcome outcome;
  if (rt_load_library("trevandolimaxeur-01.dll") == nullptr) return outcome;
  auto* posting =
      reinterpret_cast<Posting>(rt_resolve(is_purchase_side(op.type) ? "ZUVOR02" : "ZUVOR03"));
  auto* rates = reinterpret_cast<Access>(rt_resolve("GLIRA16"));
  // Both returns come before a record is built, so the caller gets the outcome as it was
  // constructed.
  if (posting == nullptr || rates == nullptr) return outcome;
  outcome.loaded = true;

  const std::string branch(session_.field(ca::branch_code.offset, 4));
  const std::string today(session_.field(ca::business_date.offset, 8));
  const bool reversal = op.type == "05" || op.type == "06";
  const fields::Decimal foreign = decimal(op.foreign_amount);
  const fields::Decimal rate = decimal(op.exchange_rate);
  // An empty local amount is worked out: 100.00 at 3.70 gives 370.00. One that is given is used as
  // it stands, without comparing it to the product.
  const fields::Decimal local =
      op.local_amount.empty() ? (foreign * rate).rescaled(2) : decimal(op.local_amount);

  std::string context(kContextLength, ' ');
  put(context, oc::transaction_number, op.transaction);
  // Drops the first two characters, so an eight-character date becomes six, the length of the
  // "000000" other operations carry. A reversed_date shorter than two characters makes substr
  // throw.
  put(context, oc::context_number, reversal ? op.reversed_date.substr(2) : "000000");
  put(context, oc::box_number, "001");
  put(context, oc::context_posting_code, "FX1");
  put(context, oc::teller_name, "CAJERA MARTA");
  fields::write(fields::Record(context.data(), context.size()), oc::context_amount, local);
  put(context, oc::context_code, "FXC");
  put(context, oc::context_reference, "REF" + op.transaction);

  std::string movement(kMovementLength, ' ');
  put(movement, em::operation_branch, branch);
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

  std::string currency(kCurrencyLength, ' ');
  put(currency, records::currency::operation_branch, branch);
  put(currency, fields::as_text(records::currency::currency_code), op.currency);
  for (const CurrencyName& c : kCurrencies) {
    if (c.code != op.currency) continue;
    put(currency, records::currency::currency_name, c.name);
    put(currency, records::currency::currency_symbol, c.symbol);
  }

  // The accounting rate of the day, as the host's accounting module keeps it.
  std::string accounting_rate(kRateRecordLength, ' ');
  put(accounting_rate, records::accounting_rate::branch_code, branch);
  put(accounting_rate, fields::as_text(records::accounting_rate::currency), op.currency);
  std::string operation = "00005", status = "0000000", key = "0000", mode = "00r";
  // Branch and currency must be in the record before this call, and the same buffer then goes to
  // the posting routine.
  rates(session_.common(), operation.data(), accounting_rate.data(), status.data(), key.data(),
        mode.data());

  std::string amounts(ea::kLength, ' ');
  const fields::Record a(amounts.data(), amounts.size());
  put(amounts, ea::operation_branch, branch);
  // For a reversal the amounts record names the operation being undone, by its date and below by
  // its transaction number, while the context carries the new transaction.
  put(amounts, ea::operation_date, reversal ? op.reversed_date : today);
  put(amounts, ea::currency_code, op.currency);
  put(amounts, ea::operation_type, op.type);
  put(amounts, ea::movement_number, "0000");
  fields::write(a, ea::foreign_amount, foreign);
  // The operation's own rate goes separately in rate_record, so this field starts at zero and not
  // blank.
  fields::write(a, ea::exchange_rate, 0);
  fields::write(a, ea::local_amount, local);
  put(amounts, ea::document_type, op.document_type);
  put(amounts, ea::document_number, op.document_number);
  put(amounts, ea::customer_name, op.customer);
  put(amounts, ea::transaction_number, reversal ? op.reversed_transaction : op.transaction);

  std::string rate_record(16, ' ');
  fields::write(fields::Record(rate_record.data(), rate_record.size()),
                records::rate_record::exchange_rate, rate);
  std::string account_file(kAccountFileLength, ' ');

  // The parameters are untyped pointers, so the compiler cannot notice two records in the wrong
  // order; a change here has to be matched with Posting and the routine.
  posting(session_.common(), context.data(), movement.data(), currency.data(),
          accounting_rate.data(), account_file.data(), amounts.data(), rate_record.data());
  outcome.error_flag = std::string(session_.field(ca::error_flag.offset, 1));
  outcome.amounts = amounts;
  outcome.routing_letter = context[oc::routing_letter.offset];
  outcome.context = context;
  outcome.movement = movement;
  outcome.currency = currency;
  return outcome;
}

// Works on copies because the routine takes writable pointers and the posted outcome must stay as
// it was. True means that the routine was called, not that it reported success.
bool Counter::print_voucher(const PostingOutcome& posted) {
  auto* voucher = reinterpret_cast<Voucher>(rt_resolve("ZUVOR08"));
  if (voucher == nullptr || !posted.loaded) return false;
  std::string context = posted.context, movement = posted.movement;
  std::string currency = posted.currency, amounts = posted.amounts;
  voucher(session_.common(), context.data(), movement.data(), currency.data(), amounts.data());
  return true;
}

}  // namespace cambio::app
