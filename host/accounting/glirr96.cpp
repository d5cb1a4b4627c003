// GLIRR96: closes the accounting voucher of an operation in HOST\VOUCHERS.DAT
// (voucher_record.hpp).
//
// (the arguments of GLIRR04: common area, posting-line of 404, work areas and fields of the
// caller's, teller and context fields, error-location). The voucher is the one the posting line
// names by its voucher key (branch, business date, transaction number); its lines are those the
// ledger holds under that key. They are valued in local currency by the rules of
// voucher_valuation.hpp -- foreign lines without a rate through the accounting rates of GLIRA16
// -- and the voucher's record is written with the number of lines, both totals, "B" balanced or
// "U" unbalanced, and the date and time of closing; a voucher closed before has its record
// replaced.
//
// An unbalanced voucher sets the common area's error-flag "1" and the error log gets both totals
// and the lines that could not be valued; so does a ledger that cannot be read or a voucher
// record the file does not take. The routine never sets error-flag "0". It keeps nothing
// between calls: every file is opened and closed on each.
#include <fmt/format.h>

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "host/accounting/accounting_rate_record.hpp"
#include "host/accounting/ledger_record.hpp"
#include "host/accounting/posting_line.hpp"
#include "host/accounting/voucher_record.hpp"
#include "host/accounting/voucher_valuation.hpp"
#include "host/files/keyed_file.hpp"
#include "host/system/error_log_line.hpp"
#include "host/system/noted_problems.hpp"
#include "host/system/record_manager_names.hpp"
#include "records/common_area.hpp"
#include "runtime/clock.hpp"

namespace {

namespace fields = cambio::fields;
namespace host = cambio::host;
namespace pl = cambio::host::posting_line;
namespace ledger = cambio::host::ledger;
namespace voucher = cambio::host::voucher;
namespace rates = cambio::host::accounting_rate;

constexpr std::string_view kRoutine = "GLIRR96";

// The voucher's ledger records, in line order; the record-manager status.
int read_voucher_lines(void* common, const std::string& voucher_key,
                       std::vector<std::string>& records) {
  host::KeyedFile file(ledger::kFile);
  int status = file.open_existing(common, RECMGR_MODE_READ_ONLY);
  if (status == RECMGR_STATUS_FILE_NOT_FOUND) return RECMGR_STATUS_OK;
  std::string record(ledger::kLength, ' ');
  if (status == RECMGR_STATUS_OK) {
    status = file.read_greater_or_equal(common, 0, voucher_key + "000", record);
  }
  while (status == RECMGR_STATUS_OK &&
         fields::read(fields::ConstRecord(record), ledger::kVoucherKey) == voucher_key) {
    records.push_back(record);
    status = file.read_next(common, record);
  }
  file.close(common);
  return status == RECMGR_STATUS_END_OF_FILE ? RECMGR_STATUS_OK : status;
}

// The accounting rates of GLIRA16's file, each read once per call.
class RateFile {
 public:
  host::AccountingRate operator()(void* common, std::string_view branch,
                                  std::string_view currency) {
    const std::string key = std::string(branch) + std::string(currency);
    auto [at, added] = known_.try_emplace(key);
    if (added) at->second = read(common, key);
    return at->second;
  }
  void close(void* common) { file_.close(common); }

 private:
  host::AccountingRate read(void* common, const std::string& key) {
    int status = file_.open_existing(common, RECMGR_MODE_READ_ONLY);
    if (status == RECMGR_STATUS_FILE_NOT_FOUND) return {};
    std::string record(rates::kLength, ' ');
    if (status == RECMGR_STATUS_OK) status = file_.read_equal(common, 0, key, record);
    if (status == RECMGR_STATUS_KEY_NOT_FOUND) return {};
    if (status != RECMGR_STATUS_OK) {
      return {std::nullopt, fmt::format("the accounting rates cannot be read: status {}",
                                        host::status_with_name(status))};
    }
    const fields::ConstRecord found(record);
    const std::span<const char> rate_bytes =
        found.field(cambio::records::accounting_rate::accounting_rate.offset,
                    cambio::records::accounting_rate::accounting_rate.width());
    if (!fields::packed::is_clean(rate_bytes,
                                  cambio::records::accounting_rate::accounting_rate.digits)) {
      return {std::nullopt,
              fmt::format("the accounting rate of {} is no packed decimal", host::printable(key))};
    }
    return {fields::read(found, cambio::records::accounting_rate::accounting_rate), {}};
  }

