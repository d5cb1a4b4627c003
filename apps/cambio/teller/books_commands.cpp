/*
 * Runs the position report, closes a day with it, and lists the cash balances and the ledger. The
 * report leaves its result in a print queue, so the code compares the queue before and after the
 * run, takes the last job and shows it or writes it as a PDF. The day close runs the same report
 * for one date and marks the day only when that answers 0. The listings walk a record file, gather
 * rows and print them after the walk. Report and listings need the root's configuration and
 * readable record files first.
 */
#include "apps/cambio/teller/books_commands.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "apps/cambio/counter/session.hpp"
#include "apps/cambio/interruption.hpp"
#include "apps/cambio/printing/job_pdf.hpp"
#include "apps/cambio/printing/queue_command.hpp"
#include "apps/cambio/printing/reading_run_queue.hpp"
#include "apps/cambio/record_files_access.hpp"
#include "apps/cambio/teller/command_input.hpp"
#include "apps/cambio/teller/day_state_commands.hpp"
#include "apps/cambio/teller/init_command.hpp"
#include "apps/cambio/teller/listing.hpp"
#include "apps/cambio/teller/progress_ticker.hpp"
#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "host/accounting/ledger_record.hpp"
#include "host/cash/cash_balance_record.hpp"
#include "host/files/record_walk.hpp"
#include "host/printing/code_page.hpp"
#include "host/queue/printed_pages.hpp"
#include "host/queue/queue_access.hpp"
#include "host/queue/queue_reader.hpp"
#include "host/system/error_log.hpp"
#include "records/cash_balance.hpp"
#include "records/common_area.hpp"
#include "records/posting_line.hpp"
#include "runtime/fields/copy.hpp"
#include "runtime/host_path.hpp"
#include "runtime/root_files.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::app {
namespace {

namespace ca = records::common_area;
namespace cb = records::cash_balance;
namespace pl = records::posting_line;
namespace q = host::queue;

// Takes off the blanks that pad a fixed-width field, at the end only; a field of blanks becomes
// empty.
std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

int run_position_report(const ReportRequest& request) {
  // A refused period answers 2 before the root is looked at; the failures reported further down
  // answer 1, and a run stopped by a signal has a code of its own.
  if (const std::string refused = period_refusal(request.from, request.to); !refused.empty()) {
    fmt::print(stderr, "cambio: {}\n", rt::terminal_text(refused));
    return 2;
  }
  std::optional<BranchConfig> config = root_branch_config();
  if (!config) return 1;
  // The typed branch is compared in its zero-filled form: 1 becomes 0001 and matches a root
  // configured as 0001. An empty branch stands for the root's own.
  if (!request.branch.empty() && branch_code(request.branch) != config->branch_code) {
    fmt::print(stderr, "cambio: this root is branch {}, not {}\n", config->branch_code,
               rt::terminal_text(branch_code(request.branch)));
    return 1;
  }
  // Asked before the module is loaded and run, so that a user without access gets one explanation
  // instead of a report that fails midway.
  if (!record_files_readable()) return 1;
  if (rt_load_library("keplservice.dll") == nullptr ||
      rt_load_library("trevandolimaxeur-01.dll") == nullptr) {
    fmt::print(stderr, "cambio: the module or the host library cannot be loaded\n");
    return 1;
  }
  using Report = int (*)(void*, void*, void*, void*, void*);
  // The cast is unchecked: Report has to agree with the entry's real parameters, here the common
  // area and then four texts.
  auto* report = reinterpret_cast<Report>(rt_resolve("ZUVOT02A"));
  if (report == nullptr) {
    fmt::print(stderr, "cambio: the module has no ZUVOT02A\n");
    return 1;
  }
  // The report belongs to no particular counter, so the session is opened with the settings of the
  // branch's first one.
  Session session(session_settings(*config, config->counters.front()));
  // A signal while the module runs the report lets it finish its print job: a job broken off
  // would stay in the queue with pages missing. Taken before a reading run's folder is made, so
  // that the folder goes on every way out.
  take_interruptions();
  // A root its user cannot write (an auditor's) gets its job made in a folder of the run's own.
  std::unique_ptr<ReadingRunQueue> apart;
  // The folder has to last until the job has been shown or written, so apart lives to the end of
  // the function. Being declared after session, it is destroyed before it, while the common area
  // it was made with still exists.
  if (!q::queue_takes_jobs(session.common())) {
    std::string problem;
    apart = ReadingRunQueue::make(session.common(), problem);
    if (!apart) {
      fmt::print(stderr,
                 "cambio: this root cannot be written, and the report's print job has no place of "
                 "its own: {}\n",
                 rt::terminal_text(problem));
      return 1;
    }
  }
  // Listed only after the queue has been chosen, so that this count and the one after the run are
  // of the same queue.
  const q::JobListing before = q::list_jobs(session.common());
  // Set before the call, because the report receives this same common area.
  fields::write(fields::Record(session.common(), ca::kLength), ca::audit_text,
                "POSICION DE CAMBIO");
  // The entry takes plain pointers to writable memory, so the flags and the dates of the const
  // request are copied into local strings that outlive the call.
  std::string period = request.no_period_totals ? "N" : "S";
  std::string internal = request.internal ? "N" : "S";
  std::string from = request.from, to = request.to;
  fmt::print(stderr, "cambio: the position report of {} to {} runs...\n", rt::terminal_text(from),
             rt::terminal_text(to));
  // Only the change in this count matters: failures shown before the report started are not held
  // against it.
  const std::uint64_t failures = host::record_manager_failures_shown();
  {
    // The ticker lives just as long as this block, so it is gone before the messages that follow
    // are printed.
    const ProgressTicker ticker("cambio: the position report runs");
    report(session.common(), period.data(), internal.data(), from.data(), to.data());
  }
  // The report goes on past a file it could not read or write, and says so (above, and in the
  // error log): its print job is then not whole, or not its own (another run's job may be the
  // last one now), and it is not shown as done.
  if (host::record_manager_failures_shown() != failures) {
    fmt::print(stderr,
               "cambio: the position report could not read or write all its files (see above and "
               "HOST\\ERRORS.LOG): its print job is not shown\n");
    return 1;
  }
  const q::JobListing after = q::list_jobs(session.common());
  // The run has to have added a job: with 4 before and 4 after, the last one is an older job and
  // must not be shown as this report. With 5 after, the fifth is taken. The larger count also
  // means the list is not empty, which back() below relies on.
  if (after.outcome != q::Outcome::kDone || after.jobs.size() <= before.jobs.size()) {
    fmt::print(stderr, "cambio: the position report left no print job{}\n",
               after.problem.empty() ? "" : ": " + rt::terminal_text(after.problem));
    return 1;
  }
  const q::Job& job = after.jobs.back();
  // Looked at only now, when the job is known to exist, so the message can give its number. In the
  // root's own queue the job stays and can be shown later; in the run's own folder it is lost with
  // the folder. Either way no PDF is started.
  if (interrupted()) {
    if (apart) {
      fmt::print(
          stderr,
          "cambio: stopped by {} once the report had run; its print job {} is not kept: "
          "this root cannot be written{}\n",
          interruption_name(), job.number,
          request.pdf.empty() ? "" : ", and " + rt::terminal_text(request.pdf) + " is not written");
    } else {
      fmt::print(
          stderr,
          "cambio: stopped by {} once the report had run: its print job {} is whole in "
          "the queue (`cambio queue show {}`){}\n",
          interruption_name(), job.number, job.number,
          request.pdf.empty() ? "" : "; " + rt::terminal_text(request.pdf) + " is not written");
    }
    return interrupted_exit_code();
  }
  // Goes to stderr, apart from the result, so that redirected output does not pick it up.
  if (apart) {
    fmt::print(stderr,
               "cambio: this root cannot be written: print job {} was made in a folder of this "
               "run's own and is not kept in the root's queue\n",
               job.number);
  }
  if (!request.pdf.empty()) {
    // The listing gives only the job's entry; its lines are read here, by run mode and number
    // together. The run mode is a single character, made into a string for the call.
    const q::JobPrint print =
        q::read_job(session.common(), std::string(1, job.run_mode), job.number);
    if (print.outcome != q::Outcome::kDone) {
      fmt::print(stderr, "cambio: {}\n", rt::terminal_text(print.problem));
      return 1;
    }
    // The page count told at the end is the size of this list, the same pages the PDF is written
    // from.
    const std::vector<q::PrintedPage> pages = q::printed_pages(print.lines);
    std::string problem;
    // The title is turned from the host's code page into UTF-8 before it goes into the PDF.
    if (!write_job_pdf_file(pages, host::host_text_to_utf8(print.job.title), request.pdf,
                            problem)) {
      fmt::print(stderr, "cambio: {} cannot be written: {}; print job {} {}\n",
                 rt::terminal_text(request.pdf), rt::terminal_text(problem), job.number,
                 apart ? "is not kept" : "is in the queue");
      // A write that fails after a signal answers with the signal's code, not as an ordinary
      // failure.
      return interrupted() ? interrupted_exit_code() : 1;
    }
    fmt::print("print job {} written to {} ({} pages)\n", job.number,
               rt::terminal_text(request.pdf), pages.size());
    return 0;
  }
  // Without a PDF path the job is shown as text, and the answer of that command is the answer of
  // the report.
  return show_queue_job(job.number, std::string(1, job.run_mode));
}

// The order protects the day: the folder is made, an already closed day is refused, the PDF's
// place is tried, the report runs, and the mark comes last. A stop at an earlier step leaves the
// day unmarked.
int run_day_close(const std::string& date_option) {
  const std::string date = date_option.empty() ? today() : date_option;
  const std::filesystem::path folder = std::filesystem::path(rt::data_root()) / "HOST" / "REPORTS";
  if (const int error = rt::make_folders(folder.string()); error != 0) {
    fmt::print(stderr, "cambio: {} cannot be made: {}\n", rt::terminal_text(folder.string()),
               rt::output_error_text(error));
    return 1;
  }
  // Comes before the report because the PDF's name depends on the date alone: running again for a
  // closed day would replace the PDF it was closed with.
  if (check_day_not_closed(date) != 0) return 1;
  ReportRequest request;
  // First and last day are the same, so the period is one day. The branch stays empty, which skips
  // the branch comparison in run_position_report.
  request.from = date;
  request.to = date;
  // For 20261222 this gives POSITION-20261222.PDF in the folder made above.
  request.pdf = (folder / ("POSITION-" + date + ".PDF")).string();
  // Said before the report runs: the day is closed only once its PDF is written.
  if (const int error = rt::check_output_place(request.pdf); error != 0) {
    fmt::print(stderr, "cambio: {} cannot be written: {}; the day {} is not closed\n", request.pdf,
               rt::output_error_text(error), date);
    return 1;
  }
  const int status = run_position_report(request);
  // The report's own code is passed on unchanged, so a signal can still be told from a failure.
  if (status != 0) return status;
  return mark_day_closed(date, request.pdf);
}

int run_balances(ListFormat format) {
  std::optional<BranchConfig> config = root_branch_config();
  if (!config) return 1;
  if (!record_files_readable()) return 1;
  // Rows are gathered first and printed only after the status is checked, so a read that breaks
  // off prints no partial table.
  std::vector<std::vector<std::string>> rows;
  const int status =
      host::for_each_record(nullptr, host::cash_balance::kFile, 0, [&](std::span<const char> b) {
        const fields::ConstRecord r(b.data(), b.size());
        // The file holds a three-character currency code. 000 is shown as local, a code in the
        // configuration by its ISO name, and an unknown one as it stands, so that its balance is
        // still listed.
        const std::string currency(b.data() + cb::currency.offset, 3);
        const CurrencyConfig* known = config->currency(currency);
        rows.push_back({std::string(b.data() + cb::operation_date.offset, 8),
                        std::string(b.data() + cb::user_code.offset, 8),
                        std::string(b.data() + cb::box_number.offset, 3),
                        currency == "000" ? "local" : (known ? known->iso : currency),
                        fields::read(r, cb::side_1_total).to_string(),
                        fields::read(r, cb::side_2_total).to_string()});
        return true;
      });
  // A file that does not exist counts as having no balances: the table is printed without rows and
  // the answer is 0.
  if (status != RECMGR_STATUS_OK && status != RECMGR_STATUS_FILE_NOT_FOUND) {
    fmt::print(stderr, "cambio: the cash balances cannot be read (record manager status {})\n",
               status);
    return 1;
  }
  print_rows({"date", "user", "box", "currency", "received", "paid"}, rows, format);
  return 0;
}

int run_ledger(const std::string& date_option, ListFormat format) {
  const std::string date = date_option.empty() ? today() : date_option;
  std::optional<BranchConfig> config = root_branch_config();
  if (!config) return 1;
  if (!record_files_readable()) return 1;
  // Records begin with branch and date, so one comparison with this prefix selects the day: branch
  // 0001 and 20261222 give 000120261222.
  const std::string prefix = config->branch_code + date;
  std::vector<std::vector<std::string>> rows;
  const int status =
      host::for_each_record(nullptr, host::ledger::kFile, 0, [&](std::span<const char> record) {
        const std::string_view all(record.data(), record.size());
        // Records of other branches or days are passed over without ending the walk.
        if (all.substr(0, prefix.size()) != prefix) return true;
        // The voucher key (branch, date, transaction, line) before the posting line.
        const std::size_t line_at = prefix.size() + 9;
        // After a 12-character prefix, the transaction is at 12 to 17 and the line number at 18 to
        // 20, so the posting line starts at 21. The field offsets used below count from there, not
        // from the start of the record.
        const std::string_view line = all.substr(line_at);
        const fields::ConstRecord p(line.data(), line.size());
        // The description loses its padding while still in the host's code page and is converted
        // afterwards. A side other than 1 is shown as credit.
        rows.push_back(
            {std::string(all.substr(prefix.size(), 6)),
             std::string(all.substr(prefix.size() + 6, 3)),
             trimmed(std::string(fields::read(p, pl::account))),
             std::string(line.substr(pl::currency_code.offset, 3)),
             line[pl::debit_credit.offset] == '1' ? "debit" : "credit",
             fields::read(p, pl::amount).to_string(),
             host::host_text_to_utf8(trimmed(std::string(fields::read(p, pl::description))))});
        return true;
      });
  // As with the balances, a ledger file not yet there gives an empty table rather than an error.
  if (status != RECMGR_STATUS_OK && status != RECMGR_STATUS_FILE_NOT_FOUND) {
    fmt::print(stderr, "cambio: the ledger cannot be read (record manager status {})\n", status);
    return 1;
  }
  print_rows({"transaction", "line", "account", "currency", "side", "amount", "description"}, rows,
             format);
  return 0;
}

}  // namespace cambio::app
