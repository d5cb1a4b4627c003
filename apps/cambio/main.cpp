// cambio: the command-line host that runs the foreign-currency module.
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/cambio/backup/backup_command.hpp"
#include "apps/cambio/backup/restore_command.hpp"
#include "apps/cambio/backup/unfinished_restore.hpp"
#include "apps/cambio/command_line_help.hpp"
#include "apps/cambio/counter/branch_setup.hpp"
#include "apps/cambio/demo/demo_root.hpp"
#include "apps/cambio/demo/posting_demo.hpp"
#include "apps/cambio/fixed_clock_use.hpp"
#include "apps/cambio/installation.hpp"
#include "apps/cambio/locations_command.hpp"
#include "apps/cambio/printing/queue_command.hpp"
#include "apps/cambio/printing/queue_purge.hpp"
#include "apps/cambio/printing/reprint_command.hpp"
#include "apps/cambio/printing/spool_command.hpp"
#include "apps/cambio/teller/books_commands.hpp"
#include "apps/cambio/teller/command_input.hpp"
#include "apps/cambio/teller/day_state_commands.hpp"
#include "apps/cambio/teller/init_command.hpp"
#include "apps/cambio/teller/journal_command.hpp"
#include "apps/cambio/teller/merge_command.hpp"
#include "apps/cambio/teller/operations_command.hpp"
#include "apps/cambio/teller/teller_commands.hpp"
#include "apps/cambio/teller/till_command.hpp"
#include "cambio/runtime.h"
#include "runtime/terminal_text.hpp"