  host::KeyedFile file_{rates::kFile};
  std::map<std::string, host::AccountingRate> known_;
};

std::string voucher_record(const std::string& voucher_key, const host::VoucherTotals& totals) {
  std::string record(voucher::kLength, ' ');
  const fields::Record out(record.data(), record.size());
  fields::write(out, voucher::kVoucherKey, voucher_key);
  fields::write(out, voucher::kLineCount, std::int64_t{totals.lines});
  fields::write(out, voucher::kDebitTotal, totals.debit);
  fields::write(out, voucher::kCreditTotal, totals.credit);
  fields::write(out, voucher::kState,
                totals.balanced() ? voucher::kBalanced : voucher::kUnbalanced);
  cambio::rt::current_date(record.data() + voucher::kClosingDate.offset);
  cambio::rt::current_time(record.data() + voucher::kClosingTime.offset);
  return record;
}

// Writes the voucher's record, in place of the one there; the record-manager status.
int write_voucher(void* common, const std::string& record) {
  host::KeyedFile file(voucher::kFile);
  int status = file.open(common);
  if (status == RECMGR_STATUS_OK) status = file.insert(common, record);
  if (status == RECMGR_STATUS_DUPLICATE_KEY) status = file.update(common, record);
  file.close(common);
  return status;
}

}  // namespace

extern "C" CAMBIO_RT_API int GLIRR96(void* common, void* posting_line, void* /*work_area_976*/,
                                     void* /*work_area_208*/, void* /*binary_field*/,
                                     void* /*field_8*/, void* /*work_field_80*/,
                                     void* /*teller_name*/, void* /*posting_context*/,
                                     void* /*context_code*/, void* /*context_area_2*/,
                                     void* /*context_area_1*/, void* /*context_reference*/,
                                     void* /*field_8_again*/, void* /*field_8_last*/,
                                     void* /*error_location*/) {
  const fields::ConstRecord line(posting_line, pl::kLength);
  const std::string voucher_key = pl::voucher_key(line);
  const std::string named = fmt::format(
      "voucher {} {} {}", host::printable(voucher_key.substr(0, 4)),
      host::printable(voucher_key.substr(4, 8)), host::printable(voucher_key.substr(12)));
  std::vector<std::string> problems;

  std::vector<std::string> records;
  int status = read_voucher_lines(common, voucher_key, records);
  if (status != RECMGR_STATUS_OK) {
    problems.push_back(fmt::format("{} cannot be closed: the ledger cannot be read: status {}",
                                   named, host::status_with_name(status)));
  } else {
    RateFile rate_file;
    const host::VoucherTotals totals =
        host::value_voucher(records, [&](std::string_view branch, std::string_view currency) {
          return rate_file(common, branch, currency);
        });
    rate_file.close(common);
    status = write_voucher(common, voucher_record(voucher_key, totals));
    if (status != RECMGR_STATUS_OK) {
      problems.push_back(fmt::format("{} cannot be recorded among the vouchers: status {}", named,
                                     host::status_with_name(status)));
    }
    if (!totals.balanced()) {
      std::string text =
          fmt::format("{} is unbalanced: debit {}, credit {}, {} lines", named,
                      totals.debit.to_string(), totals.credit.to_string(), totals.lines);
      for (const std::string& problem : totals.problems) text += "; " + problem;
      problems.push_back(std::move(text));
    }
  }
  if (problems.empty()) return 0;
  fields::write(fields::Record(common, cambio::records::common_area::kLength),
                cambio::records::common_area::error_flag, "1");
  for (const std::string& problem : problems) {
    host::write_error_log_line(common, kRoutine, problem);
    host::note_problem(host::ProblemKind::kFailure, kRoutine, problem);
  }
  return 0;
}
