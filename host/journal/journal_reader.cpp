/*
 * Runs the record walk over the journal on key 0, decoding each record before the visitor sees it.
 */
#include "host/journal/journal_reader.hpp"

#include "host/files/record_walk.hpp"

namespace cambio::host {

int for_each_journal_entry(void* common, const std::function<bool(const journal::Entry&)>& visit) {
  return for_each_record(common, journal::kFile, 0, [&](std::span<const char> record) {
    return visit(journal::decode(record));
  });
}

}  // namespace cambio::host
