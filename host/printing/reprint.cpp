/*
 * Looks up a voucher's lines in the print journal and writes them again as a new spool document.
 * Both public functions go through journaled_lines, which checks the request, opens the journal
 * read-only, and answers either the voucher's lines or a ready refusal, so the check and the
 * reprint refuse a request on the same grounds. Only reprint_voucher goes on to the spool, where
 * the calls must run in order: begin, write_line for the lines, then end.
 */
#include "host/printing/reprint.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "cambio/recmgr.h"
#include "host/files/keyed_file.hpp"
#include "host/printing/print_journal_record.hpp"
#include "host/printing/spool_document.hpp"
#include "host/system/error_log_line.hpp"
#include "host/system/record_manager_names.hpp"
#include "records/common_area.hpp"

namespace cambio::host {
namespace {

namespace pj = print_journal;

// True for empty text as well, so each caller also tests the length.
bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Accepts the bytes 0x21 to 0x7E, so a space or a control character fails. A byte above 0x7F fails
// whether char is signed (it is negative) or unsigned (it is over the limit). Empty text passes,
// hence the caller's own test for it.
bool is_code(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

Reprint refused(ReprintOutcome outcome, std::string problem) {
  Reprint reprint;
  reprint.outcome = outcome;
  reprint.problem = std::move(problem);
  return reprint;
}

// The journal's lines of the latest voucher under the key, in order; empty when there is none.
struct Voucher {
  // OK also when the lines simply ran out; any other value is a failed read, and the records may
  // then be incomplete.
  int status = RECMGR_STATUS_OK;
  std::vector<std::string> records;
};

// Starts at the first record at or above the key and reads forward while the key stays the same.
// One transaction can have several vouchers under one key, and the last one read wins.
Voucher latest_voucher(void* common, KeyedFile& journal, const std::string& key) {
  Voucher voucher;
  std::string record(pj::kLength, ' ');
  int status = journal.read_greater_or_equal(common, 0, key, record);
  // The first read may land on a later key when this one has no records, so the key is compared
  // before a record is used.
  while (status == RECMGR_STATUS_OK && key_of(pj::kFile, 0, record) == key) {
    // A first line starts a new voucher, so what was gathered before it belongs to an older one.
    // With lines A0 A1 B0 B1, where A0 and B0 are first lines, B0 empties the list and B0 B1
    // remain.
    if (fields::read(fields::ConstRecord(record.data(), record.size()),
                     records::print_journal::line_counter) == pj::kFirstLine) {
      voucher.records.clear();
    }
    voucher.records.push_back(record);
    status = journal.read_next(common, record);
  }
  // Reaching the end of the journal is a normal way to finish, when the key is the last one in the
  // file.
  voucher.status = status == RECMGR_STATUS_END_OF_FILE ? RECMGR_STATUS_OK : status;
  return voucher;
}

// The journal's lines of the voucher a reprint prints: outcome kDone with the records, else the
// outcome and problem the reprint answers.
struct Journaled {
  // Its outcome is kDone when nothing was refused, and only then does records hold lines.
  Reprint refusal;
  std::vector<std::string> records;
};

Journaled journaled_lines(void* common, std::string_view branch, std::string_view business_date,
                          std::string_view transaction, bool narrow) {
  if (branch.empty() || branch.size() > 4 || !is_code(branch)) {
    return {refused(ReprintOutcome::kBadRequest,
                    fmt::format("the branch '{}' is not 1 to 4 characters", printable(branch))),
            {}};
  }
  if (business_date.size() != 8 || !all_digits(business_date)) {
    return {
        refused(ReprintOutcome::kBadRequest,
                fmt::format("the date '{}' is not 8 digits YYYYMMDD", printable(business_date))),
        {}};
  }
  if (transaction.empty() || transaction.size() > 6 || !all_digits(transaction)) {
    return {
        refused(ReprintOutcome::kBadRequest,
                fmt::format("the transaction '{}' is not 1 to 6 digits", printable(transaction))),
        {}};
  }
  // The size check above keeps the subtraction from wrapping round. Transaction "42" becomes
  // "000042" here, and "00000042" in the key below.
  const std::string number = std::string(6 - transaction.size(), '0') + std::string(transaction);
  const std::string_view layout = narrow ? pj::kNarrowLayout : pj::kWideLayout;
  const std::string what = fmt::format("{} voucher of transaction {} of branch {} on {}",
                                       narrow ? "narrow" : "wide", number, branch, business_date);

  KeyedFile journal(pj::kFile);
  // A missing journal is told apart from one that fails to open: the first means there is no
  // voucher to find, the second that nothing can be said about it.
  const int opened = journal.open_existing(common, RECMGR_MODE_READ_ONLY);
  if (opened == RECMGR_STATUS_FILE_NOT_FOUND) {
    return {
        refused(ReprintOutcome::kNoVoucher,
                fmt::format("there is no {}: the print journal {} has not been written yet", what,
                            journal.host_path().empty() ? pj::kPath : journal.host_path())),
        {}};
  }
  if (opened != RECMGR_STATUS_OK) {
    return {refused(ReprintOutcome::kJournalUnreadable,
                    fmt::format("the print journal {} cannot be read: record manager status {}",
                                journal.host_path().empty() ? pj::kPath : journal.host_path(),
                                status_with_name(opened))),
            {}};
  }
  const Voucher voucher = latest_voucher(
      common, journal, pj::voucher_key(branch, business_date, "00" + number, layout));
  // Closed before the status is looked at, so a failed read also releases the journal.
  journal.close(common);
  if (voucher.status != RECMGR_STATUS_OK) {
    return {refused(ReprintOutcome::kJournalUnreadable,
                    fmt::format("the print journal {} cannot be read: record manager status {}",
                                journal.host_path(), status_with_name(voucher.status))),
            {}};
  }
  if (voucher.records.empty()) {
    return {
        refused(ReprintOutcome::kNoVoucher,
                fmt::format("there is no {} in the print journal {}", what, journal.host_path())),
        {}};
  }

  // kDone has to be given explicitly, because a default Reprint carries kBadRequest.
  return {Reprint{ReprintOutcome::kDone, {}, {}, {}}, voucher.records};
}

}  // namespace

ReprintOutcome journaled_voucher(void* common, std::string_view branch,
                                 std::string_view business_date, std::string_view transaction,
                                 bool narrow, std::string* problem) {
  const Journaled journaled = journaled_lines(common, branch, business_date, transaction, narrow);
  // Set on success too, to an empty text, so a message from an earlier call does not linger.
  if (problem != nullptr) *problem = journaled.refusal.problem;
  return journaled.refusal.outcome;
}

Reprint reprint_voucher(void* common, std::string_view branch, std::string_view business_date,
                        std::string_view transaction, bool narrow) {
  const Journaled journaled = journaled_lines(common, branch, business_date, transaction, narrow);
  // Past this point there is at least one line, which lines.front() below relies on.
  if (journaled.refusal.outcome != ReprintOutcome::kDone) return journaled.refusal;
  const std::vector<std::string>& lines = journaled.records;

  std::string_view station = kReprintStation;
  if (common != nullptr) {
    station = fields::read(fields::ConstRecord(common, records::common_area::kLength),
                           records::common_area::station_id);
  }
  // The document code is taken from the voucher's first line and names the whole copy.
  const fields::ConstRecord first(lines.front().data(), pj::kLength);
  spool::SpoolDocument document;
  std::string problem;
  if (!document.begin(station, business_date,
                      fields::read(first, records::print_journal::document_code), problem)) {
    return refused(ReprintOutcome::kSpoolFailed, "the reprint cannot be spooled: " + problem);
  }
  Reprint reprint;
  for (const std::string& record : lines) {
    const std::string_view line = fields::read(fields::ConstRecord(record.data(), record.size()),
                                               records::print_journal::printed_line);
    // One failed line gives up the whole copy: the partial file is removed, and the lines gathered
    // so far are not returned, since refused() builds a fresh Reprint.
    if (!document.write_line(line, problem)) {
      document.discard();
      return refused(ReprintOutcome::kSpoolFailed, "the reprint cannot be spooled: " + problem);
    }
    // Goes through the same spool_line as write_line does, so the returned lines match the text in
    // the file.
    reprint.lines.push_back(spool::spool_line(line));
  }
  if (!document.end(problem)) {
    document.discard();
    return refused(ReprintOutcome::kSpoolFailed, "the reprint cannot be spooled: " + problem);
  }
  reprint.outcome = ReprintOutcome::kDone;
  // Still set after a successful end(), which clears only the descriptor and the partial path.
  reprint.spool_path = document.host_path();
  return reprint;
}

}  // namespace cambio::host
