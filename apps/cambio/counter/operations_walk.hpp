// The branch's operations read through the module's access module ZUVOA02 by key 0 (branch,
// date, currency, type), as a teller's listing reads them.
#ifndef CAMBIO_APPS_CAMBIO_COUNTER_OPERATIONS_WALK_HPP_
#define CAMBIO_APPS_CAMBIO_COUNTER_OPERATIONS_WALK_HPP_

#include <functional>
#include <string>
#include <string_view>

#include "apps/cambio/counter/session.hpp"

namespace cambio::app {

// visit gets each record of the session's branch and answers whether to go on. The status the
// walk ended on ("0000009" at the end of the branch's operations, "0000000" when visit stopped
// it, another status of ZUVOA02's, or a sentence when the module cannot be called). from_date,
// when given (YYYYMMDD), starts the walk at that day's first operation.
std::string walk_operations(Session& session, const std::function<bool(const std::string&)>& visit,
                            std::string_view from_date = {});

// The same walk over the operations of one document on one day, by key 2 (branch, document
// type and number, date...): as many reads as the document has operations that day, however
// many the day holds.
std::string walk_document_operations(Session& session, std::string_view document_type,
                                     std::string_view document_number, std::string_view date,
                                     const std::function<bool(const std::string&)>& visit);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_COUNTER_OPERATIONS_WALK_HPP_
