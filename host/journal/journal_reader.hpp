// The posting journal read back, for the demo and for an administrator: every entry in key
// order (audit-id, target, date, time, kind, sequence, writer), decoded.
#ifndef CAMBIO_HOST_JOURNAL_JOURNAL_READER_HPP_
#define CAMBIO_HOST_JOURNAL_JOURNAL_READER_HPP_

#include <functional>

#include "cambio/runtime.h"
#include "host/journal/journal_record.hpp"

namespace cambio::host {

// visit sees each entry and returns false to stop. Answers 0 when the walk ended or was
// stopped, 12 when there is no journal, else the record-manager status that stopped it
// (files/record_walk.hpp).
CAMBIO_RT_API int for_each_journal_entry(void* common,
                                         const std::function<bool(const journal::Entry&)>& visit);

}  // namespace cambio::host

#endif  // CAMBIO_HOST_JOURNAL_JOURNAL_READER_HPP_
