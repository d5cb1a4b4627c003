// The customer's voucher of a posted operation printed through ZUVOR08 (Counter::print_voucher),
// and the spool documents it went to, as the host's printer routine recorded them in this process
// (host/printing/printed_documents.hpp): never guessed from the spool folder, so a counter names
// its own documents whatever other counters print meanwhile.
#ifndef CAMBIO_APPS_CAMBIO_COUNTER_VOUCHER_PRINTING_HPP_
#define CAMBIO_APPS_CAMBIO_COUNTER_VOUCHER_PRINTING_HPP_

#include <string>
#include <vector>

#include "apps/cambio/counter/counter.hpp"

namespace cambio::app {

struct PrintedVoucher {
  std::vector<std::string> documents;  // host paths of the documents printed whole, in order
  std::string problem;  // why the voucher is not printed whole, for a person; empty when it is
};

PrintedVoucher print_voucher(Counter& counter, const PostingOutcome& posted);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_COUNTER_VOUCHER_PRINTING_HPP_
