/*
 * Runs a fixed day of counter operations through the module and shows what they left in the host's
 * files. Each operation is posted, checked against the operations file and, if it holds, has its
 * voucher printed. Listings of the operations, ledger, vouchers, movements, balances, journal and
 * spool follow, then the day's position report. The steps share one Session and its common area,
 * and the result is 0 only if the operations, vouchers and report went as expected.
 */
#include "apps/cambio/demo/posting_demo.hpp"

#include <fmt/format.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "apps/cambio/counter/counter.hpp"
#include "apps/cambio/counter/operations_walk.hpp"
#include "cambio/runtime.h"
#include "host/accounting/ledger_record.hpp"
#include "host/accounting/voucher_record.hpp"
#include "host/cash/cash_balance_record.hpp"
#include "host/cash/movement_files.hpp"
#include "host/cash/movement_record.hpp"
#include "host/files/record_walk.hpp"
#include "host/journal/journal_reader.hpp"
#include "host/printing/code_page.hpp"
#include "host/printing/spool_folder.hpp"
#include "host/queue/printed_pages.hpp"
#include "host/queue/queue_reader.hpp"
#include "host/system/record_manager_names.hpp"
#include "records/common_area.hpp"
#include "records/exchange_amounts.hpp"
#include "runtime/fields/copy.hpp"

