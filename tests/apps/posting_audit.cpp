/*
 * Checks that the record files a posting writes agree with one another. `posting_files` looks up
 * where the files are, `read_books` copies their records into memory under one snapshot, and
 * `audit` works on those copies alone, grouping them by transaction, ledger currency and cash
 * balance and noting each group that does not add up. Findings sit in maps under stable keys, so a
 * caller can audit before and after an event and pass both results to `new_findings`.
 */
#include "tests/apps/posting_audit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "cambio/recmgr.h"
#include "host/accounting/ledger_record.hpp"
#include "host/accounting/voucher_record.hpp"
#include "host/operations/transaction_numbers.hpp"
#include "records/cash_balance.hpp"
#include "records/exchange_amounts.hpp"
#include "records/file_location.hpp"
#include "records/journal_entry.hpp"
#include "records/movement.hpp"
#include "records/posting_line.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::testing {
namespace {

namespace cb = cambio::records::cash_balance;
namespace ea = cambio::records::exchange_amounts;
namespace fl = cambio::records::file_location;
namespace je = cambio::records::journal_entry;
namespace ledger = cambio::host::ledger;
namespace mr = cambio::records::movement;
namespace pl = cambio::records::posting_line;
namespace voucher = cambio::host::voucher;
using cambio::fields::ConstRecord;
using cambio::fields::Decimal;

// Keeps the field's trailing blanks, so a value compared with the result must be padded to the
// field's full width.
template <class Field>
std::string text_of(const std::string& record, Field field) {
  return record.substr(field.offset, field.width());
}

// `from` is where the field's layout begins inside a larger record, as with the posting line
// within a ledger record. It must not exceed the record's size, since the subtraction is unsigned.
template <class Field>
Decimal amount_of(const std::string& record, Field field, std::size_t from = 0) {
  return cambio::fields::read(ConstRecord(record.data() + from, record.size() - from), field);
}

// Every record of the record file at a host path, as the record manager holds it; an empty list
// for a file not made yet. false, with the status in *problem, for a file that cannot be read.
bool read_file(const std::string& host_path, std::vector<std::string>* records,
               std::string* problem) {
  std::string padded = host_path;
  padded.resize(44, ' ');
  records->clear();
  const int walked = recmgr_snapshot_walk(
      padded.c_str(), [](const void*, unsigned, void*) { return 0; },
      [](const void* record, unsigned length, void* context) {
        // `context` is the `records` pointer given as the last argument. The lambda cannot capture
        // the list, because only a lambda without captures converts to a plain function pointer.
        static_cast<std::vector<std::string>*>(context)->emplace_back(
            static_cast<const char*>(record), length);
        return 0;
      },
      records);
  // A missing file counts as read and leaves the list empty. Other failures are appended to the
  // text, so one string can gather the problems of several files.
  if (walked == RECMGR_STATUS_OK || walked == RECMGR_STATUS_FILE_NOT_FOUND) return true;
  *problem += " " + host_path + " cannot be read: status " + std::to_string(walked) + ";";
  return false;
}

// The teller's cash balance a leg goes to: user, box, date and currency.
std::string balance_key_of_leg(const std::string& leg) {
  return text_of(leg, mr::user_code) + " box " + text_of(leg, mr::box_number) + " " +
         text_of(leg, mr::business_date) + " currency " + text_of(leg, mr::movement_currency);
}

// Must build the same text as `balance_key_of_leg`, though the fields come from another layout:
// legs, balances and journal entries are matched by this string alone.
std::string balance_key(const std::string& balance) {
  return text_of(balance, cb::user_code) + " box " + text_of(balance, cb::box_number) + " " +
         text_of(balance, cb::operation_date) + " currency " + text_of(balance, cb::currency);
}

}  // namespace

