// The journal step of the posting routines: a copy of every record they write goes into the
// host's posting journal when the common area's journal-switch is "1".
//
// The journal file is the host's: its path, the data length of every call, the key number and
// the position block are fields of the common area, so a journal that another routine opened
// and left open, or closed, is seen through status 3 and opened again. An owner (a posting
// routine's private data) keeps whether it opened the journal itself. Failures are reported
// to the operator under the label "INTEGRA1". An entry that could not be written (the Open or
// the Insert failed) is a failed step of the posting (failed_posting_step.hpp): error-flag
// becomes "1", since a committed operation without its copy in the books' audit trail is no
// sound posting, and the posting goes on to its end, which the host then undoes whole. A Close
// that fails is reported only: every entry was written before it. A duplicate key (two entries
// in the same hundredth of a second) is taken with the next sequence, up to 99999.
#ifndef CAMBIO_MODULE_POSTING_POSTING_JOURNAL_HPP_
#define CAMBIO_MODULE_POSTING_POSTING_JOURNAL_HPP_

#include <array>
#include <span>
#include <string_view>

#include "module/frame/host_calls.hpp"
#include "module/frame/record_manager_call.hpp"
#include "records/journal_entry.hpp"

namespace cambio::fx {

class PostingJournal {
 public:
  PostingJournal();

  // One entry: target and writer are routine names (upper-cased, 10 characters), kind "00"
  // for an inserted record and "01" for an updated one. Nothing is done unless journal-switch
  // is "1". True when the entry could not be written (reported, error-flag "1").
  bool write(void* common, std::string_view target, std::string_view writer, std::string_view kind,
             std::span<const char> data);

  // Closes the journal when the owner opened it and journal-switch is "1"; status 3 counts as
  // closed already. True when a failure was reported.
  bool close(void* common);

  bool is_open() const { return open_; }

 private:
  bool open(void* common);
  // An entry not written: a failed step of the posting.
  void fail(void* common, std::int16_t operation);
  void report(void* common, std::int16_t operation);
  int call(void* common, std::int16_t operation, char* data, char* key_buffer);

  bool open_ = false;
  std::array<char, records::journal_entry::kLength> entry_;
  char label_[8];
  Binary16Field status_;
  Keplr31 keplr31_;
  RecordManager record_manager_;
  RtToupper upcase_;
};

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_POSTING_POSTING_JOURNAL_HPP_
