/*
 * Has the counter print the voucher of a posting and reports which documents came out, or what
 * went wrong. When the returned problem is empty, at least one whole document is listed.
 */
#include "apps/cambio/voucher_printing.hpp"

#include <cstdint>

#include "host/printing/printed_documents.hpp"
#include "host/system/noted_problems.hpp"

namespace cambio::app {

PrintedVoucher print_voucher(Counter& counter, const PostingOutcome& posted) {
  PrintedVoucher printed;
  // Both marks must be taken before the call, so that older documents and problems are not counted
  // as this voucher's.
  const std::uint64_t documents_mark = host::spool::documents_begun();
  const std::uint64_t problems_mark = host::problems_noted();
  if (!counter.print_voucher(posted)) {
    printed.problem = "the module's voucher routine ZUVOR08 cannot be called";
    return printed;
  }
  for (const host::spool::PrintedDocument& document :
       host::spool::documents_begun_since(documents_mark)) {
    if (document.whole) {
      printed.documents.push_back(document.host_path);
    } else if (printed.problem.empty()) {
      printed.problem = !document.problem.empty() ? document.problem
                                                  : "the printer routine did not end the document";
    }
  }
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
