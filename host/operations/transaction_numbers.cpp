/*
 * Gives a counter its next transaction number of the day by reading the counter's record, adding
 * one and writing it back. When the day has no record yet, the count goes on from the highest
 * number found in the ledger. A write that collides with another posting is not retried here: its
 * status goes back to the caller, who can test it with taken_meanwhile. The file is opened but not
 * made by take_transaction_number, so prepare_transaction_numbers has to come first.
 */
#include "host/operations/transaction_numbers.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "cambio/recmgr.h"
#include "host/accounting/ledger_record.hpp"
#include "host/files/keyed_file.hpp"
#include "host/system/record_manager_names.hpp"

namespace cambio::host::transaction_numbers {
namespace {

// Offset of the six-character number in the record: the counter's digit is at 13 and the five
// counted digits start at 14.
constexpr std::size_t kLastGiven = 13;

// The number five digits hold; -1 when they are not five digits.
int five_digits(std::string_view text) {
  if (text.size() != 5 || !std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
      })) {
    return -1;
  }
  return std::stoi(std::string(text));
}

// number is 0 after a failure as well, so status has to be looked at first.
struct Highest {
  int status = RECMGR_STATUS_OK;
  int number = 0;  // 0: the counter has no voucher that day
};

// The highest number of the counter's vouchers of the day in the ledger: the last ledger record
// at or below the counter's last possible voucher and line.
Highest highest_in_ledger(void* common, std::string_view day, char counter) {
  KeyedFile ledger_file(ledger::kFile);
  int status = ledger_file.open_existing(common, RECMGR_MODE_READ_ONLY);
  if (status == RECMGR_STATUS_FILE_NOT_FOUND) return {};
  if (status != RECMGR_STATUS_OK) return {status, 0};
  const std::string prefix = std::string(day) + counter;
  std::string record(ledger::kLength, ' ');
  // For counter 1 of branch 0101 on 20261222 the key is "0101202612221", then "99999", then the
  // last line number. The nearest record at or below it is the counter's highest voucher, if the
  // counter has one.
  status = ledger_file.read_less_or_equal(
      common, 0, fmt::format("{}{:05}{:03}", prefix, kLastOfDay, ledger::kLastLineNumber), record);
  ledger_file.close(common);
  if (status == RECMGR_STATUS_END_OF_FILE) return {};
  if (status != RECMGR_STATUS_OK) return {status, 0};
  // With no voucher of this counter, the read lands on an earlier counter, day or branch; the
  // prefix shows this, and the answer is then 0.
  if (record.compare(0, prefix.size(), prefix) != 0) return {};
  const int number = five_digits(std::string_view(record).substr(prefix.size(), 5));
  return {RECMGR_STATUS_OK, std::max(number, 0)};
}

}  // namespace

bool taken_meanwhile(int status) {
  return status == RECMGR_STATUS_RECORD_CHANGED || status == RECMGR_STATUS_RECORD_LOCKED ||
         status == RECMGR_STATUS_FILE_LOCKED || status == RECMGR_STATUS_DUPLICATE_KEY;
}

TakenNumber take_transaction_number(void* common, std::string_view branch, std::string_view date,
                                    int counter) {
  TakenNumber taken;
  // Branch and date must have their exact widths, or the key's parts would shift. The status used
  // is not one that taken_meanwhile accepts, so a caller does not try again in vain.
  if (counter < 1 || counter > 9 || branch.size() != 4 || date.size() != 8) {
    taken.status = RECMGR_STATUS_INVALID_KEY_LENGTH;
    taken.problem =
        fmt::format("no counter {} of branch '{}' on '{}' has numbers", counter, branch, date);
    return taken;
  }
  const char digit = static_cast<char>('0' + counter);
  const std::string day = std::string(branch) + std::string(date);
  KeyedFile numbers(kFile);
  int status = numbers.open_existing(common);
  if (status != RECMGR_STATUS_OK) {
    taken.status = status;
    taken.problem = fmt::format("the transaction numbers {} cannot be opened: status {}",
                                kFile.host_path, status_with_name(status));
    return taken;
  }
  std::string record = day + digit + std::string(kLength - kKeyLength, ' ');
  status = numbers.read(common, record);
  int last = 0;
  if (status == RECMGR_STATUS_OK) {
    last = std::max(five_digits(std::string_view(record).substr(kLastGiven + 1, 5)), 0);
  } else if (status == RECMGR_STATUS_KEY_NOT_FOUND) {
    // The ledger's outcome is kept apart from status, which must still say KEY_NOT_FOUND below to
    // choose the insert.
    const Highest highest = highest_in_ledger(common, day, digit);
    if (highest.status != RECMGR_STATUS_OK) {
      numbers.close(common);
      taken.status = highest.status;
      taken.problem = fmt::format(
          "the ledger {} cannot be read for the counter's first number of the day: status {}",
          ledger::kFile.host_path, status_with_name(highest.status));
      return taken;
    }
    last = highest.number;
    taken.from_ledger = last > 0;
  }
  if (status == RECMGR_STATUS_OK || status == RECMGR_STATUS_KEY_NOT_FOUND) {
    // status is left at 0 here, so a caller must also check that transaction is not empty.
    if (last >= kLastOfDay) {
      numbers.close(common);
      taken.problem =
          fmt::format("counter {} has given every transaction number of {}", counter, date);
      return taken;
    }
    // For counter 1 with last 41 this gives "100042"; the five-digit padding keeps the record at
    // 19 characters.
    const std::string next = fmt::format("{}{:05}", digit, last + 1);
    record.replace(kLastGiven, next.size(), next);
    // A record that was read is updated and a new day's record is inserted. If two postings both
    // found no record, the unique key lets only one insert through.
    status = status == RECMGR_STATUS_OK ? numbers.update_read(common, record)
                                        : numbers.insert(common, record);
    // transaction is filled only after the write succeeded, so a failed attempt never hands out a
    // number.
    if (status == RECMGR_STATUS_OK) taken.transaction = next;
  }
  numbers.close(common);
  taken.status = status;
  if (status != RECMGR_STATUS_OK) {
    taken.problem = fmt::format("the transaction numbers {} cannot be used: status {}",
                                kFile.host_path, status_with_name(status));
  }
  return taken;
}

int prepare_transaction_numbers(void* common) {
  KeyedFile numbers(kFile);
  const int status = numbers.create(common, -1);
  // An existing file is the normal case, so it is turned into 0 and callers can treat any other
  // status as a failure.
  return status == RECMGR_STATUS_FILE_EXISTS ? RECMGR_STATUS_OK : status;
}

}  // namespace cambio::host::transaction_numbers
