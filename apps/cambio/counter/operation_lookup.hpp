// An operation of the branch found in the operations file by its business date and transaction
// number, read through the module's access module ZUVOA02 by key 4 (branch, currency, date,
// transaction): one keyed read for each currency it may be in, however many operations the file
// holds. Inside the process's record-manager transaction it reads what the transaction wrote.
#ifndef CAMBIO_APPS_CAMBIO_COUNTER_OPERATION_LOOKUP_HPP_
#define CAMBIO_APPS_CAMBIO_COUNTER_OPERATION_LOOKUP_HPP_

#include <string>
#include <string_view>
#include <vector>

#include "apps/cambio/counter/session.hpp"

namespace cambio::app {

struct FoundOperations {
  // "0000000" when the reads could be made (records may still be empty); else the status
  // ZUVOA02 answered, or a sentence when it cannot be called.
  std::string status;
  std::vector<std::string> records;  // every record with that date and transaction, 149 bytes
};

// The session's branch; currencies as three digits ("840").
FoundOperations find_operations(Session& session, const std::vector<std::string>& currencies,
                                std::string_view date, std::string_view transaction);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_COUNTER_OPERATION_LOOKUP_HPP_
