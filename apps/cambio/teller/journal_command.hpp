// `cambio journal`: the posting journal HOST\JOURNAL.DAT in words, one row per entry: when it
// was written, whether the record was inserted or updated, which record it is (by the routine
// it was written through), the transaction the record holds, the user, and what the record
// says. Entries are listed in the order they were written; those of one hundredth of a second
// in the order a posting writes them: the operation, its movement legs, the cash balances. Only
// reads: it runs on a root its user cannot write.
#ifndef CAMBIO_APPS_CAMBIO_TELLER_JOURNAL_COMMAND_HPP_
#define CAMBIO_APPS_CAMBIO_TELLER_JOURNAL_COMMAND_HPP_

#include <string>

#include "apps/cambio/teller/listing.hpp"

namespace cambio::app {

struct JournalQuery {
  std::string date;         // the day the entries were written; empty: today
  std::string transaction;  // six digits: the entries whose record holds it; empty: all
  ListFormat format = ListFormat::text;
};

// 0 listed (nothing, with a line on stderr, for a branch that keeps no journal); 1 the branch
// or its journal cannot be read; 2 a transaction that is not six digits.
int run_journal(const JournalQuery& query);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_TELLER_JOURNAL_COMMAND_HPP_
