/*
 * Lists one day's posting journal as a table, turning each raw record into a sentence. run_journal
 * walks the entries, matches the routine each was written through against kRecordKinds, and lets
 * the matching kind's functions pull the transaction and the summary out of the entry's data. An
 * entry that matches no kind is still listed, with the start of its data as it stands. Rows are
 * gathered first, then sorted and handed to print_rows, so nothing is printed when the journal
 * cannot be read.
 */
#include "apps/cambio/teller/journal_command.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "apps/cambio/teller/command_input.hpp"
#include "apps/cambio/teller/operation_type_name.hpp"
#include "apps/cambio/teller/teller.hpp"
#include "apps/cambio/teller/time_text.hpp"
#include "cambio/recmgr.h"
#include "host/cash/movement_files.hpp"
#include "host/journal/journal_reader.hpp"
#include "host/printing/code_page.hpp"
#include "records/cash_balance.hpp"
#include "records/exchange_amounts.hpp"
#include "records/movement.hpp"
#include "runtime/fields/fields.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::app {
namespace {

namespace cb = records::cash_balance;
namespace ea = records::exchange_amounts;
namespace mr = records::movement;

// A field's characters as the terminal can show them, whatever bytes a damaged record holds.
std::string text_of(fields::ConstRecord record, const auto& field) {
  return host::host_text_to_utf8(fields::read(record, fields::as_text(field)));
}

// The operations record (ZUVOA02): "purchase 100001 of 100.00 USD at 3.74100 = 374.10 SOLES,
// in force".
std::string operation_summary(fields::ConstRecord r, const BranchConfig& config) {
  // Only state "2" reads as reversed; any other content of the field, a damaged one included, is
  // shown as in force.
  return fmt::format(
      "{} {} of {} {} at {} = {} {}, {}", operation_type_name(text_of(r, ea::operation_type)),
      text_of(r, ea::transaction_number), fields::read(r, ea::foreign_amount).to_string(),
      config.currency_shown(text_of(r, ea::currency_code)),
      fields::read(r, ea::exchange_rate).to_string(), fields::read(r, ea::local_amount).to_string(),
      host::host_text_to_utf8(config.local_name),
      text_of(r, ea::operation_state) == "2" ? "reversed" : "in force");
}

// A movement leg: "purchase 100001: the teller receives 100.00 USD".
std::string movement_summary(fields::ConstRecord r, const BranchConfig& config) {
  // A side that is neither "1" nor "2" gets the neutral "moves", so a damaged leg is listed
  // without claiming a direction.
  const std::string side = text_of(r, mr::movement_side);
  return fmt::format("{} {}: the teller {} {} {}",
                     operation_type_name(text_of(r, mr::operation_type)),
                     text_of(r, mr::transaction_number),
                     side == "1"   ? "receives"
                     : side == "2" ? "pays"
                                   : "moves",
                     fields::read(r, mr::leg_amount_value).to_string(),
                     config.currency_shown(text_of(r, mr::movement_currency)));
}

// A teller's cash balance: "USD at box 001 on 20261222: received 100.00, paid 0.00".
std::string balance_summary(fields::ConstRecord r, const BranchConfig& config) {
  return fmt::format("{} at box {} on {}: received {}, paid {}",
                     config.currency_shown(text_of(r, cb::currency)), text_of(r, cb::box_number),
                     text_of(r, cb::operation_date), fields::read(r, cb::side_1_total).to_string(),
                     fields::read(r, cb::side_2_total).to_string());
}

std::string operation_transaction(fields::ConstRecord r) {
  return text_of(r, ea::transaction_number);
}
std::string movement_transaction(fields::ConstRecord r) {
  return text_of(r, mr::transaction_number);
}
// A balance is kept by currency, box and date, so it gives an empty transaction and drops out of a
// listing asked for one transaction.
std::string no_transaction(fields::ConstRecord) { return {}; }

// Goes by the host's own table of movement files, so a file added there is recognised here without
// a change.
bool is_movement_routine(std::string_view routine) {
  return std::any_of(std::begin(host::movement::kMovementFiles),
                     std::end(host::movement::kMovementFiles),
                     [&](const host::HostFileLayout& file) { return file.routine == routine; });
}

// What the posting routines write, by the routine a record is written through: the record in
// words, its length at the start of the entry's data, the transaction it holds and what it
// says. order ranks the records of one posting as they are written.
struct RecordKind {
  bool (*written_through)(std::string_view routine);
  const char* record;
  // Upper bound on the bytes decoded: run_journal cuts the entry's data to this, or to what the
  // entry holds if that is shorter.
  std::size_t length;
  std::string (*transaction)(fields::ConstRecord record);
  std::string (*summary)(fields::ConstRecord record, const BranchConfig& config);
  int order;
};

// The first kind whose test accepts the routine is taken, so the tests should not overlap. The
// lambdas capture nothing, which lets them convert to the plain function pointers of RecordKind.
const RecordKind kRecordKinds[] = {
    {[](std::string_view r) { return r == "ZUVOA02"; }, "operation", ea::kLength,
     operation_transaction, operation_summary, 0},
    {is_movement_routine, "movement leg", mr::kLength, movement_transaction, movement_summary, 1},
    {[](std::string_view r) { return r == "VANTA02" || r == "VANTA91"; }, "cash balance",
     cb::kLength, no_transaction, balance_summary, 2},
};

// A record written through a routine of no kind above: its first characters.
constexpr std::size_t kShownData = 60;
// Must stay above every order in kRecordKinds, so that unknown records sort after the known ones
// of the same posting.
constexpr int kOtherOrder = 3;

// The sort keys keep the entry's own characters, apart from cells, which hold the text made for
// display; the order thus never depends on how a value is shown.
struct Row {
  std::string date, time, audit_id;
  int order;
  std::string sequence;
  std::vector<std::string> cells;
};

}  // namespace

