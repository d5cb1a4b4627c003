// GLIRR04: posts one accounting line of an operation to the host's ledger HOST\LEDGER.DAT
// (ledger_record.hpp).
//
// (common area, posting-line of 404, work area of 976, work area of 208, binary field of 2,
// field of 8, work field of 80, teller-name of 25, posting-context of 88, context-code of 3,
// context-area-2 of 20, context-area-1 of 17, context-reference of 10, field of 8, field of 8,
// error-location of 8). The work areas and fields 3 to 7, 14 and 15 are the caller's and are
// never read or written; the teller, context and error-location fields are not needed here.
//
// The line is written as the next line of its voucher (the line's branch, business date and
// transaction number): one after the voucher's last line on file, from 001 up to 999. A line
// the ledger does not take -- one of posting_line_check.hpp's, the 1000th line of a voucher, a
// write the record manager refuses -- is not written: the common area's error-flag becomes "1"
// and the error log says why. The routine never sets error-flag "0": a flag one line raised
// stays up for the lines after it. It is cancelled after every call and keeps nothing between
// calls: the ledger is opened and closed on each.
#include <fmt/format.h>

#include <span>
#include <string>
#include <string_view>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "host/accounting/ledger_record.hpp"
#include "host/accounting/posting_line.hpp"
#include "host/accounting/posting_line_check.hpp"
#include "host/files/keyed_file.hpp"
#include "host/system/error_log_line.hpp"
#include "host/system/listing_text.hpp"
#include "host/system/noted_problems.hpp"
#include "host/system/record_manager_names.hpp"
#include "records/common_area.hpp"

namespace {

namespace fields = cambio::fields;
namespace host = cambio::host;
namespace pl = cambio::host::posting_line;
namespace rpl = cambio::records::posting_line;
namespace ledger = cambio::host::ledger;

constexpr std::string_view kRoutine = "GLIRR04";
// Tries of an insert that another process's line for the same voucher took the number of.
constexpr int kNumberTries = 20;

struct LastLine {
  int status = RECMGR_STATUS_OK;
  int number = 0;  // 0: the voucher has no line on file
};

LastLine last_line(void* common, host::KeyedFile& file, const std::string& voucher_key) {
  std::string record(ledger::kLength, ' ');
  const std::string highest = voucher_key + fmt::format("{:03}", ledger::kLastLineNumber);
  const int status = file.read_less_or_equal(common, 0, highest, record);
  if (status == RECMGR_STATUS_END_OF_FILE) return {};
  if (status != RECMGR_STATUS_OK) return {status, 0};
  const fields::ConstRecord found(record.data(), record.size());
  if (fields::read(found, ledger::kVoucherKey) != voucher_key) return {};
  return {RECMGR_STATUS_OK, static_cast<int>(fields::read(found, ledger::kLineNumber).to_int64())};
}

// Writes the line as the next of its voucher; empty when done, else why it was not written.
std::string post(void* common, host::KeyedFile& file, std::span<const char> line,
                 const std::string& voucher_key) {
  int status = file.open(common);
  if (status != RECMGR_STATUS_OK) {
    return fmt::format("the ledger cannot be opened: status {}", host::status_with_name(status));
  }
  for (int tries = 0; tries < kNumberTries; ++tries) {
    const LastLine last = last_line(common, file, voucher_key);
    if (last.status != RECMGR_STATUS_OK) {
      return fmt::format("the ledger {} cannot be read: status {}", file.host_path(),
                         host::status_with_name(last.status));
    }
    if (last.number >= ledger::kLastLineNumber) {
      return fmt::format("the voucher has {} lines already", ledger::kLastLineNumber);
    }
    status = file.insert(common, ledger::record_of(line, last.number + 1));
    if (status != RECMGR_STATUS_DUPLICATE_KEY) break;
  }
  if (status == RECMGR_STATUS_OK) return {};
  return fmt::format("the ledger {} does not take it: status {}", file.host_path(),
                     host::status_with_name(status));
}

}  // namespace

extern "C" CAMBIO_RT_API int GLIRR04(void* common, void* posting_line, void* /*work_area_976*/,
                                     void* /*work_area_208*/, void* /*binary_field*/,
                                     void* /*field_8*/, void* /*work_field_80*/,
                                     void* /*teller_name*/, void* /*posting_context*/,
                                     void* /*context_code*/, void* /*context_area_2*/,
                                     void* /*context_area_1*/, void* /*context_reference*/,
                                     void* /*field_8_again*/, void* /*field_8_last*/,
                                     void* /*error_location*/) {
  const std::span<const char> line(static_cast<const char*>(posting_line), pl::kLength);
  const fields::ConstRecord record(line);
  const std::string voucher_key = pl::voucher_key(record);
  std::string problem = host::posting_line_refusal(record).value_or("");
  if (problem.empty()) {
    host::KeyedFile ledger_file(ledger::kFile);
    problem = post(common, ledger_file, line, voucher_key);
    ledger_file.close(common);
  }
  if (problem.empty()) return 0;

  fields::write(fields::Record(common, cambio::records::common_area::kLength),
                cambio::records::common_area::error_flag, "1");
  const std::string_view account = host::trimmed_text(fields::read(record, rpl::account));
  const std::string text =
      fmt::format("the posting line of voucher {} {} {} (account {}) is not posted: {}",
                  voucher_key.substr(0, 4), voucher_key.substr(4, 8), voucher_key.substr(12),
                  account.empty() ? "blank" : account, problem);
  host::write_error_log_line(common, kRoutine, text);
  host::note_problem(host::ProblemKind::kFailure, kRoutine, host::printable(text));
  return 0;
}
