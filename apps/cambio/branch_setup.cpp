/*
 * Writes the records a branch starts from: posting journal, accounting configuration, rates,
 * currency table, accounts, operator, note, parameters and default printer. Apart from the
 * journal, each is a blank text record filled by field or byte position and handed to a host
 * routine found by name with operation "00002"; "00001" calls follow, and their status is not
 * looked at. step prints each outcome and turns it into a bool. A failed step does not stop the
 * run, so one run shows them all.
 */
#include "apps/cambio/branch_setup.hpp"

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "cambio/runtime.h"
#include "host/accounting/accounting_configuration_record.hpp"
#include "host/accounting/accounting_rate_record.hpp"
#include "records/account_configuration.hpp"
#include "records/common_area.hpp"
#include "runtime/fields/copy.hpp"

namespace cambio::app {
namespace {

namespace ca = records::common_area;
namespace ac = records::account_configuration;

using Access = int (*)(void*, void*, void*, void*, void*, void*);
using Prepare = int (*)(void*);

// currency and symbol must have 3 characters and name at most 20: in the currency table's record
// they go to bytes 4, 27 and 7, and the symbol would overwrite the end of a longer name.
struct Rate {
  std::string_view currency, name, symbol, accounting_rate;
};

constexpr Rate kRates[] = {{"840", "DOLAR AMERICANO", "US$", "3.700000"},
                           {"978", "EURO", "EUR", "4.050000"}};

// An access call of the host's convention, by name: the status it left.
std::string access(Session& session, const char* routine, std::string_view operation,
                   std::string& record, std::string_view mode = "000") {
  auto* entry = reinterpret_cast<Access>(rt_resolve(routine));
  if (entry == nullptr) return "routine " + std::string(routine) + " not found";
  // The routine gets bare pointers without lengths and may write through them, so these arguments
  // are local copies; the caller's record is passed itself and may come back changed.
  std::string op(operation), status = "0000000", key = "0000", open_mode(mode);
  entry(session.common(), op.data(), record.data(), status.data(), key.data(), open_mode.data());
  return status;
}

// The printer-assignment routines take an 80-byte work area after the record.
std::string access_with_work_area(Session& session, const char* routine, std::string_view operation,
                                  std::string& record) {
  using WithWorkArea = int (*)(void*, void*, void*, void*, void*, void*, void*);
  // The work area stands before the status here. Called through access, such a routine would take
  // the status for its work area.
  auto* entry = reinterpret_cast<WithWorkArea>(rt_resolve(routine));
  if (entry == nullptr) return "routine " + std::string(routine) + " not found";
  std::string op(operation), work(80, ' '), status = "0000000", key = "0000", mode = "000";
  entry(session.common(), op.data(), record.data(), work.data(), status.data(), key.data(),
        mode.data());
  return status;
}

// Any text but the two good statuses, a missing routine's message included, is printed after
// "status " and gives false.
bool step(std::string_view what, const std::string& status) {
  const bool done = status == "0000000" || status == "0000005";  // already there from a rerun
  fmt::print("  {:<58} {}\n", what, done ? "done" : "status " + status);
  return done;
}

}  // namespace

// Returns 0 when every checked step is done, else 1. The session's common area must already hold
// the branch code, the business date and the user code, which are copied into the records.
int set_up_branch(Session& session) {
  fmt::print("Setting up branch {} for {}\n", session.field(ca::branch_code.offset, 4),
             session.field(ca::business_date.offset, 8));
  // Both libraries are loaded before the first rt_resolve looks a routine up by name. When one is
  // missing the run stops here, with no record written yet.
  if (rt_load_library("keplservice.dll") == nullptr ||
      rt_load_library("trevandolimaxeur-01.dll") == nullptr) {
    fmt::print("  the module or the host library cannot be loaded\n");
    return 1;
  }
  bool ok = true;
  auto* prepare = reinterpret_cast<Prepare>(rt_resolve("CAMBIO_HOST_PREPARE_JOURNAL"));
  // &= runs its right side whatever ok holds, so the later steps still run after a failure; &&
  // would skip them. A missing routine and a nonzero answer both print "status failed".
  ok &= step("posting journal HOST\\JOURNAL.DAT",
             prepare != nullptr && prepare(session.common()) == 0 ? "0000000" : "failed");

  namespace acc = host::accounting_configuration;
  std::string configuration(acc::kLength, ' ');
  // c writes into configuration's own bytes, so the string must not be resized while c is in use.
  const fields::Record c(configuration.data(), configuration.size());
  fields::write(c, records::accounting_configuration::branch_code,
                session.field(ca::branch_code.offset, 4));
  fields::write(c, records::accounting_configuration::branch_name, "AGENCIA CENTRAL");
  fields::write(c, records::accounting_configuration::account_layout, "01");
  ok &= step("accounting configuration (GLIRA133): layout 1",
             access(session, "GLIRA133", "00002", configuration));
  access(session, "GLIRA133", "00001", configuration);

  namespace rate = host::accounting_rate;
  for (const Rate& r : kRates) {
    // A fresh blank record for each currency, so that nothing of the dollar's is left in the
    // euro's.
    std::string record(rate::kLength, ' ');
    const fields::Record w(record.data(), record.size());
    fields::write(w, records::accounting_rate::branch_code,
                  session.field(ca::branch_code.offset, 4));
    fields::write(w, fields::as_text(records::accounting_rate::currency), r.currency);
    fields::write(w, fields::as_text(records::accounting_rate::rate_date),
                  session.field(ca::business_date.offset, 8));
    // The parse result is used unchecked: each accounting_rate in kRates must be a number that
    // Decimal::parse takes.
    fields::write(w, records::accounting_rate::accounting_rate,
                  *fields::Decimal::parse(r.accounting_rate));
    ok &= step(fmt::format("accounting rate (GLIRA16): {} {} at {}", r.currency, r.name,
                           r.accounting_rate),
               access(session, "GLIRA16", "00002", record));
  }
  // One "00001" call after the loop serves both rates, with a blank record of the same length.
  std::string close(rate::kLength, ' ');
  access(session, "GLIRA16", "00001", close);

  // The currency table, for the position report's headings.
  for (const Rate& r : kRates) {
    // Branch code at 0-3, currency code at 4-6, name from 7, symbol at 27-29. Each replace puts in
    // as many characters as it takes out, so the positions after it hold: DOLAR AMERICANO fills
    // 7-21 and 22-26 stay blank.
    std::string currency(64, ' ');
    currency.replace(0, 4, session.field(ca::branch_code.offset, 4));
    currency.replace(4, 3, r.currency);
    currency.replace(7, r.name.size(), r.name);
    currency.replace(27, 3, r.symbol);
    ok &= step(fmt::format("currency table (GLIRA15): {} {}", r.currency, r.name),
               access_with_work_area(session, "GLIRA15", "00002", currency));
  }
  std::string no_currency(64, ' ');
  access_with_work_area(session, "GLIRA15", "00001", no_currency);

  // The accounts of the dollar; the euro takes the default accounts.
  std::string accounts(ac::kLength, ' ');
  const fields::Record a(accounts.data(), accounts.size());
  fields::write(a, ac::operation_branch, session.field(ca::branch_code.offset, 4));
  // The same code as the first entry of kRates, so the accounts belong to a currency that has a
  // rate.
  fields::write(a, fields::as_text(ac::currency_code), "840");
  fields::write(a, ac::local_position_account, "1915030840");
  fields::write(a, ac::foreign_position_account, "2825030840");
  fields::write(a, ac::local_cash_account, "111101");
  fields::write(a, ac::foreign_cash_account, "112840");
  ok &= step("account configuration (ZUVOA04): the accounts of 840",
             access(session, "ZUVOA04", "00002", accounts));
  access(session, "ZUVOA04", "00001", accounts);

  // The counter's voucher printing: the operator (a narrow voucher printer besides the wide
  // one), the branch's note and number of narrow copies, and the branch's default printer.
  std::string operator_record(128, ' ');
  operator_record.replace(0, 8, session.field(ca::user_code.offset, 8));
  // The printer type stands alone at byte 9: byte 8 after the user code stays blank, and the name
  // starts at 10.
  operator_record[9] = '5';
  operator_record.replace(10, 12, "CAJERA MARTA");
  ok &= step("operator (KEPLA06): narrow voucher printer, type 5",
             access(session, "KEPLA06", "00002", operator_record));
  access(session, "KEPLA06", "00001", operator_record);

  std::string note(128, ' ');
  note.replace(0, 4, session.field(ca::branch_code.offset, 4));
  // 34 is the exact length of the text; with another count the record would grow or shrink.
  note.replace(4, 34, "CONSERVE ESTE COMPROBANTE. GRACIAS");
  ok &= step("branch note (VANTA12)", access(session, "VANTA12", "00002", note));
  access(session, "VANTA12", "00001", note);

  std::string parameters(128, ' ');
  parameters.replace(0, 4, session.field(ca::branch_code.offset, 4));
  parameters.replace(4, 15, "AGENCIA CENTRAL");
  // The number of narrow copies, in two digits; bytes 19-23 between the name and it stay blank.
  parameters.replace(24, 2, "02");
  ok &= step("branch parameters (VANTA73): two narrow copies",
             access(session, "VANTA73", "00002", parameters));
  access(session, "VANTA73", "00001", parameters);

  std::string printer(151, ' ');
  printer.replace(0, 8, "00000000");
  printer.replace(8, 24, "IMPRESORA DE LA AGENCIA");
  printer.replace(43, 2, "P1");
  // KEPLA54 takes the work area, as GLIRA15 does; the other record routines here go through
  // access.
  ok &= step("default printer (KEPLA54): P1",
             access_with_work_area(session, "KEPLA54", "00002", printer));
  access_with_work_area(session, "KEPLA54", "00001", printer);
  return ok ? 0 : 1;
}

}  // namespace cambio::app