namespace {

// A mistaken command line: what is wrong in one line on stderr, and exit status 2.
constexpr int kUsageError = 2;

// Settings the command line may give; each falls back to its environment variable.
struct Settings {
  // Empty when --root is not given; the checks in main then go by data_root(), which falls back to
  // the environment and the default folder.
  std::string root;
  std::string module_path;
  // The text of --clock alone, already passed by check_clock. What the commands use is
  // fixed_clock, which main fills in after the parse.
  std::string clock;
  int counter = 0;  // --counter before the command: 0 when not given
  std::optional<cambio::app::GivenClock> fixed_clock;  // --clock, else CAMBIO_CLOCK
};

// Hands the settings to the run-time, which must have them before a command opens a file or loads
// a library. For the modules the order is --module-path, then CAMBIO_MODULE_PATH, then the folder
// beside the program. Without --root nothing is set here and the run-time keeps its own choice.
void apply(const Settings& settings) {
  if (!settings.root.empty()) rt_set_root(settings.root.c_str());
  if (!settings.module_path.empty()) {
    rt_set_module_path(settings.module_path.c_str());
  } else if (std::getenv("CAMBIO_MODULE_PATH") == nullptr) {
    // Reached when the variable does not exist at all; one that is set but empty counts as given
    // and keeps this default out.
    const std::string beside = cambio::app::default_module_path();
    // The message does not end the run, since a command that loads no module can still do its
    // work.
    if (beside.empty()) {
      fmt::print(stderr,
                 "cambio: the folder of this program cannot be told (/proc/self/exe cannot be "
                 "read): no module library is looked for; name their folder with --module-path "
                 "or CAMBIO_MODULE_PATH\n");
    }
    rt_set_module_path(beside.c_str());
  }
  // CAMBIO_CLOCK too is fixed here, once it is checked against the root with --clock.
  if (settings.fixed_clock) rt_set_clock(settings.fixed_clock->value.c_str());
}

// Lists what the installation provides; nonzero when a library cannot be loaded at all.
int run_check() {
  // The result hangs on the libraries alone. A routine that is not found is listed and counted but
  // does not make the check fail, and a library that does not load does not keep the next one from
  // being looked at.
  bool all_loaded = true;
  for (const auto& library : cambio::app::check_installation()) {
    fmt::print(
        "{}: {}\n", library.file_name,
        library.loaded ? "loaded from " + cambio::rt::terminal_text(library.located) : "not found");
    all_loaded = all_loaded && library.loaded;
    int found = 0;
    for (const auto& routine : library.routines) {
      fmt::print("  {:<10} {}\n", routine.name, routine.found ? "found" : "not built yet");
      if (routine.found) ++found;
    }
    fmt::print("  {} of {} routines found\n", found, library.routines.size());
  }
  return all_loaded ? 0 : 1;
}

// Runs the check, the branch's set-up and the postings one after the other, and goes on after a
// failure so that the operator sees how far each part came; one failure is enough for exit code 1.
// The root must have been prepared before, which the demo command does.
int run_demo() {
  fmt::print("cambio: foreign-currency module on its own platform\n\n");
  int status = run_check();
  fmt::print("\n");
  cambio::app::Session session;
  if (cambio::app::set_up_branch(session) != 0) status = 1;
  if (cambio::app::run_posting_demo(session) != 0) status = 1;
  fmt::print(
      "\nReprint a voucher with `cambio reprint BRANCH DATE TRANSACTION`, list the printed\n"
      "documents with `cambio spool`, the print jobs with `cambio queue`, and merge a transfer\n"
      "file with `cambio merge HOST-PATH`.\n");
  return status;
}

// A fixed clock of 16 digits, YYYYMMDDHHMMSScc, that names a real moment.
std::string check_clock(const std::string& text) {
  // As a CLI11 validator this answers an empty string to accept and a message to refuse. The
  // digits are tested first, so that the std::stoi calls below cannot throw.
  if (text.size() != 16 || text.find_first_not_of("0123456789") != std::string::npos) {
    return "the clock is 16 digits, YYYYMMDDHHMMSScc, such as 2026122210300000";
  }
  // 2026122210300000 splits into 20261222, 10, 30, 00 and the last two digits 00. Those two are
  // not tested, as 00 to 99 all fit. An hour of 24 or a second of 60 is refused.
  if (!cambio::app::is_date(text.substr(0, 8)) || std::stoi(text.substr(8, 2)) > 23 ||
      std::stoi(text.substr(10, 2)) > 59 || std::stoi(text.substr(12, 2)) > 59) {
    // Once the test above has failed, a good date means the time is at fault; otherwise the date's
    // own refusal tells more.
    return "the clock " + text + " names no moment: " +
           (cambio::app::is_date(text.substr(0, 8)) ? "the time is HHMMSScc"
                                                    : cambio::app::date_refusal(text.substr(0, 8)));
  }
  return {};
}

// Every option that takes a date reads it with one check, so each refuses a date alike.
const CLI::Validator& date_check() {
  // Built on the first call and kept for the run. date_refusal's answer is passed on as it is,
  // empty for a good date; YYYYMMDD is the type the help shows.
  static const CLI::Validator check(
      [](const std::string& text) { return cambio::app::date_refusal(text); }, "YYYYMMDD");
  return check;
}

CLI::Option* add_date_option(CLI::App* command, const std::string& name, std::string& date,
                             const std::string& description) {
  // CLI11 keeps a reference to the date and writes it during the parse, so the string must outlive
  // the function that adds the option. The option is returned so that a caller can make it
  // required or exclude others.
  return command->add_option(name, date, description)->check(date_check());
}

// A counter of the branch, 1 to 9.
const CLI::Validator& counter_check() {
  static const CLI::Validator check(
      [](const std::string& text) -> std::string {
        // The text is judged, not its number, so 01 and 10 are refused as well as 0. Because 0 can
        // never be given, a counter of 0 is free to mean that none was named.
        if (text.size() == 1 && text[0] >= '1' && text[0] <= '9') return {};
        return "'" + text + "' is no counter: a counter is 1 to 9, such as --counter 2";
      },
      "N");
  return check;
}

// The listings' --teller.
constexpr const char* kTellerHelp =
    "one teller: the counter's number, the user code or the name, such as --teller 2";

// A subcommand and what it runs once the command line is read. A command that reads a root
// refuses a folder that is none, instead of making files there.
struct Command {
  // Owned by the CLI::App, so it is valid as long as main's app is.
  CLI::App* command;
  // Called once at most, after main's checks; what it returns is the exit code of the program.
  std::function<int()> run;
  // Makes main ask check_cambio_root before the run. It stays false for a command that may start
  // where no root exists yet, such as init, demo or restore.
  bool reads_root = false;
  // Set only for a command that has a --counter option of its own, because main looks that option
  // up by name.
  bool takes_counter = false;  // --counter may be given before the command too
};

// How a list is printed: --json or --csv, else a table.
struct Listing {
  bool json = false;
  bool csv = false;
  // To be asked after the parse, when the flags are filled in. add_listing_flags keeps both from
  // being given, so the order of the tests decides nothing there.
  cambio::app::ListFormat format() const {
    return json  ? cambio::app::ListFormat::json
           : csv ? cambio::app::ListFormat::csv
                 : cambio::app::ListFormat::text;
  }
};

// The flags are bound to the listing by reference, so the callers keep it in a shared_ptr that
// their command's function holds too.
void add_listing_flags(CLI::App* command, Listing& listing) {
  auto* json = command->add_flag("--json", listing.json, "print a JSON array");
  auto* csv = command->add_flag("--csv", listing.csv, "print comma-separated values");
  json->excludes(csv);
}

// The branch's own commands: made from its configuration, then a teller's day at a counter.
void add_branch_commands(CLI::App& app, std::vector<Command>& commands, const Settings& settings) {
  struct Init {
    std::string root, config;
    bool for_demo_and_tests = false;
  };
  // The options write into this object during the parse, long after this function has returned.
  // The shared_ptr captured by the command's function keeps it alive until then; a plain local
  // would be gone. The other commands here hold their requests in the same way.
  auto init = std::make_shared<Init>();
  auto* init_command =
      app.add_subcommand("init", "make a branch's data root from its configuration file");
  init_command->add_option("ROOT", init->root, "the new data root (an empty folder)")->required();
  init_command->add_option("--config", init->config, "the branch's configuration (TOML)")
      ->required();
  init_command->add_flag("--for-demo-and-tests", init->for_demo_and_tests,
                         "a root for demonstration and tests only, which takes a fixed clock "
                         "(--clock, CAMBIO_CLOCK); a branch's own root never does");
  // The settings are captured by reference because fixed_clock is filled in after the parse; a
  // copy taken here would have no clock. main's settings outlive the commands.
  commands.push_back({init_command, [init, &settings] {
                        return cambio::app::run_init(init->root, init->config,
                                                     init->for_demo_and_tests,
                                                     settings.fixed_clock);
                      }});

  auto* config = app.add_subcommand("config", "the branch's configuration");
  // The group does nothing by itself and has no entry in the list of commands. Exactly one
  // subcommand is required, so a bare `cambio config` ends as a usage error.
  config->require_subcommand(1, 1);
  auto* config_show = config->add_subcommand("show", "print the configuration the root holds");
  commands.push_back({config_show, cambio::app::run_config_show, true});

  auto* rates = app.add_subcommand("rates", "the day's buying and selling rates");
  rates->require_subcommand(1, 1);
  auto rate = std::make_shared<cambio::app::RateRequest>();
  auto* rates_set = rates->add_subcommand("set", "set a currency's rates of the day");
  rates_set->add_option("CURRENCY", rate->currency, "the currency, such as USD or 840")->required();
  rates_set->add_option("--buy", rate->buy, "the rate the branch buys at, such as --buy 3.7410")
      ->required();
  rates_set->add_option("--sell", rate->sell, "the rate the branch sells at, such as --sell 3.7560")
      ->required();
  rates_set->add_option("--accounting", rate->accounting,
                        "the accounting rate (GLIRA16) too, such as --accounting 3.700000");
  add_date_option(rates_set, "--date", rate->date, "the day, such as 20261222 (default: today)");
  // The capture copies the pointer, not the request, so the function sees the values the parse
  // wrote.
  commands.push_back({rates_set, [rate] { return cambio::app::run_rates_set(*rate); }, true});
  auto rates_date = std::make_shared<std::string>();
  auto rates_listing = std::make_shared<Listing>();
  auto* rates_show = rates->add_subcommand("show", "print the day's rates");
  add_date_option(rates_show, "--date", *rates_date, "the day, such as 20261222 (default: today)");
  add_listing_flags(rates_show, *rates_listing);
  commands.push_back({rates_show,
                      [rates_date, rates_listing] {
                        return cambio::app::run_rates_show(*rates_date, rates_listing->format());
                      },
                      true});

  // The two commands differ in their name, their help and the sale flag, so one loop makes both.
  // Each turn has a request of its own, and sale is set here because no option sets it.
  for (const bool sale : {false, true}) {
    auto request = std::make_shared<cambio::app::ExchangeRequest>();
    request->sale = sale;
    auto* exchange = app.add_subcommand(
        sale ? "sell" : "buy",
        sale ? "sell foreign currency to a customer (ZUVOR03) and print the voucher"
             : "buy foreign currency from a customer (ZUVOR02) and print the voucher");
    exchange->add_option("--currency", request->currency, "the currency, such as --currency USD")
        ->required();
    exchange
        ->add_option("--amount", request->amount, "the foreign amount, such as --amount 1000.50")
        ->required();
    exchange->add_option("--rate", request->rate,
                         "the rate, such as --rate 3.7560 (default: the day's rate)");
    exchange
        ->add_option("--customer", request->customer,
                     "the customer's name, such as --customer \"ANA PEREZ\"")
        ->required();
    exchange
        ->add_option("--document-type", request->document_type,
                     "the document's type, such as --document-type DNI (CE, PA...)")
        ->required();
    exchange
        ->add_option("--document", request->document,
                     "the document's number, such as --document 12345678")
        ->required();
    exchange->add_option("--counter", request->counter, "the counter, 1 to 9 (default: the first)")
        ->check(counter_check());
    exchange->add_flag("--day-end", request->day_end,
                       "post it as part of the automatic day-end close: accounting lines only");
    commands.push_back({exchange,
                        [request, &settings] {
                          // The counter after the command comes first, then the one before it:
                          // `cambio --counter 2 buy` posts at 2. When both are missing it stays 0
                          // and run_exchange is left to choose. Two different numbers never reach
                          // this point, since main refuses them.
                          if (request->counter == 0) request->counter = settings.counter;
                          return cambio::app::run_exchange(*request);
                        },
                        true, true});
  }

  // Only the transaction number is required; the date, branch and counter may be left out, and the
  // help names what stands in for each.
  auto reversal = std::make_shared<cambio::app::ReversalRequest>();
  auto* reverse = app.add_subcommand("reverse", "reverse an operation in force");
  reverse
      ->add_option("--transaction", reversal->transaction,
                   "its transaction number, such as --transaction 100001")
      ->required();
  add_date_option(reverse, "--date", reversal->date,
                  "the operation's date, such as 20261222 (default: today)");
  reverse->add_option("--branch", reversal->branch,
                      "the operation's branch, such as 0001 (default: the root's)");
  reverse->add_option("--counter", reversal->counter, "the counter, 1 to 9 (default: the first)")
      ->check(counter_check());
  commands.push_back({reverse,
                      [reversal, &settings] {
                        // The same fallback as for buy and sell.
                        if (reversal->counter == 0) reversal->counter = settings.counter;
                        return cambio::app::run_reverse(*reversal);
                      },
                      true, true});

  auto query = std::make_shared<cambio::app::OperationsQuery>();
  auto operations_listing = std::make_shared<Listing>();
  auto* operations = app.add_subcommand(
      "operations", "list the operations and their reversals as a teller reads them");
  auto* one_day = add_date_option(operations, "--date", query->date, "one day, such as 20261222");
  auto* from = add_date_option(operations, "--from", query->from, "from a day, such as 20261201");
  auto* to = add_date_option(operations, "--to", query->to, "up to a day, such as 20261231");
  // excludes() returns the option it is called on, so both exclusions belong to --date. --from and
  // --to do not exclude each other and may be given together or alone.
  one_day->excludes(from)->excludes(to);
  operations->add_option("--currency", query->currency, "one currency, such as USD or 840");
  operations->add_option("--transaction", query->transaction,
                         "one transaction number, such as --transaction 100001");
  operations->add_option("--customer", query->customer,
                         "customers whose name holds the text, such as --customer PEREZ");
  operations->add_option("--document", query->document,
                         "one customer's document number, such as --document 4711000001");
  operations->add_option("--teller", query->teller, kTellerHelp);
  add_listing_flags(operations, *operations_listing);
  commands.push_back({operations,
                      [query, operations_listing] {
                        // The format is copied here and not when the command is added, because the
                        // flags have no values before the parse.
                        query->format = operations_listing->format();
                        return cambio::app::run_operations(*query);
                      },
                      true});

  auto till_query = std::make_shared<cambio::app::TillQuery>();
  auto till_listing = std::make_shared<Listing>();
  auto* till = app.add_subcommand(
      "till", "each teller's cash per currency on a day (float, received, paid, net) and totals");
  till->add_option("--teller", till_query->teller, kTellerHelp);
  add_date_option(till, "--date", till_query->date, "the day, such as 20261222 (default: today)");
  add_listing_flags(till, *till_listing);
  commands.push_back({till,
                      [till_query, till_listing] {
                        // Taken over after the parse, as for the operations.
                        till_query->format = till_listing->format();
                        return cambio::app::run_till(*till_query);
                      },
                      true});
}

// What a branch reads back: the position report, the cash balances, the ledger.
void add_books_commands(CLI::App& app, std::vector<Command>& commands) {
  // One request serves the report: the options fill it during the parse and run_position_report
  // gets it whole.
  auto request = std::make_shared<cambio::app::ReportRequest>();
  auto* report = app.add_subcommand("report", "the module's reports, run on demand");
  report->require_subcommand(1, 1);
  auto* position = report->add_subcommand(
      "position", "the exchange-position report (ZUVOT02A) of a period, shown or as a PDF");
  position->add_option("--branch", request->branch, "the branch (default: the root's)");
  add_date_option(position, "--from", request->from, "the first day, such as 20261201")->required();
  add_date_option(position, "--to", request->to, "the last day, such as 20261231")->required();
  auto* pdf = position->add_option("--pdf", request->pdf, "write the print job to this PDF file");
  auto* text = position->add_flag("--text", request->text, "show the print job as text (default)");
  // Text is the default, so --text merely says so, and giving it with --pdf is refused as a
  // contradiction.
  pdf->excludes(text);
  position->add_flag("--internal", request->internal, "the branch's internal operations too");
  position->add_flag("--no-period-totals", request->no_period_totals,
                     "no totals of the whole period at the end of each group");
  commands.push_back(
      {position, [request] { return cambio::app::run_position_report(*request); }, true});

  // close and reopen share this date. The group takes exactly one subcommand, so only the one that
  // was asked for can have filled it.
  auto day_date = std::make_shared<std::string>();
  auto* day = app.add_subcommand("day", "the branch's day");
  day->require_subcommand(1, 1);
  auto* close = day->add_subcommand(
      "close", "end the day: its position report as HOST/REPORTS/POSITION-YYYYMMDD.PDF");
  add_date_option(close, "--date", *day_date, "the day, such as 20261222 (default: today)");
  commands.push_back({close, [day_date] { return cambio::app::run_day_close(*day_date); }, true});
  auto* reopen = day->add_subcommand(
      "reopen", "open a closed day again, so that it takes postings (logged in HOST/DAYS.LOG)");
  add_date_option(reopen, "--date", *day_date, "the day, such as 20261222 (default: today)");
  commands.push_back({reopen, [day_date] { return cambio::app::run_day_reopen(*day_date); }, true});

  // Balances take no date: the listing's format is the one thing the command passes on.
  auto balances_listing = std::make_shared<Listing>();
  auto* balances = app.add_subcommand("balances", "the tellers' cash balances by currency");
  add_listing_flags(balances, *balances_listing);
  commands.push_back(
      {balances,
       [balances_listing] { return cambio::app::run_balances(balances_listing->format()); }, true});

  // The date and the transaction do not exclude each other; both reach run_journal in one query.
  auto journal_query = std::make_shared<cambio::app::JournalQuery>();
  auto journal_listing = std::make_shared<Listing>();
  auto* journal = app.add_subcommand(
      "journal", "the posting journal in words: every record a posting wrote, entry by entry");
  add_date_option(journal, "--date", journal_query->date,
                  "the day the entries were written, such as 20261222 (default: today)");
  journal->add_option("--transaction", journal_query->transaction,
                      "the entries of one transaction number, such as --transaction 100001");
  add_listing_flags(journal, *journal_listing);
  commands.push_back({journal,
                      [journal_query, journal_listing] {
                        journal_query->format = journal_listing->format();
                        return cambio::app::run_journal(*journal_query);
                      },
                      true});

  auto ledger_date = std::make_shared<std::string>();
  auto ledger_listing = std::make_shared<Listing>();
  auto* ledger = app.add_subcommand("ledger", "the day's ledger lines, voucher by voucher");
  add_date_option(ledger, "--date", *ledger_date, "the day, such as 20261222 (default: today)");
  add_listing_flags(ledger, *ledger_listing);
  commands.push_back({ledger,
                      [ledger_date, ledger_listing] {
                        return cambio::app::run_ledger(*ledger_date, ledger_listing->format());
                      },
                      true});
}

// cambio backup DIR and cambio restore DIR (docs/backup.md).
void add_backup_commands(CLI::App& app, std::vector<Command>& commands) {
  // Shared by backup and restore, of which one run can have only one. dir is the folder written to
  // for the first and read from for the second; quiet belongs to backup and force to restore.
  struct Backup {
    std::string dir;
    bool quiet = false;
    bool force = false;
  };
  auto backup = std::make_shared<Backup>();
  auto* backup_command = app.add_subcommand(
      "backup", "copy every file of the data root, checked, into a new folder, while it is used");
  backup_command
      ->add_option("DIR", backup->dir, "the backup folder: new or empty, outside the root")
      ->required();
  backup_command->add_flag("--quiet", backup->quiet, "no line on stderr before each record file");
  // The flag is turned round: without --quiet the second argument is true.
  commands.push_back({backup_command,
                      [backup] { return cambio::app::run_backup(backup->dir, !backup->quiet); },
                      true});
  auto* restore_command = app.add_subcommand(
      "restore", "put a backup back into an empty data root, checked before and after");
  restore_command->add_option("DIR", backup->dir, "the backup folder")->required();
  restore_command->add_flag("--force", backup->force,
                            "clear a root that holds data first (its recmgr.toml is kept)");
  // reads_root stays false because a restore goes into an empty root, which check_cambio_root
  // would refuse.
  commands.push_back(
      {restore_command, [backup] { return cambio::app::run_restore(backup->dir, backup->force); }});
}

// The subcommands, those inside another before it, so the first one parsed is the one asked for.
std::vector<Command> add_commands(CLI::App& app, const Settings& settings) {
  // The order of this list matters. CLI11 marks a group as parsed along with the subcommand inside
  // it, so `cambio queue show 5` marks both queue show and queue, and main runs the first marked
  // entry it meets. With the group in front, the command would list the queue and never show the
  // job.
  std::vector<Command> commands;
  auto* check = app.add_subcommand("check", "load the module and the host and list their routines");
  auto help_words = std::make_shared<std::vector<std::string>>();
  auto* help = app.add_subcommand("help", "show the help of cambio or of a command");
  help->add_option("COMMAND", *help_words, "the command, such as buy or rates set");
  // The function keeps a reference to the app, because the help is made from the commands
  // registered in it by the time it runs, including those added further down.
  commands.push_back({help, [&app, help_words] {
                        std::string problem;
                        const CLI::App* named =
                            cambio::app::command_named(app, *help_words, &problem);
                        if (named == nullptr) {
                          fmt::print(stderr, "cambio: {}\n", cambio::rt::terminal_text(problem));
                          return kUsageError;
                        }
                        fmt::print("{}", cambio::app::help_text(*named));
                        return 0;
                      }});
  auto* demo = app.add_subcommand("demo", "run the demonstration in an empty data root");
  auto fresh = std::make_shared<bool>(false);
  demo->add_flag("--fresh", *fresh, "clear the root of an earlier demonstration first");

  auto* locations =
      app.add_subcommand("locations", "list the file-location table HOST\\FILELOC.DAT");
  // None or one: with no subcommand the group has a meaning of its own, the listing, and so an
  // entry in the list.
  locations->require_subcommand(0, 1);
  auto* load = locations->add_subcommand(
      "load", "build the file-location table again from HOST\\FILELOC.CFG");
  // Unlike the listing it does not ask for an existing root: load_locations can start from a
  // missing configuration, for which the default one is written.
  commands.push_back({load, cambio::app::load_locations});
  commands.push_back({locations, cambio::app::list_locations, true});

  auto* spool = app.add_subcommand("spool", "list the printed documents in HOST\\SPOOL\\");
  spool->require_subcommand(0, 1);
  auto spool_file = std::make_shared<std::string>();
  auto* show = spool->add_subcommand("show", "print one spool file in UTF-8");
  show->add_option("FILE", *spool_file, "the spool file's name")->required();
  commands.push_back({show, [spool_file] { return cambio::app::show_spool(*spool_file); }, true});
  // Comes after spool show, which would otherwise be hidden by its group.
  commands.push_back({spool, cambio::app::list_spool, true});

  auto* queue = app.add_subcommand("queue", "list the jobs of the print queue");
  queue->require_subcommand(0, 1);
  struct Job {
    std::string number;
    // The mode used when --mode is not given; the check below lets through nothing but 1 and 2.
    std::string mode = "1";
  };
  auto job = std::make_shared<Job>();
  auto* queue_show = queue->add_subcommand("show", "print one job of the queue as text in UTF-8");
  auto* queue_pdf = queue->add_subcommand("pdf", "write one job of the queue as a PDF to stdout");
  // Both subcommands write into the same job. That is sound because the queue takes one subcommand
  // at most, so their options never meet in a run.
  for (CLI::App* one_job : {queue_show, queue_pdf}) {
    one_job->add_option("JOB", job->number, "the job number")->required();
    one_job->add_option("--mode", job->mode, "the job's run mode, 1 or 2 (default 1)")
        ->check(CLI::IsMember({"1", "2"}));
  }
  commands.push_back(
      {queue_show, [job] { return cambio::app::show_queue_job(job->number, job->mode); }, true});
  commands.push_back(
      {queue_pdf, [job] { return cambio::app::write_queue_pdf(job->number, job->mode); }, true});
  // The date is required and has no default, since it decides which jobs leave the queue.
  auto purge_before = std::make_shared<std::string>();
  auto* queue_purge = queue->add_subcommand(
      "purge", "take the report jobs made before a day out of the queue, each whole or not at all");
  add_date_option(queue_purge, "--before", *purge_before,
                  "the first day whose jobs are kept, such as 20261201")
      ->required();
  commands.push_back(
      {queue_purge, [purge_before] { return cambio::app::purge_queue(*purge_before); }, true});
  // The last of the queue's four entries, for the reason given at the start of this function.
  commands.push_back({queue, cambio::app::list_queue, true});

  struct Voucher {
    std::string branch, date, transaction;
    bool narrow = false;
  };
  // The branch and the transaction are passed on as they were typed; only the date is checked
  // during the parse.
  auto voucher = std::make_shared<Voucher>();
  auto* reprint = app.add_subcommand(
      "reprint", "print a voucher again from the print journal, as a new spool file");
  reprint->add_option("BRANCH", voucher->branch, "the branch, such as 0001 (or 1)")->required();
  reprint->add_option("DATE", voucher->date, "the business date, such as 20261222")
      ->required()
      ->check(date_check());
  reprint->add_option("TRANSACTION", voucher->transaction, "the transaction, such as 100001")
      ->required();
  reprint->add_flag("--narrow", voucher->narrow, "the narrow voucher instead of the wide one");
  commands.push_back({reprint,
                      [voucher] {
                        return cambio::app::reprint(voucher->branch, voucher->date,
                                                    voucher->transaction, voucher->narrow);
                      },
                      true});

  auto transfer_file = std::make_shared<std::string>();
  auto* merge = app.add_subcommand(
      "merge", "merge a transfer file into the operations file (ZUVOR11), all or nothing");
  merge->add_option("TRANSFER-FILE", *transfer_file, "host path of the transfer file")->required();
  commands.push_back(
      {merge, [transfer_file] { return cambio::app::merge_transfer_file(*transfer_file); }});

  // Only the branch's commands need the settings, for the counter given before the command and for
  // init's fixed clock.
  add_branch_commands(app, commands, settings);
  add_books_commands(app, commands);
  add_backup_commands(app, commands);

  // It needs no root, so it can tell about an installation before any branch has been made.
  commands.push_back({check, run_check});
  commands.push_back({demo, [fresh, &settings] {
                        // Worked out when the command runs, because --root has no value yet when
                        // the command is added.
                        const std::string root = cambio::app::data_root(settings.root);
                        // The clock is judged before the root is prepared, so that a refused clock
                        // leaves an earlier demonstration uncleared.
                        if (const int refused =
                                cambio::app::admit_clock_for_demo(settings.fixed_clock, root);
                            refused != 0) {
                          return refused;
                        }
                        std::string refused = cambio::app::prepare_demo_root(root, *fresh);
                        if (refused.empty()) {
                          // The clock's line has to wait until the root is prepared: written
                          // earlier, it would be cleared by --fresh, or would make an empty root
                          // count as one that holds data.
                          refused = cambio::app::log_clock_use(settings.fixed_clock, root);
                        }
                        if (!refused.empty()) {
                          fmt::print(stderr, "cambio: {}\n", cambio::rt::terminal_text(refused));
                          return 1;
                        }
                        return run_demo();
                      }});
  return commands;
}

}  // namespace

