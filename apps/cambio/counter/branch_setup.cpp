/*
 * Prepares a branch's data root by running eleven set-up steps in a fixed order, each working on
 * the host's or the module's files and printing how it went. The record-writing steps fill a blank
 * fixed-length record from the configuration, the session's common area or fixed texts, then hand
 * it to an access routine found by name, which answers with a status text. step turns that text
 * into a printed line and a bool, and set_up_branch gathers the bools into its 0 or 1. Both
 * libraries have to be loaded before the first step runs.
 */
#include "apps/cambio/counter/branch_setup.hpp"

#include <fmt/format.h>

#include <array>
#include <string>
#include <string_view>

#include "apps/cambio/counter/module_files.hpp"
#include "cambio/runtime.h"
#include "host/accounting/accounting_configuration_record.hpp"
#include "host/accounting/accounting_rate_record.hpp"
#include "host/accounting/currency_record.hpp"
#include "host/operations/posting_files.hpp"
#include "records/access_codes.hpp"
#include "records/account_configuration.hpp"
#include "records/branch_note.hpp"
#include "records/branch_parameters.hpp"
#include "records/common_area.hpp"
#include "records/currency.hpp"
#include "records/operator.hpp"
#include "records/printer_assignment.hpp"
#include "runtime/fields/copy.hpp"

