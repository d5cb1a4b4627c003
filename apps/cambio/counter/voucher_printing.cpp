/*
 * Prints a posted operation's voucher through the module and tells which spool documents came out
 * whole. It marks the process's counts of documents and noted problems, prints inside a
 * transaction of its own where one can be begun, then looks only at what was added since the
 * marks. The first problem met is the one reported.
 */
#include "apps/cambio/counter/voucher_printing.hpp"

#include <fmt/format.h>

#include <cstdint>

#include "apps/cambio/counter/record_manager_transaction.hpp"
#include "cambio/recmgr.h"
#include "host/printing/printed_documents.hpp"
#include "host/system/noted_problems.hpp"
#include "host/system/record_manager_names.hpp"

namespace cambio::app {

PrintedVoucher print_voucher(Counter& counter, const PostingOutcome& posted) {
  PrintedVoucher printed;
  // Both marks must be taken before the module prints; later ones would miss this voucher's
  // documents and problems.
  const std::uint64_t documents_mark = host::spool::documents_begun();
  const std::uint64_t problems_mark = host::problems_noted();
  // The print journal takes a line for every line printed: in a transaction of their own they
  // are one commit, not one for each line. Inside a caller's transaction they are part of it.
  const int began = transaction_call(counter.session(), RECMGR_OP_BEGIN_TRANSACTION);
  // When Begin is refused, as inside a caller's transaction, nothing is ended or aborted below:
  // that transaction stays the caller's to close.
  const bool own_transaction = began == RECMGR_STATUS_OK;
  if (!counter.print_voucher(posted)) {
    if (own_transaction) transaction_call(counter.session(), RECMGR_OP_ABORT_TRANSACTION);
    printed.problem = "the module's voucher routine ZUVOR08 cannot be called";
    return printed;
  }
  if (own_transaction) {
    const int ended = transaction_call(counter.session(), RECMGR_OP_END_TRANSACTION);
    // A failed End sets the problem but does not return, so the documents already printed are
    // still named.
    if (ended != RECMGR_STATUS_OK) {
      printed.problem = fmt::format(
          "the print journal could not keep the voucher's lines: End Transaction answered {}",
          host::status_with_name(ended));
    }
  }
  for (const host::spool::PrintedDocument& document :
       host::spool::documents_begun_since(documents_mark)) {
    if (document.whole) {
      // Whole documents are listed even when another one failed, so documents and problem can both
      // be filled.
      printed.documents.push_back(document.host_path);
    } else if (printed.problem.empty()) {
      printed.problem = !document.problem.empty() ? document.problem
                                                  : "the printer routine did not end the document";
    }
  }
  // With neither a document nor a problem so far, the first problem a host routine noted since the
  // mark serves as the explanation.
  if (printed.problem.empty() && printed.documents.empty()) {
    const auto problems = host::problems_noted_since(problems_mark);
    printed.problem = problems.empty()
                          ? "the module printed no document"
                          : "the module printed no document: " + problems.front().routine + ": " +
                                problems.front().text;
  }
  return printed;
}

}  // namespace cambio::app