namespace cambio::app {
namespace {

namespace ca = records::common_area;
namespace ea = records::exchange_amounts;

using OperationsAccess = int (*)(void*, void*, void*, void*, void*, void*, void*, void*);

std::string amount_text(const std::string& record, fields::Packed field) {
  return fields::read(fields::ConstRecord(record.data(), record.size()), field).to_string();
}

std::string_view state_text(char state) {
  return state == '1' ? "in force" : state == '2' ? "reversed" : "?";
}

// Types 03 and 04 read as purchase and sale like 01 and 02; only 05 and 06 are reversals, the same
// two that operation_recorded() treats as such.
std::string_view type_text(std::string_view type) {
  if (type == "01" || type == "03") return "purchase";
  if (type == "02" || type == "04") return "sale";
  if (type == "05") return "purchase reversal";
  if (type == "06") return "sale reversal";
  return "other";
}

// One operations record in words: branch, date, type, currency, amounts, state, transaction,
// customer.
std::string describe_operation(std::string_view bytes) {
  // Cut to the record's length because the journal hands over its copy of the data, which may be
  // longer than the record.
  const std::string record(bytes.substr(0, ea::kLength));
  const fields::ConstRecord r(record.data(), record.size());
  // The plain offsets are places in the record: branch at 0, date at 4, currency at 12, type at 15
  // and transaction at 122. A record of branch 0001 for a purchase of dollars thus has 840 at 12
  // to 14 and 01 at 15 and 16.
  return fmt::format("{} {} {:<17} {} {:>10} at {:>9} = {:>10} local  {:<8}  transaction {}  {}",
                     record.substr(0, 4), record.substr(4, 8), type_text(record.substr(15, 2)),
                     record.substr(12, 3), amount_text(record, ea::foreign_amount),
                     amount_text(record, ea::exchange_rate), amount_text(record, ea::local_amount),
                     state_text(record[ea::operation_state.offset]), record.substr(122, 6),
                     fields::read(r, ea::customer_name));
}

void list_operations(Session& session) {
  fmt::print("\nOperations file (ZUVOA02), by branch, date, currency and type:\n");
  const std::string status = walk_operations(session, [](const std::string& record) {
    fmt::print("  {}\n", describe_operation(record));
    return true;
  });
  // Status 0000009 is taken as the normal end of the file; any other means the walk broke off, and
  // the listing says so instead of passing for complete.
  if (status != "0000009") fmt::print("  (the listing stops: ZUVOA02 answered {})\n", status);
}

// Whether the operations file holds what a posting the host accepted must have left there: the
// operation in force, or for a reversal the operation it reverses marked reversed. The module
// ends a posting whose operation cannot be stored without the host's error flag.
bool operation_recorded(Session& session, const CounterOperation& op, std::string_view today) {
  // A reversal is checked by its effect on the original. Transaction 000104, reversing 000101, is
  // looked up as 000101 on the reversed date with state '2'; a purchase or sale is looked up under
  // its own number, today, with state '1'.
  const bool reversal = op.type == "05" || op.type == "06";
  const std::string_view date = reversal ? std::string_view(op.reversed_date) : today;
  const std::string_view transaction = reversal ? op.reversed_transaction : op.transaction;
  const char state = reversal ? '2' : '1';
  bool found = false;
  walk_operations(session, [&](const std::string& record) {
    const fields::ConstRecord r(record.data(), record.size());
    found = fields::read(r, fields::as_text(ea::operation_date)) == date &&
            fields::read(r, fields::as_text(ea::transaction_number)) == transaction &&
            record[ea::operation_state.offset] == state;
    // The walk must stop at the match, since found is assigned anew for each record and the next
    // one would set it back to false.
    return !found;
  });
  return found;
}

// Prints one line per record in the words of the describe function given, which must belong to the
// layout passed with it.
void list_file(Session& session, std::string_view title, const host::HostFileLayout& file,
               std::string (*describe)(std::span<const char>)) {
  fmt::print("\n{} ({}):\n", title, file.host_path);
  int count = 0;
  const int status =
      host::for_each_record(session.common(), file, 0, [&](std::span<const char> record) {
        fmt::print("  {}\n", describe(record));
        ++count;
        return true;
      });
  // A file that does not exist counts as an empty one and prints "(none)"; other statuses are
  // shown with the number of records listed before the stop.
  if (status != RECMGR_STATUS_OK && status != RECMGR_STATUS_FILE_NOT_FOUND) {
    fmt::print("  (the listing stops after {}: {})\n", count, host::status_with_name(status));
  } else if (count == 0) {
    fmt::print("  (none)\n");
  }
}

void list_journal(Session& session) {
  fmt::print("\nPosting journal (HOST\\JOURNAL.DAT), each copy in words:\n");
  const int status =
      host::for_each_journal_entry(session.common(), [](const host::journal::Entry& entry) {
        // The first seven characters of the target tell which record layout the copied data has,
        // and so which describe function can read it. Unknown targets fall back to the journal's
        // own description.
        const std::string_view target = std::string_view(entry.target).substr(0, 7);
        std::string what;
        if (target == "ZUVOA02") {
          what = describe_operation(entry.data);
        } else if (target == "VANTA04") {
          what = host::movement::describe(
              std::span<const char>(entry.data.data(), host::movement::kLength));
        } else if (target == "VANTA02") {
          what = host::cash_balance::describe(
              std::span<const char>(entry.data.data(), host::cash_balance::kLength));
        } else {
          what = host::journal::describe(entry);
        }
        // Kind "00" is shown as an added record and every other kind as a changed one.
        fmt::print("  {} {} {} {} {:<7} {:<8}  {}\n", entry.date, entry.time, entry.sequence,
                   entry.writer.substr(0, 7), target, entry.kind == "00" ? "added" : "changed",
                   what);
        return true;
      });
  if (status != RECMGR_STATUS_OK && status != RECMGR_STATUS_FILE_NOT_FOUND) {
    fmt::print("  (the listing stops: {})\n", host::status_with_name(status));
  }
}

// The spool, and the first wide voucher (document 0138) as the customer got it.
void show_vouchers() {
  const auto listing = host::spool::list_spool_files();
  fmt::print("\nPrinted documents (HOST\\SPOOL, 0138 wide voucher, 0038 narrow voucher copy):\n");
  // Points into listing.files, so listing must stay alive and unchanged until the document has
  // been read.
  const host::spool::SpoolFile* first_wide = nullptr;
  for (const auto& file : listing.files) {
    fmt::print("  {}  {:>3} lines\n", file.name, file.lines);
    if (first_wide == nullptr && file.document_code == "0138") first_wide = &file;
  }
  if (first_wide == nullptr) return;
  const auto text = host::spool::read_spool_file(first_wide->name);
  fmt::print(
      "\nThe first wide voucher, {} (left copy for the customer's signature, right copy "
      "with the branch note):\n",
      text.host_path);
  // Spool lines are in the host's code page and are converted for a UTF-8 terminal.
  for (const std::string& line : text.lines) fmt::print("  | {}\n", host::host_text_to_utf8(line));
}

// The branch's position report of the day, through the print queue, as the printer has it.
int show_position_report(Session& session) {
  using Report = int (*)(void*, void*, void*, void*, void*);
  auto* report = reinterpret_cast<Report>(rt_resolve("ZUVOT02A"));
  // The 1 returned here and below is counted by run_posting_demo() as one more failure.
  if (report == nullptr) return 1;
  // The routine takes its arguments as writable pointers, so they are local strings and not
  // literals. From and to are the same business date, which limits the report to one day.
  std::string period = "S", internal = "S";
  std::string from(session.field(ca::business_date.offset, 8)), to = from;
  // The title travels in the common area, not as an argument, so it must be written before the
  // call; it stays there afterwards.
  fields::write(fields::Record(session.common(), ca::kLength), ca::audit_text,
                "POSICION DE CAMBIO DEL DIA");
  report(session.common(), period.data(), internal.data(), from.data(), to.data());

  // The report's outcome is judged by the print queue, as the call's own return value is not used.
  // An empty queue counts as a failure.
  const auto jobs = host::queue::list_jobs(session.common());
  if (jobs.outcome != host::queue::Outcome::kDone || jobs.jobs.empty()) {
    fmt::print("\nThe position report left no print job: {}\n", jobs.problem);
    return 1;
  }
  // The last job listed is taken as the one the report has just made.
  const auto& job = jobs.jobs.back();
  const auto print =
      host::queue::read_job(session.common(), std::string(1, job.run_mode), job.number);
  if (print.outcome != host::queue::Outcome::kDone) {
    fmt::print("\nThe print job cannot be read: {}\n", print.problem);
    return 1;
  }
  fmt::print("\nPosition report of the day: print job {} (see `cambio queue`)\n", job.number);
  for (const auto& page : host::queue::printed_pages(print.lines)) {
    fmt::print("  ---- page {} ----\n", page.number);
    for (const std::string& line : page.lines) {
      // Drops the blanks that pad the line on the right; a line of blanks only becomes empty but
      // is still printed, which keeps the page's spacing.
      std::string_view text = line;
      while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
      fmt::print("  {}\n", host::host_text_to_utf8(text));
    }
  }
  return 0;
}

}  // namespace

int run_posting_demo(Session& session) {
  Counter counter(session);
  const std::string today(session.field(ca::business_date.offset, 8));
  // The order matters: 000104 reverses 000101, so that purchase must be posted first. The third
  // operation gives rate 0 and both amounts, 937.50 for 250.00, which works out at 3.75. The last
  // is meant to be refused, so its accepted is false.
  const struct {
    std::string_view what;
    CounterOperation operation;
    bool accepted;
  } kDay[] = {
      {"purchase of 1,000.00 USD at 3.75600",
       {"01", "840", "1000.00", "3.75600", "", "000101", "CI", "4711000001", "ANA PEREZ", "", ""},
       true},
      {"sale of 200.00 EUR at 4.10000",
       {"02", "978", "200.00", "4.10000", "", "000102", "CI", "4711000002", "LUIS GOMEZ", "", ""},
       true},
      {"purchase of 250.00 USD for 937.50, rate left to the module",
       {"01", "840", "250.00", "0", "937.50", "000103", "PA", "X99000003", "EVA DIAZ", "", ""},
       true},
      {"reversal of the purchase of transaction 000101",
       {"05", "840", "1000.00", "3.75600", "", "000104", "CI", "4711000001", "ANA PEREZ", today,
        "000101"},
       true},
      {"purchase of 5,000.00 USD at 3.75 (above the alert threshold)",
       {"01", "840", "5000.00", "3.75000", "", "000105", "CI", "4711000005", "JUAN SOSA", "", ""},
       false},
  };
  fmt::print("\nThe day at the counter\n");
  int failures = 0;
  for (const auto& entry : kDay) {
    // Posts through Counter directly and not through PostingAct, so the act's limits, retries and
    // surrounding transaction play no part here.
    const PostingOutcome outcome = counter.post(entry.operation);
    // Accepted needs both that the module could be called and that it left the error flag at "0";
    // neither shows that the record was stored, hence the look into the operations file.
    const bool accepted = outcome.loaded && outcome.error_flag == "0";
    const bool recorded = accepted && operation_recorded(session, entry.operation, today);
    fmt::print("  {:<62} {}\n", entry.what,
               !outcome.loaded ? "the module cannot be called"
               : recorded      ? "posted, voucher printed"
               : accepted      ? "NOT RECORDED: the operations file does not hold it"
                               : "refused by the host (see HOST\\ALERTS.LOG, HOST\\ERRORS.LOG)");
    // Counts a surprise either way: a refusal that was not expected, or an acceptance of the
    // operation that should be refused. An accepted operation missing from the file counts too.
    if (accepted != entry.accepted || (accepted && !recorded)) ++failures;
    // Already counted above; going on would print a voucher for an operation the file does not
    // hold.
    if (accepted && !recorded) continue;
    if (accepted && !counter.print_voucher(outcome)) ++failures;
  }

  // The listings return nothing, so a file that cannot be read shows in the output but does not
  // change the result.
  list_operations(session);
  list_file(session, "Ledger, voucher by voucher", host::ledger::kFile, host::ledger::describe);
  list_file(session, "Accounting vouchers", host::voucher::kFile, host::voucher::describe);
  list_file(session, "Movements of module V", host::movement::kMovementFiles[0],
            host::movement::describe);
  list_file(session, "Teller's cash balances", host::cash_balance::kFile,
            host::cash_balance::describe);
  list_journal(session);
  show_vouchers();
  if (show_position_report(session) != 0) ++failures;
  // The count is reduced to 0 or 1, whatever the number of failures.
  return failures == 0 ? 0 : 1;
}

}  // namespace cambio::app