namespace cambio::app {
namespace {

namespace access = records::access;
namespace ca = records::common_area;
namespace ac = records::account_configuration;

using Access = int (*)(void*, void*, void*, void*, void*, void*);
using Prepare = int (*)(void*);

// An access call of the host's convention, by name: the status it left.
std::string call_routine(Session& session, const char* routine, std::string_view operation,
                         std::string& record, std::string_view mode = access::write_mode) {
  // A name that does not resolve gives back a sentence instead of a status code. It can equal
  // neither of the codes that step accepts, so the step fails and the sentence is what gets
  // printed.
  auto* entry = reinterpret_cast<Access>(rt_resolve(routine));
  if (entry == nullptr) return "routine " + std::string(routine) + " not found";
  // The routine takes plain writable pointers, so the constants are copied into local strings
  // first. The status starts as done: a routine that leaves it untouched counts as successful. The
  // record is the caller's own buffer, so whatever the routine writes into it is seen by the
  // caller.
  std::string op(operation), status(access::done), key(access::primary_key), open_mode(mode);
  entry(session.common(), op.data(), record.data(), status.data(), key.data(), open_mode.data());
  return status;
}

// The printer-assignment routines take an 80-byte work area after the record.
std::string call_routine_with_work_area(Session& session, const char* routine,
                                        std::string_view operation, std::string& record) {
  using WithWorkArea = int (*)(void*, void*, void*, void*, void*, void*, void*);
  // The work area sits between the record and the status, so each argument after the record is one
  // place further on than in call_routine. GLIRA15, the currency table's routine, is called this
  // way too. All the arguments are untyped pointers, so the compiler cannot tell when a routine is
  // called through the wrong helper.
  auto* entry = reinterpret_cast<WithWorkArea>(rt_resolve(routine));
  if (entry == nullptr) return "routine " + std::string(routine) + " not found";
  // The work area lives for one call only; nothing is carried in it from an insert to the close
  // that follows.
  std::string op(operation), work(records::printer_assignment::kWorkAreaLength, ' '),
      status(access::done), key(access::primary_key), mode(access::write_mode);
  entry(session.common(), op.data(), record.data(), work.data(), status.data(), key.data(),
        mode.data());
  return status;
}

// Judges a status by its text. Besides the two accepted codes everything is a failure, including
// the not-found sentence of the call helpers and the word failed from prepare_journal. A duplicate
// key passes without an update being issued, so a changed configuration is not written over a
// record that is already there.
bool step(std::string_view what, const std::string& status) {
  const bool done =
      status == access::done || status == access::duplicate_key;  // already there from a rerun
  // The 58 columns are a minimum width: a longer description is printed whole and pushes its
  // result to the right.
  fmt::print("  {:<58} {}\n", what, done ? "done" : "status " + status);
  return done;
}

// Writes one record through an access routine, shows the step, and closes the routine's file.
bool insert_and_close(Session& session, std::string_view what, const char* routine,
                      std::string& record, bool with_work_area = false) {
  // Both calls pass the same record and use the same convention, so a routine that needs the work
  // area gets it for its close as well.
  auto call = [&](std::string_view operation) {
    return with_work_area ? call_routine_with_work_area(session, routine, operation, record)
                          : call_routine(session, routine, operation, record);
  };
  // The answer to the insert is kept before the close runs, and the close runs whether or not the
  // insert succeeded. The close's own status is dropped, so it cannot turn a written record into a
  // failed step.
  const bool ok = step(what, call(access::insert));
  call(access::close);
  return ok;
}

// A routine that is not found and one that returns anything but 0 both end as the text failed. The
// null test comes first in the condition, so a missing routine is never called.
bool prepare_journal(Session& session, const BranchConfig& /*config*/) {
  auto* prepare = reinterpret_cast<Prepare>(rt_resolve("CAMBIO_HOST_PREPARE_JOURNAL"));
  return step(
      "posting journal HOST\\JOURNAL.DAT",
      prepare != nullptr && prepare(session.common()) == 0 ? std::string(access::done) : "failed");
}

// The branch code comes from the session's common area, not from the configuration, so the record
// belongs to the branch that the session is running as.
bool write_accounting_configuration(Session& session, const BranchConfig& config) {
  namespace acc = host::accounting_configuration;
  // The record starts as spaces, so the fields not written below go to the host blank instead of
  // holding leftover bytes.
  std::string configuration(acc::kLength, ' ');
  const fields::Record c(configuration.data(), configuration.size());
  fields::write(c, records::accounting_configuration::branch_code,
                session.field(ca::branch_code.offset, 4));
  fields::write(c, records::accounting_configuration::branch_name, config.branch_name);
  fields::write(c, records::accounting_configuration::account_layout, config.accounting_layout);
  // The layout is stored as the configuration's text, but printed through stoi, so 01 shows as 1.
  // That text has to begin with a number, because stoi throws on anything else and the set-up
  // would end there.
  return insert_and_close(session,
                          fmt::format("accounting configuration (GLIRA133): layout {}",
                                      std::stoi(config.accounting_layout)),
                          "GLIRA133", configuration);
}

// Inserts one rate for each currency, all under the session's business date, and closes the
// routine's file once after the last of them. This is why it does not use insert_and_close, which
// would close the file after each record.
bool write_accounting_rates(Session& session, const BranchConfig& config) {
  namespace rate = host::accounting_rate;
  bool ok = true;
  for (const CurrencyConfig& r : config.currencies) {
    // A new record for each currency keeps one currency's values from showing up in the next.
    std::string record(rate::kLength, ' ');
    const fields::Record w(record.data(), record.size());
    fields::write(w, records::accounting_rate::branch_code,
                  session.field(ca::branch_code.offset, 4));
    fields::write(w, fields::as_text(records::accounting_rate::currency), r.code);
    fields::write(w, fields::as_text(records::accounting_rate::rate_date),
                  session.field(ca::business_date.offset, 8));
    fields::write(w, records::accounting_rate::accounting_rate,
                  *fields::Decimal::parse(r.accounting_rate));
    // The compound assignment evaluates its right side even when ok is already false, so one
    // refused rate does not keep the remaining currencies from being inserted. The printed rate is
    // rescaled to six decimals, so 3.7 is shown as 3.700000.
    ok &= step(fmt::format("accounting rate (GLIRA16): {} {} at {}", r.code, r.name,
                           fields::Decimal::parse(r.accounting_rate)->rescaled(6).to_string()),
               call_routine(session, "GLIRA16", access::insert, record));
  }
  // The close takes a record like any other call, so it gets a blank one of the full length. It is
  // reached even with no currencies configured.
  std::string close(rate::kLength, ' ');
  call_routine(session, "GLIRA16", access::close, close);
  return ok;
}

// The currency table, for the position report's headings.
bool write_currency_table(Session& session, const BranchConfig& config) {
  namespace cur = records::currency;
  bool ok = true;
  for (const CurrencyConfig& r : config.currencies) {
    std::string currency(host::currency::kLength, ' ');
    const fields::Record w(currency.data(), currency.size());
    fields::write(w, cur::operation_branch, session.field(ca::branch_code.offset, 4));
    fields::write(w, fields::as_text(cur::currency_code), r.code);
    fields::write(w, cur::currency_name, r.name);
    fields::write(w, cur::currency_symbol, r.symbol);
    ok &= step(fmt::format("currency table (GLIRA15): {} {}", r.code, r.name),
               call_routine_with_work_area(session, "GLIRA15", access::insert, currency));
  }
  // The currency records are gone once the loop ends, so the close is given a blank one of the
  // same length.
  std::string no_currency(host::currency::kLength, ' ');
  call_routine_with_work_area(session, "GLIRA15", access::close, no_currency);
  return ok;
}

// The accounts of each currency that names its own; the others take the default accounts.
// Layout 1 reads them from ZUVOA04's file, layout 2 from ZUVOA08's: both get them, so the accounts
// are the branch's whichever layout it posts with.
bool write_account_configuration(Session& session, const BranchConfig& config) {
  bool ok = true;
  for (const CurrencyConfig& currency : config.currencies) {
    // A currency without accounts of its own is passed over silently: no record, no printed line
    // and no effect on the result.
    if (!currency.accounts) continue;
    std::string accounts(ac::kLength, ' ');
    const fields::Record a(accounts.data(), accounts.size());
    fields::write(a, ac::operation_branch, session.field(ca::branch_code.offset, 4));
    fields::write(a, fields::as_text(ac::currency_code), currency.code);
    fields::write(a, ac::local_position_account, currency.accounts->local_position);
    fields::write(a, ac::foreign_position_account, currency.accounts->foreign_position);
    fields::write(a, ac::local_cash_account, currency.accounts->local_cash);
    fields::write(a, ac::foreign_cash_account, currency.accounts->foreign_cash);
    // Each routine is opened, used and closed by itself, so one currency with its own accounts
    // prints two result lines. The step succeeds only if both files took the record.
    for (const char* routine : {"ZUVOA04", "ZUVOA08"}) {
      ok &= insert_and_close(
          session,
          fmt::format("account configuration ({}): the accounts of {}", routine, currency.code),
          routine, accounts);
    }
  }
  return ok;
}

// The counter's voucher printing: the operator (a narrow voucher printer besides the wide
// one), the branch's note and number of narrow copies, and the branch's default printer.
bool write_operator(Session& session, const BranchConfig& config) {
  namespace op = records::operator_record;
  bool ok = true;
  for (const CounterConfig& counter : config.counters) {
    std::string operator_record(op::kLength, ' ');
    const fields::Record o(operator_record.data(), operator_record.size());
    fields::write(o, op::user_code, counter.user_code);
    fields::write(o, op::voucher_printer_type, counter.narrow_voucher_printer ? "5" : "1");
    fields::write(o, op::operator_name, counter.teller);
    ok &= insert_and_close(
        session,
        fmt::format("operator (KEPLA06): {}", counter.narrow_voucher_printer
                                                  ? "narrow voucher printer, type 5"
                                                  : "wide voucher printer only"),
        "KEPLA06", operator_record);
  }
  return ok;
}

bool write_branch_note(Session& session, const BranchConfig& config) {
  namespace bn = records::branch_note;
  std::string note(bn::kLength, ' ');
  const fields::Record n(note.data(), note.size());
  fields::write(n, bn::branch_code, session.field(ca::branch_code.offset, 4));
  fields::write(n, bn::note, config.branch_note);
  return insert_and_close(session, "branch note (VANTA12)", "VANTA12", note);
}

bool write_branch_parameters(Session& session, const BranchConfig& config) {
  namespace bp = records::branch_parameters;
  std::string parameters(bp::kLength, ' ');
  const fields::Record p(parameters.data(), parameters.size());
  fields::write(p, bp::branch_code, session.field(ca::branch_code.offset, 4));
  fields::write(p, bp::branch_name, config.branch_name);
  // The copies are stored as text padded with a zero to two digits, so 2 becomes 02. The padding
  // is a minimum width, so a number above 99 would give three characters.
  fields::write(p, bp::copies, fmt::format("{:02}", config.narrow_copies));
  return insert_and_close(session,
                          fmt::format("branch parameters (VANTA73): {}",
                                      config.narrow_copies == 2
                                          ? std::string("two narrow copies")
                                          : fmt::format("{} narrow copies", config.narrow_copies)),
                          "VANTA73", parameters);
}

// The key of all zeros is the branch's default printer.
bool write_default_printer(Session& session, const BranchConfig& /*config*/) {
  namespace pa = records::printer_assignment;
  std::string printer(pa::kLength, ' ');
  const fields::Record d(printer.data(), printer.size());
  fields::write(d, pa::key, "00000000");
  fields::write(d, pa::description, "IMPRESORA DE LA AGENCIA");
  fields::write(d, pa::printer_code, "P1");
  // The last argument selects the call with the work area, which KEPLA54 needs; without it the
  // status would be passed where the routine expects its work area.
  return insert_and_close(session, "default printer (KEPLA54): P1", "KEPLA54", printer, true);
}

// The module's own files, made now through its access modules, so that no counter ever makes one
// while others post: the creator replaces whatever another counter made a moment before.
bool make_module_files(Session& session, const BranchConfig& /*config*/) {
  bool ok = true;
  for (const char* routine : kModuleFiles) {
    std::string status;
    // Success here is the returned bool, and the status is only text for the printed line. This is
    // why the loop prints for itself, in the same columns as step, instead of letting step judge
    // the status.
    const bool made = make_module_file(session, routine, &status);
    fmt::print("  {:<58} {}\n",
               std::string_view(routine) == "ZUVOA02" ? std::string("operations file (ZUVOA02)")
                                                      : fmt::format("module file of {}", routine),
               made ? "done" : "status " + status);
    ok &= made;
  }
  return ok;
}

// The host's files a posting writes (the ledger, the vouchers, the movements and cash balances of
// the counters' routing, the transaction numbers), made now for the same reason.
bool make_posting_files(Session& session, const BranchConfig& /*config*/) {
  std::string problem;
  // The problem text is used only when the result is not 0, and then it takes the place of a
  // status code in the printed line.
  const int status = host::prepare_posting_files(session.common(), ' ', &problem);
  return step("the host's posting files (ledger, movements, numbers)",
              status == 0 ? std::string(access::done) : problem);
}

// In this order; a step that fails does not stop the ones after it (each writes its own file),
// but the set-up as a whole then fails.
constexpr std::array<bool (*)(Session&, const BranchConfig&), 11> kSetUpSteps = {
    prepare_journal,
    write_accounting_configuration,
    write_accounting_rates,
    write_currency_table,
    write_account_configuration,
    write_operator,
    write_branch_note,
    write_branch_parameters,
    write_default_printer,
    make_module_files,
    make_posting_files};

}  // namespace

int set_up_branch(Session& session) { return set_up_branch(session, demo_branch()); }

// Returns 1 without running any step when a library cannot be loaded, and also when at least one
// step failed; the printed lines tell the two apart.
int set_up_branch(Session& session, const BranchConfig& config) {
  fmt::print("Setting up branch {} for {}\n", session.field(ca::branch_code.offset, 4),
             session.field(ca::business_date.offset, 8));
  // The second library is not tried when the first one fails, so the single message covers both.
  if (rt_load_library("keplservice.dll") == nullptr ||
      rt_load_library("trevandolimaxeur-01.dll") == nullptr) {
    fmt::print("  the module or the host library cannot be loaded\n");
    return 1;
  }
  bool ok = true;
  // Each step is called before its result is combined, so all of them run whatever came before.
  // The size of the array is written by hand: taking a step out while leaving the size at 11 would
  // put a null pointer at the end, and this loop would call it.
  for (const auto run_step : kSetUpSteps) ok &= run_step(session, config);
  return ok ? 0 : 1;
}

}  // namespace cambio::app
