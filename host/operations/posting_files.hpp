// The host files a posting of the module writes, made when they are missing before the posting's
// record-manager transaction begins, so that no file is ever created inside it: the counters'
// transaction numbers and the operations reversed, the accounting configuration (GLIRA133) and
// rates (GLIRA16) the posting reads, the ledger (GLIRR04), the accounting vouchers (GLIRR96), the
// vouchers waiting to be printed (printing/unprinted_vouchers.hpp: written after the posting, and
// made now so that a full disk then does not keep them from being made), and
// the movement file and the cash balances of the routing letter the posting goes with ("V" and a
// space: VANTA04 and VANTA02; "C": VANTA16 and VANTA91; "A" to "X" of the routing table: its
// movement routine's file and VANTA02; any other letter, "Z" of the day-end close among them,
// writes no movement and no balance).
//
// Each missing file is created empty (Create with key number -1: a file another process made
// meanwhile is kept); a file that is there is left as it is. The posting journal is the host's
// too but is prepared on its own (posting_journal.hpp).
#ifndef CAMBIO_HOST_OPERATIONS_POSTING_FILES_HPP_
#define CAMBIO_HOST_OPERATIONS_POSTING_FILES_HPP_

#include <string>

#include "cambio/runtime.h"

namespace cambio::host {

// 0 when every file is there; else the record manager's status of the first that cannot be
// made, and *problem says which.
CAMBIO_RT_API int prepare_posting_files(void* common, char routing_letter, std::string* problem);

}  // namespace cambio::host

#endif  // CAMBIO_HOST_OPERATIONS_POSTING_FILES_HPP_
