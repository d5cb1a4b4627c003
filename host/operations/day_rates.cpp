/*
 * Stores and lists exchange rates in one keyed file, through two operations that each open and
 * close it themselves. image lays a DayRate out as the fixed-length record that set_rate inserts
 * or updates, and read_rate turns such a record back into a DayRate for rates_of_day. The two must
 * agree field by field. Both operations pass record-manager statuses back to the caller.
 */
#include "host/operations/day_rates.hpp"

#include "cambio/recmgr.h"
#include "host/files/keyed_file.hpp"
#include "runtime/fields/copy.hpp"

namespace cambio::host::day_rates {
namespace {

namespace dr = records::day_rate;

std::string image(const DayRate& rate) {
  std::string record(dr::kLength, ' ');
  const fields::Record r(record.data(), record.size());
  fields::write(r, dr::branch_code, rate.branch);
  fields::write(r, fields::as_text(dr::rate_date), rate.date);
  fields::write(r, fields::as_text(dr::currency_code), rate.currency);
  fields::write(r, dr::buy_rate, rate.buy);
  fields::write(r, dr::sell_rate, rate.sell);
  fields::write(r, dr::set_at, rate.set_at);
  return record;
}

DayRate read_rate(std::span<const char> record) {
  const fields::ConstRecord r(record.data(), record.size());
  DayRate rate;
  // Text fields are copied at their full width; nothing is trimmed here.
  rate.branch = std::string(record.data() + dr::branch_code.offset, dr::branch_code.length);
  rate.date = std::string(record.data() + dr::rate_date.offset, dr::rate_date.width());
  rate.currency = std::string(record.data() + dr::currency_code.offset, dr::currency_code.width());
  rate.buy = fields::read(r, dr::buy_rate);
  rate.sell = fields::read(r, dr::sell_rate);
  rate.set_at = std::string(record.data() + dr::set_at.offset, dr::set_at.length);
  return rate;
}

}  // namespace

int set_rate(void* common, const DayRate& rate) {
  KeyedFile file(kFile);
  const std::string record = image(rate);
  int status = file.open(common);
  if (status != RECMGR_STATUS_OK) return status;
  status = file.insert(common, record);
  // A key that already has rates makes the insert report a duplicate; the same image then goes to
  // update, whose result replaces the status.
  if (status == RECMGR_STATUS_DUPLICATE_KEY) status = file.update(common, record);
  // The close runs even after a failed write, and its own status is returned only when the write
  // succeeded.
  const int closed = file.close(common);
  return status != RECMGR_STATUS_OK ? status : closed;
}

int rates_of_day(void* common, const std::string& branch, const std::string& date,
                 std::vector<DayRate>* rates) {
  KeyedFile file(kFile);
  std::string record(dr::kLength, ' ');
  // Branch "0101" and date "20261222" give the 12-character prefix "010120261222" of the
  // 15-character key. Nothing is padded here, so a shorter branch would shift the date.
  const std::string start = branch + date;
  int status = file.open_existing(common, RECMGR_MODE_READ_ONLY);
  // No file yet counts as a day without rates.
  if (status == RECMGR_STATUS_FILE_NOT_FOUND) return RECMGR_STATUS_OK;
  if (status != RECMGR_STATUS_OK) return status;
  status = file.read_greater_or_equal(common, 0, start, record);
  // The scan ends at the first record outside the prefix. Rates are appended, so entries already
  // in the vector stay.
  while (status == RECMGR_STATUS_OK && record.compare(0, start.size(), start) == 0) {
    rates->push_back(read_rate(record));
    status = file.read_next(common, record);
  }
  file.close(common);
  return status == RECMGR_STATUS_OK || status == RECMGR_STATUS_END_OF_FILE ? RECMGR_STATUS_OK
                                                                           : status;
}

}  // namespace cambio::host::day_rates