// Registers the commands, parses the line, gives the settings to the run-time and runs the one
// command asked for. Before the run the checks go from the clock to an unfinished restore, then
// the counter, then the root itself, and the first that fails ends the program. A usage error
// answers 2; otherwise the exit code comes from the failed check or from the command.
int main(int argc, char** argv) {
  CLI::App app{"cambio: runs the foreign-currency module trevandolimaxeur-01"};
  app.name("cambio");
  // The parser accepts a line without a command, so that main can answer it below with the full
  // help.
  app.require_subcommand(0, 1);
  // The two literals are joined by the compiler, so CAMBIO_VERSION must be defined as a string
  // literal.
  app.set_version_flag("--version", "cambio " CAMBIO_VERSION);
  // Declared before the commands, whose functions keep references to it, and so destroyed after
  // them.
  Settings settings;
  app.add_option("--root", settings.root, "data root (default: CAMBIO_ROOT, else ./cambio-data)");
  app.add_option("--module-path", settings.module_path,
                 "folders of module libraries, ':'-separated (default: CAMBIO_MODULE_PATH)");
  // The check covers this option alone; the environment's value is tested later, by given_clock.
  app.add_option("--clock", settings.clock,
                 "fixed clock YYYYMMDDHHMMSScc, in a root for demonstration and tests only "
                 "(default: CAMBIO_CLOCK)")
      ->check(CLI::Validator(check_clock, "YYYYMMDDHHMMSScc"));
  app.add_option("--counter", settings.counter,
                 "the counter buy, sell and reverse post at, 1 to 9 (after the command too)")
      ->check(counter_check());
  // Must come before the parse, which knows only the subcommands registered by then.
  const std::vector<Command> commands = add_commands(app, settings);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    // Help and version arrive as exceptions derived from ParseError, so they are caught before it;
    // behind it they would be reported as usage errors. exit() prints the text and gives the code
    // for success.
    return app.exit(help);
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version);
  } catch (const CLI::ParseError& error) {
    fmt::print(stderr, "cambio: {}\n",
               cambio::rt::terminal_text(cambio::app::usage_problem(app, error)));
    return kUsageError;
  }
  if (app.get_subcommands().empty()) {
    // A bare `cambio` runs nothing: it says what it can do.
    fmt::print("{}", app.help());
    return kUsageError;
  }

  // Only now is settings.clock filled in. apply() and the commands' functions read the result, so
  // it is settled before both.
  settings.fixed_clock = cambio::app::given_clock(settings.clock);
  // This only hands the values over; whether the command may run with them is decided in the loop
  // below.
  apply(settings);
  for (const Command& command : commands) {
    // Skips to the first command that was parsed. The loop never goes on past it: each path below
    // returns.
    if (!command.command->parsed()) continue;
    // A fixed clock only in a root for demonstration and tests, before anything is read there.
    if (const int refused =
            cambio::app::admit_clock(settings.fixed_clock, cambio::app::data_root(settings.root),
                                     cambio::app::command_path(*command.command));
        refused != 0) {
      return refused;
    }
    // A root a restore left incomplete is used by nothing but a restore (init makes its own).
    if (const std::string name = command.command->get_name(); name != "restore" && name != "init") {
      const std::string refused =
          cambio::app::refuse_unfinished_restore(cambio::app::data_root(settings.root));
      if (!refused.empty()) {
        fmt::print(stderr, "cambio: {}\n", cambio::rt::terminal_text(refused));
        return 1;
      }
    }
    // Not 0 means that --counter stood before the command; it is refused where it would have no
    // effect, not silently dropped.
    if (settings.counter != 0) {
      // get_option throws for a name the command does not have, so takes_counter is asked first.
      const CLI::Option* own =
          command.takes_counter ? command.command->get_option("--counter") : nullptr;
      if (own == nullptr) {
        fmt::print(stderr, "cambio: --counter goes with buy, sell and reverse, not `{}`\n",
                   cambio::app::command_path(*command.command));
        return kUsageError;
      }
      // The same number twice is accepted: `cambio --counter 2 buy --counter 2` runs, while 2 and
      // 3 are refused. count() tells a counter that was given from the untouched default.
      if (own->count() > 0 && own->as<int>() != settings.counter) {
        fmt::print(
            stderr,
            "cambio: --counter {} before the command and --counter {} after it: name one counter\n",
            settings.counter, own->as<int>());
        return kUsageError;
      }
    }
    // The last check, made just before the run, so a folder that is no root is refused before the
    // command can make files there.
    if (command.reads_root) {
      const std::string refused =
          cambio::app::check_cambio_root(cambio::app::data_root(settings.root));
      if (!refused.empty()) {
        fmt::print(stderr, "cambio: {}\n", cambio::rt::terminal_text(refused));
        return 1;
      }
    }
    return command.run();
  }
  // Reached when a subcommand was parsed that has no entry in the list. The groups without one
  // require a subcommand, so a new command must be added to the list to be run.
  return kUsageError;
}
