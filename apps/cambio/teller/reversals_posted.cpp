/*
 * Gathers a branch's reversals in two passes. The first reads the reversals file, keeps those in
 * the period and indexes them by date and number. The second goes through the movement files and
 * uses that index to add the time and user code, which the first pass does not supply. A read
 * failure ends the work with its status in the result.
 */
#include "apps/cambio/teller/reversals_posted.hpp"

#include <map>
#include <span>
#include <string_view>

#include "cambio/recmgr.h"
#include "host/cash/movement_files.hpp"
#include "host/files/record_walk.hpp"
#include "host/operations/reversals.hpp"
#include "records/movement.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::app {
namespace {

namespace mr = records::movement;

// A file that does not exist counts as one without records, not as a failure.
bool readable(int status) {
  return status == RECMGR_STATUS_OK || status == RECMGR_STATUS_FILE_NOT_FOUND;
}

std::string field_text(std::span<const char> record, const fields::Zoned& field) {
  return std::string(fields::read(fields::ConstRecord(record), fields::as_text(field)));
}

}  // namespace

PostedReversals reversals_posted(void* common, const std::string& branch, const std::string& from,
                                 const std::string& to) {
  PostedReversals posted;
  // Each reversal by its date and number, which name one posting of the branch: every counter
  // numbers its own postings of the day.
  std::map<std::string, std::size_t> by_number;
  int status =
      host::for_each_record(common, host::reversals::kFile, 0, [&](std::span<const char> record) {
        const std::string_view r(record.data(), record.size());
        if (r.substr(0, 4) != branch) return true;
        PostedReversal reversal;
        // Offsets in the record: branch at 0, reversed date at 4, reversed number at 12, own
        // number at 18, own date at 24.
        reversal.date = r.substr(24, 8);
        reversal.transaction = r.substr(18, 6);
        reversal.reversed_date = r.substr(4, 8);
        reversal.reversed_transaction = r.substr(12, 6);
        if ((!from.empty() && reversal.date < from) || (!to.empty() && reversal.date > to)) {
          return true;
        }
        // The size before push_back is the index this reversal gets; an index stays valid when the
        // vector grows.
        by_number.emplace(reversal.date + reversal.transaction, posted.reversals.size());
        posted.reversals.push_back(std::move(reversal));
        return true;
      });
  if (!readable(status)) {
    posted.status = status;
    return posted;
  }
  // With no reversals no leg could match, so the movement files are not read.
  if (posted.reversals.empty()) return posted;
  for (const host::HostFileLayout& file : host::movement::kMovementFiles) {
    status = host::for_each_record(common, file, 0, [&](std::span<const char> leg) {
      if (fields::read(fields::ConstRecord(leg), mr::operation_branch) != branch) return true;
      const auto at = by_number.find(field_text(leg, mr::business_date) +
                                     field_text(leg, mr::transaction_number));
      if (at == by_number.end()) return true;
      PostedReversal& reversal = posted.reversals[at->second];
      // Several legs may carry the same date and number; once a time is set, later legs change
      // nothing.
      if (reversal.time.empty()) {
        reversal.time = field_text(leg, mr::posting_time);
        reversal.user_code = field_text(leg, mr::user_code);
      }
      return true;
    });
    if (!readable(status)) {
      posted.status = status;
      return posted;
    }
  }
  return posted;
}

}  // namespace cambio::app
