// A voucher printed again from the print journal (print_journal_record.hpp): the lines the
// journal kept of it, in the order they were written, become a new document of the spool
// (spool_document.hpp), as an operator asks for a copy at the counter.
//
// The voucher is the latest one of a transaction in the layout asked for -- "NT" the wide
// voucher, "TI" (narrow) the narrow one: the journal's lines under the key of branch, business
// date, transaction and layout, from the last line whose counter is "00000000" on. Its lines
// are the journal's, whose first already says that it is a copy ("COPIA"), so the reprint is
// exactly the journal's lines, each as the spool keeps lines. The spool file is named after the
// common area's station when there is one, else REPRINT, and after the voucher's business date
// and document code.
//
// The journal is found through the file-location table and read through a handle of the
// reprint's own, read-only; a missing journal is not made. common: the caller's common area, or
// nullptr.
#ifndef CAMBIO_HOST_PRINTING_REPRINT_HPP_
#define CAMBIO_HOST_PRINTING_REPRINT_HPP_

#include <string>
#include <string_view>
#include <vector>

#include "cambio/runtime.h"

namespace cambio::host {

enum class ReprintOutcome {
  kDone,
  kBadRequest,         // a branch, date or transaction that names no voucher
  kNoVoucher,          // the journal has no voucher of the transaction in that layout
  kJournalUnreadable,  // the journal cannot be read
  kSpoolFailed,        // the reprint cannot be written to the spool; no spool file is left
};

struct Reprint {
  ReprintOutcome outcome = ReprintOutcome::kBadRequest;
  std::string problem;             // for a person, when not done
  std::string spool_path;          // the new spool file's host path
  std::vector<std::string> lines;  // the lines written to it
};

inline constexpr std::string_view kReprintStation = "REPRINT";

// Whether the print journal holds the voucher a reprint would print, without printing it: kDone
// when it does, else what reprint_voucher would answer, *problem saying why.
CAMBIO_RT_API ReprintOutcome journaled_voucher(void* common, std::string_view branch,
                                               std::string_view business_date,
                                               std::string_view transaction, bool narrow,
                                               std::string* problem);

// branch: 1 to 4 characters; business_date: 8 digits; transaction: 1 to 6 digits.
CAMBIO_RT_API Reprint reprint_voucher(void* common, std::string_view branch,
                                      std::string_view business_date, std::string_view transaction,
                                      bool narrow);

}  // namespace cambio::host

#endif  // CAMBIO_HOST_PRINTING_REPRINT_HPP_
