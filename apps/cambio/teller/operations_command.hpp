// `cambio operations`: the branch's operations as a teller or an auditor reads them. The
// operations file through the module's access module ZUVOA02, and a row for each reversal (which
// adds no record of its own to that file) from the reversals it recorded, each with its time,
// its teller and, for a reversal, the number it reversed. Only reads: it runs on a root its
// user cannot write.
#ifndef CAMBIO_APPS_CAMBIO_TELLER_OPERATIONS_COMMAND_HPP_
#define CAMBIO_APPS_CAMBIO_TELLER_OPERATIONS_COMMAND_HPP_

#include <string>

#include "apps/cambio/teller/listing.hpp"

namespace cambio::app {

struct OperationsQuery {
  std::string date, from, to, currency;
  // Further filters, each when given: the transaction number (six digits), a text the
  // customer's name holds (any case), the document number, the teller (a counter's number, a
  // user code or a teller's name).
  std::string transaction, customer, document, teller;
  ListFormat format = ListFormat::text;
};

// 0 listed; 1 the branch or its files cannot be read, or a currency it does not change; 2 a
// mistaken filter (a period that ends before it starts, a transaction that is not six digits, a
// teller the branch does not have).
int run_operations(const OperationsQuery& query);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_TELLER_OPERATIONS_COMMAND_HPP_
