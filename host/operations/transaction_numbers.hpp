// The transaction numbers of a branch's counters, HOST\TRANSNUM.DAT: the last number each counter
// gave on each business date, so that every posting takes the next one inside its own
// record-manager transaction and no number is ever given twice.
//
//   offset 0   width 4   branch
//          4         8   business date, YYYYMMDD
//          12        1   counter, "1" to "9"
//          13        6   the last transaction number given: the counter's digit, then five
//
// Key 0, unique: positions 1 to 13. A counter's numbers run 1 00001, 1 00002... (counter 1),
// 2 00001... (counter 2) through the day, so counters never share one.
//
// take_transaction_number reads the counter's record and writes it back with the next number,
// inside the caller's transaction: the number is the caller's once the transaction ends, and
// given back when it is aborted (the next posting takes it again). Two postings of one counter at
// once cannot both take a number: the second one's write meets the first one's (80, the record
// changed since it was read; 84, the first one's transaction holds the file or the record; or 5,
// both made the day's record), and it must abort its transaction and try again; it then reads
// the number the first one took.
//
// A day without a record -- the first posting of the counter's day, or a root whose postings
// were numbered from the ledger before this file was kept -- starts after the highest number
// the ledger holds for the counter that day (HOST\LEDGER.DAT, where every posting has its
// voucher): one keyed read of the ledger, once per counter and day.
#ifndef CAMBIO_HOST_OPERATIONS_TRANSACTION_NUMBERS_HPP_
#define CAMBIO_HOST_OPERATIONS_TRANSACTION_NUMBERS_HPP_

#include <cstddef>
#include <string>
#include <string_view>

#include "cambio/runtime.h"
#include "host/files/host_file_layout.hpp"

namespace cambio::host::transaction_numbers {

inline constexpr std::size_t kLength = 19;
inline constexpr std::size_t kKeyLength = 13;
inline constexpr KeySegment kKey[] = {{1, kKeyLength, 0}};
inline constexpr HostFileLayout kFile{"HOST\\TRANSNUM.DAT", kLength, 1024, kKey};

inline constexpr int kLastOfDay = 99'999;

struct TakenNumber {
  // 0: taken. 80, 84, 85 and 5: another posting of the counter took a number meanwhile or holds
  // the file: abort the transaction and try again. Any other: the record manager's status of a
  // file that cannot be used (problem says which).
  int status = 0;
  std::string transaction;   // six digits, when taken
  bool from_ledger = false;  // the day's first number, counted on from the ledger
  std::string problem;       // for a person, when not taken
};

// Whether a status of take_transaction_number means "another posting was first: try again".
CAMBIO_RT_API bool taken_meanwhile(int status);

// counter 1 to 9; branch 4 characters; date YYYYMMDD. The file must be there (prepare it before
// the transaction: prepare_transaction_numbers). Every number of the day given (99999) answers
// status 0 without a number, and problem says so.
CAMBIO_RT_API TakenNumber take_transaction_number(void* common, std::string_view branch,
                                                  std::string_view date, int counter);

// Makes the file when it is missing; a status, 0 when it is there.
CAMBIO_RT_API int prepare_transaction_numbers(void* common);

}  // namespace cambio::host::transaction_numbers

#endif  // CAMBIO_HOST_OPERATIONS_TRANSACTION_NUMBERS_HPP_
