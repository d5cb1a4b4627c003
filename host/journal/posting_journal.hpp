// The host's side of the posting journal (journal_record.hpp): the module writes the entries,
// the host makes the file and tells the module where it is, through the common area.
//
// prepare_posting_journal makes the journal when it is missing -- Create with key number -1, so
// a journal another process made meanwhile is kept, never replaced -- and sets in the common
// area journal-switch "1", journal-path (the journal's host path, space-padded to 44),
// journal-length 3571 and journal-key-number 0. The journal lives where the file-location table
// says under JOURNAL, else at HOST\JOURNAL.DAT. Answers the record-manager status: 0 when the
// journal is there; any other leaves the common area as it was, so the posting runs without a
// journal. The journal-position-block is the module's and is not touched.
#ifndef CAMBIO_HOST_JOURNAL_POSTING_JOURNAL_HPP_
#define CAMBIO_HOST_JOURNAL_POSTING_JOURNAL_HPP_

#include "cambio/runtime.h"

namespace cambio::host {

int prepare_posting_journal(void* common);

}  // namespace cambio::host

// The same, for a host program that calls it by name.
extern "C" CAMBIO_RT_API int CAMBIO_HOST_PREPARE_JOURNAL(void* common);

#endif  // CAMBIO_HOST_JOURNAL_POSTING_JOURNAL_HPP_