int run_journal(const JournalQuery& query) {
  // Checked before the branch is opened, so a malformed number gives 2 whatever the state of the
  // root. An empty transaction means no filter and skips the check.
  if (const std::string refused =
          query.transaction.empty() ? std::string() : transaction_refusal(query.transaction);
      !refused.empty()) {
    fmt::print(stderr, "cambio: {}\n", refused);
    return 2;
  }
  std::optional<Teller> teller = open_teller(0, TellerUse::kReading);
  if (!teller) return 1;
  const BranchConfig& config = teller->config;
  const std::vector<std::string> columns = {"date",        "time", "what",   "record",
                                            "transaction", "user", "summary"};
  if (!config.journal) {
    fmt::print(stderr,
               "cambio: the branch keeps no posting journal (journal = false in its "
               "configuration): there is nothing to list\n");
    // The column heads are still printed, so a reader of the csv output gets its header line and
    // one of the json output an empty array.
    print_rows(columns, {}, query.format);
    return 0;
  }
  const std::string date = query.date.empty() ? today() : query.date;
  std::vector<Row> rows;
  const int status =
      host::for_each_journal_entry(teller->session.common(), [&](const host::journal::Entry& e) {
        // Dates are compared as text, so query.date must be written as the journal writes it.
        // Returning true passes over the entry and lets the walk go on.
        if (e.date != date) return true;
        const auto kind =
            std::find_if(std::begin(kRecordKinds), std::end(kRecordKinds),
                         [&](const RecordKind& k) { return k.written_through(e.target); });
        std::string record, transaction, summary;
        int order = kOtherOrder;
        if (kind != std::end(kRecordKinds)) {
          const fields::ConstRecord data(e.data.data(), std::min(kind->length, e.data.size()));
          record = fmt::format("{} ({})", kind->record, e.target);
          transaction = kind->transaction(data);
          summary = kind->summary(data, config);
          order = kind->order;
        } else {
          // Cut first, then trimmed: 60 characters of which the last 20 are blanks leave 40.
          std::string start = e.data.substr(0, kShownData);
          while (!start.empty() && start.back() == ' ') start.pop_back();
          // A routine of no kind above, from a writer of another host perhaps: its name and data
          // as the terminal can show them, whatever bytes they hold.
          record = fmt::format("record ({})", host::host_text_to_utf8(e.target));
          summary = host::host_text_to_utf8(start);
        }
        // The filter has to wait until the record is decoded, as the transaction is known only
        // from its data. Entries with an empty transaction, balances and unknown records, never
        // match one.
        if (!query.transaction.empty() && transaction != query.transaction) return true;
        const std::string what = e.kind == host::journal::kInserted ? "inserted"
                                 : e.kind == host::journal::kUpdated
                                     ? "updated"
                                     : host::host_text_to_utf8(e.kind);
        // The user code is padded with zeros to eight digits: 42 is shown as 00000042.
        rows.push_back(
            {e.date,
             e.time,
             e.audit_id,
             order,
             e.sequence,
             {host::host_text_to_utf8(e.date), time_text(host::host_text_to_utf8(e.time), true),
              what, record, transaction, fmt::format("{:08}", e.user_code.to_int64()), summary}});
        return true;
      });
  // A journal file that does not exist yet counts as an empty journal: the heads are printed and
  // the result is 0.
  if (status != RECMGR_STATUS_OK && status != RECMGR_STATUS_FILE_NOT_FOUND) {
    fmt::print(stderr, "cambio: the posting journal cannot be read (record manager status {})\n",
               status);
    return 1;
  }
  // Within one date and time, audit_id comes before order, so the records of one audit_id stay
  // together. With those three equal, an operation (0) precedes a movement leg (1) and a cash
  // balance (2) whatever their sequence, which only decides between records of the same order.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return std::tie(a.date, a.time, a.audit_id, a.order, a.sequence) <
           std::tie(b.date, b.time, b.audit_id, b.order, b.sequence);
  });
  std::vector<std::vector<std::string>> cells;
  // Empties the cells of each row, so this must come after the sort and rows is not to be used for
  // display afterwards.
  for (Row& row : rows) cells.push_back(std::move(row.cells));
  print_rows(columns, cells, query.format);
  return 0;
}

}  // namespace cambio::app
