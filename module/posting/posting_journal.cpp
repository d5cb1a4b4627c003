/*
 * Copies each record it is given into the host's posting journal and reports record manager
 * failures to the operator. write() builds the entry, has open() open the file when needed, and
 * repeats the insert until the record manager accepts the entry or refuses it for good. Every
 * request goes through call(), which leaves its result in status_ for the caller to test. The
 * entry buffer, status_ and open_ belong to the object, while the path, position block, key number
 * and data length are taken from the common area.
 */
#include "module/posting/posting_journal.hpp"

#include <algorithm>
#include <cstring>

#include "cambio/recmgr.h"
#include "module/frame/error_path.hpp"
#include "module/frame/field_bytes.hpp"
#include "module/posting/failed_posting_step.hpp"
#include "records/common_area.hpp"
#include "runtime/clock.hpp"
#include "runtime/fields/copy.hpp"

namespace cambio::fx {
namespace {

namespace ca = records::common_area;
namespace je = records::journal_entry;

constexpr std::string_view kLabel = "INTEGRA1";
constexpr std::int64_t kLastSequence = 99999;

bool journal_on(void* common) { return *at(common, ca::journal_switch.offset) == '1'; }

}  // namespace

PostingJournal::PostingJournal() {
  entry_.fill(' ');
  std::memcpy(label_, kLabel.data(), sizeof label_);
}

bool PostingJournal::write(void* common, std::string_view target, std::string_view writer,
                           std::string_view kind, std::span<const char> data) {
  if (!journal_on(common)) return false;
  const fields::Record entry(entry_.data(), entry_.size());
  const fields::ConstRecord area(common, ca::kLength);
  // Each turn of the outer loop rebuilds the entry with a fresh stamp and sequence 0; the inner
  // loop keeps the stamp and only raises the sequence.
  for (;;) {
    fields::write(entry, je::journal_target, target);
    fields::write(entry, je::journal_writer, writer);
    upcase_(common, entry_.data() + je::journal_target.offset, 10);
    upcase_(common, entry_.data() + je::journal_writer.offset, 10);
    fields::write(entry, fields::as_text(je::journal_kind), kind);
    fields::write(entry, je::journal_sequence, 0);
    rt::current_date(entry_.data() + je::entry_date.offset);
    rt::current_time(entry_.data() + je::entry_time.offset);
    // Data longer than the entry's data field is cut. Shorter data is padded with blanks, so
    // nothing of the previous entry stays behind in the reused buffer.
    const std::size_t length = std::min(data.size(), je::data.length);
    std::memcpy(entry_.data() + je::data.offset, data.data(), length);
    std::fill_n(entry_.data() + je::data.offset + length, je::data.length - length, ' ');

    if (!open_ && !open(common)) return true;
    fields::copy(entry, je::audit_id, area, ca::audit_id);
    fields::write(entry, je::user_code, fields::read(area, ca::user_code));
    fields::write(entry, je::audit_code, fields::read(area, ca::audit_code));

    for (;;) {
      call(common, RECMGR_OP_INSERT, entry_.data(), entry_.data());
      const std::int16_t status = status_.get();
      if (status == RECMGR_STATUS_OK) return false;
      if (status == RECMGR_STATUS_FILE_NOT_OPEN) {
        // Another routine closed the journal (or never opened it on this block): open it
        // again, with a new stamp.
        open_ = false;
        break;
      }
      // The first entry of a stamp goes in with sequence 0; a second one with the same stamp is
      // refused at 0 and tried again with 1. A duplicate at 99999 falls through to fail().
      const std::int64_t sequence = fields::read(entry, je::journal_sequence).to_int64();
      if (status == RECMGR_STATUS_DUPLICATE_KEY && sequence < kLastSequence) {
        fields::write(entry, je::journal_sequence, sequence + 1);
        continue;
      }
      fail(common, RECMGR_OP_INSERT);
      return true;
    }
  }
}

bool PostingJournal::close(void* common) {
  if (!open_ || !journal_on(common)) return false;
  call(common, RECMGR_OP_CLOSE, entry_.data(), at(common, ca::journal_path.offset));
  // Cleared before the status is looked at, so that even after a failed Close the next write()
  // opens the file again.
  open_ = false;
  const std::int16_t status = status_.get();
  if (status == RECMGR_STATUS_OK || status == RECMGR_STATUS_FILE_NOT_OPEN) return false;
  report(common, RECMGR_OP_CLOSE);
  return true;
}

bool PostingJournal::open(void* common) {
  fields::write(fields::Record(common, ca::kLength), ca::journal_key_number, 0);
  call(common, RECMGR_OP_OPEN, entry_.data(), at(common, ca::journal_path.offset));
  if (status_.get() != RECMGR_STATUS_OK) {
    fail(common, RECMGR_OP_OPEN);
    return false;
  }
  open_ = true;
  return true;
}

void PostingJournal::fail(void* common, std::int16_t operation) {
  fail_posting_step(keplr31_, common, label_, kLabel, operation, status_.get());
}

void PostingJournal::report(void* common, std::int16_t operation) {
  report_record_manager_failure(keplr31_, common, label_, kLabel, operation, status_.get());
}

int PostingJournal::call(void* common, std::int16_t operation, char* data, char* key_buffer) {
  Binary16Field code;
  code.set(operation);
  // The data length is the host's journal-length; the record manager never gets more than the
  // entry holds, whatever that field says.
  char* length = at(common, ca::journal_length.offset);
  Binary16Field bounded;
  const std::int16_t wanted = fields::read(fields::ConstRecord(length, 2), fields::Binary16{0});
  // A length of -1 goes out as 0 and one above kLength as kLength, both through a local copy, so
  // this correction does not touch the host's field. A length in range is passed as the host's own
  // field.
  if (wanted < 0 || wanted > static_cast<std::int16_t>(je::kLength)) {
    bounded.set(std::clamp<std::int64_t>(wanted, 0, je::kLength));
    length = bounded.data();
  }
  return record_manager_(common, code.data(), status_.data(),
                         at(common, ca::journal_position_block.offset), data, length, key_buffer,
                         at(common, ca::journal_key_number.offset));
}

}  // namespace cambio::fx