// Empty when there is no problem and no finding, as each part adds text only for what it holds.
std::string Audit::described() const {
  std::string text = problem;
  for (const auto& [key, finding] : half_posted) text += "\n  half-posted: " + finding;
  for (const auto& [key, finding] : reused) text += "\n  number reused: " + finding;
  return text;
}

// A routine without an entry in the table keeps the default path set in `PostingFiles`. If a
// routine has several entries, the last one read wins.
PostingFiles posting_files() {
  PostingFiles files;
  std::vector<std::string> table;
  std::string problem;
  EXPECT_TRUE(read_file("HOST\\FILELOC.DAT", &table, &problem)) << problem;
  const std::pair<const char*, std::string*> kRoutines[] = {
      {"ZUVOA02", &files.operations}, {"GLIRR04", &files.ledger},   {"GLIRR96", &files.vouchers},
      {"VANTA04", &files.legs},       {"VANTA02", &files.balances}, {"JOURNAL", &files.journal},
  };
  for (const std::string& entry : table) {
    for (const auto& [routine, path] : kRoutines) {
      std::string name = routine;
      name.resize(fl::routine_name.length, ' ');
      if (text_of(entry, fl::routine_name) != name) continue;
      const std::string location = text_of(entry, fl::first_location);
      *path = location.substr(0, location.find_last_not_of(' ') + 1);
    }
  }
  return files;
}

Books read_books(const PostingFiles& files) {
  Books books;
  // All the files have to be read between this call and the snapshot's end. Otherwise a posting
  // committed between two reads would appear in one file and not in another, and look half-posted.
  const bool one_state = recmgr_snapshot_begin() == RECMGR_STATUS_OK;
  const std::pair<const std::string*, std::vector<std::string>*> kFiles[] = {
      {&files.operations, &books.operations}, {&files.ledger, &books.ledger},
      {&files.vouchers, &books.vouchers},     {&files.legs, &books.legs},
      {&files.balances, &books.balances},     {&files.journal, &books.journal},
  };
  // The results are not checked here because `books.problem` carries each failure, and the
  // remaining files are still read.
  for (const auto& [path, records] : kFiles) read_file(*path, records, &books.problem);
  read_file(std::string(cambio::host::transaction_numbers::kFile.host_path), &books.numbers,
            &books.problem);
  if (one_state) recmgr_snapshot_end();
  return books;
}

