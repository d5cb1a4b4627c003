/*
 * Prints a voucher again in one of two ways. The records of vouchers still waiting are searched
 * first; a match is printed from them through the counter that posted it, then marked as printed.
 * Any other transaction goes to the host's reprint, whose lines are also shown on standard output
 * as UTF-8.
 */
#include "apps/cambio/printing/reprint_command.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "apps/cambio/counter/counter.hpp"
#include "apps/cambio/counter/voucher_printing.hpp"
#include "apps/cambio/teller/command_input.hpp"
#include "apps/cambio/teller/teller.hpp"
#include "host/printing/code_page.hpp"
#include "host/printing/reprint.hpp"
#include "host/printing/unprinted_vouchers.hpp"
#include "records/common_area.hpp"
#include "runtime/fields/copy.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::app {
namespace {

namespace uv = host::unprinted_vouchers;

// The voucher its posting could not print, printed now from the records it kept, through ZUVOR08
// as the counter that posted it (the transaction's first digit) would have printed it then.
int print_kept_voucher(const std::string& branch, const std::string& business_date,
                       const std::string& transaction, const uv::Voucher& kept) {
  // For transaction 300012 this opens counter 3. The caller must have checked that the first
  // character is a digit from 1 to 9.
  std::optional<Teller> teller = open_teller(transaction[0] - '0');
  if (!teller) return 1;
  // Written before the printing, so that the common area holds the day of the posting while the
  // voucher is made.
  fields::write(fields::Record(teller->session.common(), records::common_area::kLength),
                fields::as_text(records::common_area::business_date), business_date);
  Counter counter(teller->session, teller->config, teller->counter.number);
  // Takes the place of the outcome a live posting hands to print_voucher. No posting runs here, so
  // loaded is set by hand and the rest comes from the kept records.
  PostingOutcome posted;
  posted.loaded = true;
  posted.context = kept.context;
  posted.movement = kept.movement;
  posted.currency = kept.currency;
  posted.amounts = kept.amounts;
  const PrintedVoucher printed = print_voucher(counter, posted);
  // Returning before the mark is set leaves the voucher waiting, so the same command can be tried
  // again.
  if (!printed.problem.empty()) {
    fmt::print(stderr,
               "cambio: no reprint: the voucher of transaction {} still cannot be "
               "written: {}\n",
               rt::terminal_text(transaction), rt::terminal_text(printed.problem));
    return 1;
  }
  const int marked =
      uv::mark_voucher_printed(teller->session.common(), branch, business_date, transaction);
  std::string documents;
  for (const std::string& document : printed.documents) {
    documents += (documents.empty() ? "" : ", ") + document;
  }
  fmt::print("printed to {}: the voucher its posting could not write\n",
             rt::terminal_text(documents));
  // A failed mark is only a warning and the exit code stays 0, because the voucher is printed.
  // While the record still waits, another reprint of this transaction can take this way again.
  if (marked != 0) {
    fmt::print(stderr, "cambio: the voucher is printed, but {} still holds it as waiting\n",
               uv::kFile.host_path);
  }
  return 0;
}

}  // namespace

int reprint(const std::string& typed_branch, const std::string& business_date,
            const std::string& transaction, bool narrow) {
  // Both ways below use the branch as branch_code gives it, not as it was typed.
  const std::string branch = branch_code(typed_branch);
  // A voucher its posting could not write has no whole copy in the print journal: its records
  // wait instead.
  const bool counter_number =
      transaction.size() == 6 && transaction[0] >= '1' && transaction[0] <= '9' &&
      std::all_of(transaction.begin(), transaction.end(),
                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
  // These tests guard the counter number taken from the first digit: 300012 passes, while 012345
  // and 30001 skip the search. Input that does not fit is not refused here but left to the host's
  // reprint to answer.
  if (counter_number && branch.size() == 4 && business_date.size() == 8) {
    uv::Voucher kept;
    // Zero means that the voucher was found; any other answer falls through to the reprint below.
    if (uv::find_unprinted_voucher(nullptr, branch, business_date, transaction, &kept) == 0) {
      return print_kept_voucher(branch, business_date, transaction, kept);
    }
  }
  // narrow matters on this way alone; a voucher printed from its kept records does not take it
  // into account.
  const host::Reprint reprint =
      host::reprint_voucher(nullptr, branch, business_date, transaction, narrow);
  if (reprint.outcome != host::ReprintOutcome::kDone) {
    fmt::print(stderr, "cambio: no reprint: {}\n", rt::terminal_text(reprint.problem));
    return 1;
  }
  fmt::print("reprinted to {}, {} {}\n", rt::terminal_text(reprint.spool_path),
             reprint.lines.size(), reprint.lines.size() == 1 ? "line" : "lines");
  for (const std::string& line : reprint.lines) fmt::print("{}\n", host::host_text_to_utf8(line));
  return 0;
}

}  // namespace cambio::app
