// What a posting leaves in the record files, read straight from the record manager, all from
// one committed state of the root: every operation on the operations file with all of its
// records -- its four ledger lines and closed voucher, its two movement legs, its journal
// entries -- and no record of an operation that is not there; the day's ledger balanced in
// every currency; the teller's cash balances the sum of the legs, each journaled once per leg;
// no transaction number on file twice or above the last one counter 1 gave. The posting
// kill and full-disk tests audit the root after every stop.
#ifndef CAMBIO_TESTS_APPS_POSTING_AUDIT_HPP_
#define CAMBIO_TESTS_APPS_POSTING_AUDIT_HPP_

#include <map>
#include <string>
#include <vector>

namespace cambio::testing {

// Where the file-location table of the current root puts the files a purchase writes.
struct PostingFiles {
  std::string operations = "C:\\CAMBIO\\DATA\\ZUVOA02.DAT";
  std::string ledger = "HOST\\LEDGER.DAT";
  std::string vouchers = "HOST\\VOUCHERS.DAT";
  std::string legs = "HOST\\MOVES\\VANTA04.DAT";
  std::string balances = "HOST\\CASHBAL.DAT";
  std::string journal = "HOST\\JOURNAL.DAT";
};

PostingFiles posting_files();

// The records a purchase writes, all read from one committed state of the current root.
struct Books {
  std::vector<std::string> operations, ledger, vouchers, legs, balances, journal, numbers;
  std::string problem;  // a file that could not be read
};

Books read_books(const PostingFiles& files);

// What the books show: each finding is keyed by what it is about (a transaction, a currency of
// the ledger, a cash balance), so that a stop's new findings can be told from older ones.
struct Audit {
  std::map<std::string, int> operations;  // transaction -> times on the operations file
  std::map<std::string, std::string> half_posted;
  std::map<std::string, std::string> reused;
  std::string problem;

  std::string described() const;
};

// The books audited; counter 1's numbers of the day `date` are checked against its last given.
Audit audit(const Books& books, const std::string& date = "20261222");

// The findings of `now` that `before` did not have.
std::map<std::string, std::string> new_findings(const std::map<std::string, std::string>& before,
                                                const std::map<std::string, std::string>& now);

// The findings one a line, each indented.
std::string joined(const std::map<std::string, std::string>& findings);

}  // namespace cambio::testing

#endif  // CAMBIO_TESTS_APPS_POSTING_AUDIT_HPP_
