// The reversals a branch posted, read back for a listing. A reversal adds no record to the
// operations file (the module marks the operation it reverses "2", reversed); which operation
// each one reversed is in HOST\REVERSAL.DAT, and when and by whom it was posted in the movement
// legs it wrote (HOST\MOVES\*.DAT: their transaction number, business date, user and time).
#ifndef CAMBIO_APPS_CAMBIO_TELLER_REVERSALS_POSTED_HPP_
#define CAMBIO_APPS_CAMBIO_TELLER_REVERSALS_POSTED_HPP_

#include <string>
#include <vector>

namespace cambio::app {

struct PostedReversal {
  std::string date;         // the reversal's business date, YYYYMMDD
  std::string transaction;  // the reversal's own number
  std::string reversed_date;
  std::string reversed_transaction;
  // From the reversal's first movement leg: its time (HHMMSScc) and its teller's user code;
  // empty when no leg of it is on file (a reversal of the day-end close writes none).
  std::string time;
  std::string user_code;
};

struct PostedReversals {
  std::vector<PostedReversal> reversals;  // in the order of HOST\REVERSAL.DAT's key
  int status = 0;  // the record manager's status of a file that could not be read, else 0
};

// The reversals of branch whose own date is from..to (either end empty: open). common is the
// session's common area.
PostedReversals reversals_posted(void* common, const std::string& branch, const std::string& from,
                                 const std::string& to);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_TELLER_REVERSALS_POSTED_HPP_