Audit audit(const Books& books, const std::string& date) {
  Audit found;
  found.problem = books.problem;

  // Each transaction's records in every file.
  struct Parts {
    std::vector<std::string> operations;
    int ledger_lines = 0;
    std::set<std::string> line_numbers;
    int vouchers = 0, balanced_vouchers = 0, legs = 0, operation_entries = 0,
        matching_operation_entries = 0, leg_entries = 0;
  };
  // Any file that names a transaction creates its entry through `operator[]`. A ledger line or leg
  // whose operation is not on file is therefore found too, with 0 operations.
  std::map<std::string, Parts> parts;
  for (const std::string& operation : books.operations) {
    const std::string transaction = text_of(operation, ea::transaction_number);
    parts[transaction].operations.push_back(operation);
    ++found.operations[transaction];
  }
  std::map<std::string, std::pair<Decimal, Decimal>> ledger_sides;  // currency -> debits, credits
  for (const std::string& line : books.ledger) {
    Parts& of = parts[text_of(line, ledger::kTransactionNumber)];
    ++of.ledger_lines;
    of.line_numbers.insert(text_of(line, ledger::kLineNumber));
    const std::string currency = line.substr(ledger::kPostingLine + pl::currency_code.offset, 3);
    const Decimal amount = amount_of(line, pl::amount, ledger::kPostingLine);
    auto& sides = ledger_sides[currency];
    if (line[ledger::kPostingLine + pl::debit_credit.offset] == '1') {
      sides.first = sides.first + amount;
    } else {
      sides.second = sides.second + amount;
    }
  }
  for (const std::string& closed : books.vouchers) {
    Parts& of = parts[text_of(closed, voucher::kTransactionNumber)];
    ++of.vouchers;
    // The line count is compared as three-digit text, so a voucher that balances with three lines
    // is not counted here.
    if (text_of(closed, voucher::kState) == voucher::kBalanced &&
        text_of(closed, voucher::kLineCount) == "004") {
      ++of.balanced_vouchers;
    }
  }
  std::map<std::string, std::pair<Decimal, Decimal>> leg_sums;  // balance -> received, paid
  std::map<std::string, int> legs_of_balance;
  for (const std::string& leg : books.legs) {
    ++parts[text_of(leg, mr::transaction_number)].legs;
    const std::string key = balance_key_of_leg(leg);
    ++legs_of_balance[key];
    auto& sums = leg_sums[key];
    if (text_of(leg, mr::movement_side) == "1") {
      sums.first = sums.first + amount_of(leg, mr::leg_amount_value);
    } else {
      sums.second = sums.second + amount_of(leg, mr::leg_amount_value);
    }
  }
  // A multiset keeps equal images apart, so its size stays the number of journal entries, which is
  // later compared with the number of legs.
  std::map<std::string, std::multiset<std::string>> journaled_balances;
  for (const std::string& entry : books.journal) {
    const std::string target = text_of(entry, je::journal_target);
    const std::string data = text_of(entry, je::data);
    if (target == "ZUVOA02   ") {
      const std::string operation = data.substr(0, ea::kLength);
      Parts& of = parts[text_of(operation, ea::transaction_number)];
      ++of.operation_entries;
      // Needs the operations file to have been gathered already. The journal's image must equal
      // the record on file byte for byte, including its state.
      if (std::find(of.operations.begin(), of.operations.end(), operation) != of.operations.end()) {
        ++of.matching_operation_entries;
      }
    } else if (target == "VANTA04   ") {
      ++parts[text_of(data.substr(0, mr::kLength), mr::transaction_number)].leg_entries;
    } else if (target == "VANTA02   ") {
      const std::string balance = data.substr(0, cb::kLength);
      journaled_balances[balance_key(balance)].insert(balance);
    }
  }

  for (const auto& [transaction, of] : parts) {
    // The size test comes first so that `operations[0]` is not reached on an empty list. The rule
    // fits purchases and sales in force: a reversal changes the state of the operation it reverses
    // and has ledger lines but no operations record of its own, so both transactions would be
    // reported.
    const bool whole =
        of.operations.size() == 1 && of.operations[0][ea::operation_state.offset] == '1' &&
        of.ledger_lines == 4 &&
        of.line_numbers == std::set<std::string>{"001", "002", "003", "004"} && of.vouchers == 1 &&
        of.balanced_vouchers == 1 && of.legs == 2 && of.operation_entries == 1 &&
        of.matching_operation_entries == 1 && of.leg_entries == 2;
    if (whole) continue;
    found.half_posted["transaction " + transaction] =
        "transaction " + transaction + ": on the operations file " +
        std::to_string(of.operations.size()) + " time(s) (1 in force), " +
        std::to_string(of.ledger_lines) + " ledger line(s) (4, numbered 001 to 004), " +
        std::to_string(of.vouchers) + " closed voucher(s), " +
        std::to_string(of.balanced_vouchers) + " balanced with 4 lines (1), " +
        std::to_string(of.legs) + " movement leg(s) (2), " + std::to_string(of.operation_entries) +
        " journal entr(ies) of the operation (1, its record as on file: " +
        std::to_string(of.matching_operation_entries) + "), " + std::to_string(of.leg_entries) +
        " of its legs (2)";
    if (of.operations.size() > 1) {
      found.reused["transaction " + transaction] = "transaction " + transaction +
                                                   " is on the operations file " +
                                                   std::to_string(of.operations.size()) + " times";
    }
  }
  // Each currency must balance by itself over all transactions, so amounts of different currencies
  // are never added together.
  for (const auto& [currency, sides] : ledger_sides) {
    if (sides.first == sides.second) continue;
    found.half_posted["ledger " + currency] =
        "the day's ledger in currency " + currency + " does not balance: debits " +
        sides.first.to_string() + ", credits " + sides.second.to_string();
  }
  std::set<std::string> balances_on_file;
  for (const std::string& balance : books.balances) {
    const std::string key = balance_key(balance);
    balances_on_file.insert(key);
    // A balance without legs gets a fresh pair of sums here, so its totals are compared with those
    // and not skipped.
    const auto sums = leg_sums[key];
    const Decimal received = amount_of(balance, cb::side_1_total);
    const Decimal paid = amount_of(balance, cb::side_2_total);
    if (received != sums.first || paid != sums.second) {
      found.half_posted["cash balance " + key] =
          "the cash balance of user " + key + " holds received " + received.to_string() +
          ", paid " + paid.to_string() + "; its movement legs add up to received " +
          sums.first.to_string() + ", paid " + sums.second.to_string();
    }
    const auto& journaled = journaled_balances[key];
    // Each leg journals the balance as it then stands, and one image must equal the record on
    // file. Three legs leaving 0 and 3756.00, then 820.00 and 3756.00, then 4576.00 and 3756.00
    // need three entries, the last matching the file.
    if (static_cast<int>(journaled.size()) != legs_of_balance[key] ||
        journaled.count(balance) == 0) {
      found.half_posted["balance journal " + key] =
          "the journal holds " + std::to_string(journaled.size()) +
          " entr(ies) of the cash balance of user " + key +
          " (one per leg: " + std::to_string(legs_of_balance[key]) + "), " +
          (journaled.count(balance) == 0 ? "none" : "one") + " of them the balance as on file";
    }
  }
  // Covers the opposite direction: the loop over the balances on file cannot notice legs whose
  // balance is absent.
  for (const auto& [key, count] : legs_of_balance) {
    if (balances_on_file.count(key) != 0) continue;
    found.half_posted["cash balance " + key] = std::to_string(count) +
                                               " movement leg(s) go to the cash balance of user " +
                                               key + ", which is not on file";
  }

  // The counter's last number given: a number at or below it is never given again, so every
  // operation of counter 1 must be at or below it.
  std::string last_given = "000000";
  for (const std::string& kept : books.numbers) {
    // Reads a key of four characters, the date and the counter, then the number. In
    // `0001202612221100005` the date is 20261222, the counter 1 and the number 100005. Without a
    // matching record the limit stays 000000, and every operation starting with 1 lies above it.
    if (kept.compare(4, 8, date) == 0 && kept[12] == '1') last_given = kept.substr(13, 6);
  }
  for (const auto& [transaction, times] : found.operations) {
    // Comparing as text gives the numeric order because both sides are six digits wide. The
    // finding has a single key, so with several such operations the highest number is the one
    // reported.
    if (transaction[0] == '1' && transaction > last_given) {
      found.reused["numbers of counter 1"] = "counter 1's last number given is " + last_given +
                                             ", below operation " + transaction +
                                             ", whose number the next posting would take again";
    }
  }
  return found;
}

// The findings of `now` that `before` did not have.
std::map<std::string, std::string> new_findings(const std::map<std::string, std::string>& before,
                                                const std::map<std::string, std::string>& now) {
  std::map<std::string, std::string> fresh;
  for (const auto& [key, finding] : now) {
    // Only keys are compared: a finding already known before is not new, even if its counts or
    // amounts have changed since.
    if (before.count(key) == 0) fresh[key] = finding;
  }
  return fresh;
}

// Every finding starts with its own line break, so the text can follow a message directly, and no
// findings give an empty string.
std::string joined(const std::map<std::string, std::string>& findings) {
  std::string text;
  for (const auto& [key, finding] : findings) text += "\n  " + finding;
  return text;
}

}  // namespace cambio::testing
