// The vouchers ZUVOR08 (wide, two copies side by side) and ZUVOR12 (narrow, one copy per
// document) with every host routine they call faked: the records of one purchase at the
// counter, the host's answers, and the expected line images, print requests, print-journal
// records and usage trace, all built here from the field and column layouts.
//
//   session: station EST00042, branch 0001, business date 2022-03-05, user 00000101, audit
//            00000007, clock 2026-12-22 09:07:15.25; after the n-th call of the printer
//            routine the clock reads 10:00:30.45 plus n minutes
//   operation of branch 0021: purchase (type "01") of 1234.50 US$ at 3.45 for 4259.02,
//            transaction 123456 at box 007
#ifndef CAMBIO_TESTS_MODULE_VOUCHERS_VOUCHER_FIXTURE_HPP_
#define CAMBIO_TESTS_MODULE_VOUCHERS_VOUCHER_FIXTURE_HPP_

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/common_area_buffer.hpp"
#include "tests/support/host_double.hpp"

namespace cambio::testing::vouchers {

// Field positions, from 0.
namespace area {
inline constexpr std::size_t kStationId = 11;
inline constexpr std::size_t kBranchCode = 24;
inline constexpr std::size_t kBusinessDate = 98;
inline constexpr std::size_t kRunMode = 122;
inline constexpr std::size_t kUserCode = 165;
inline constexpr std::size_t kAuditCode = 181;
inline constexpr std::size_t kRuc = 189;
inline constexpr std::size_t kInstitutionName = 304;
inline constexpr std::size_t kAuditText = 378;
inline constexpr std::size_t kInvokingRoutine = 1239;
inline constexpr std::size_t kDocumentCode = 1364;
inline constexpr std::size_t kPrinterType = 1851;
inline constexpr std::size_t kBoxCode = 1892;
inline constexpr std::size_t kCurrentRoutine = 1898;
inline constexpr std::size_t kLocalSymbol = 1970;
inline constexpr std::size_t kErrorFlag = 2122;
inline constexpr std::size_t kAuditId = 250'459;
// The fakes keep this much of the common area as they saw it: up to error-flag.
inline constexpr std::size_t kSeen = kErrorFlag + 1;
}  // namespace area

namespace context {
inline constexpr std::size_t kLength = 512;
inline constexpr std::size_t kTransaction = 11;
inline constexpr std::size_t kBox = 23;
inline constexpr std::size_t kTeller = 29;
inline constexpr std::size_t kRoutingLetter = 484;
}  // namespace context

namespace movement {
inline constexpr std::size_t kLength = 128;
inline constexpr std::size_t kBranch = 0;
inline constexpr std::size_t kCode = 4;
inline constexpr std::size_t kDescription = 9;
inline constexpr std::size_t kGroup = 34;
inline constexpr std::size_t kType = 37;
inline constexpr std::size_t kVoucherFlag = 50;
inline constexpr std::size_t kHeaderReference = 59;
}  // namespace movement

namespace currency {
inline constexpr std::size_t kLength = 64;
inline constexpr std::size_t kCode = 4;
inline constexpr std::size_t kName = 7;
inline constexpr std::size_t kSymbol = 27;
}  // namespace currency

namespace amounts {
inline constexpr std::size_t kLength = 149;
inline constexpr std::size_t kBranch = 0;
inline constexpr std::size_t kCurrency = 12;
inline constexpr std::size_t kType = 15;
inline constexpr std::size_t kForeign = 21;
inline constexpr std::size_t kRate = 29;
inline constexpr std::size_t kLocal = 38;
inline constexpr std::size_t kDocumentType = 46;
inline constexpr std::size_t kDocumentNumber = 48;
inline constexpr std::size_t kCustomer = 58;
inline constexpr std::size_t kTransaction = 122;
}  // namespace amounts

namespace request {
inline constexpr std::size_t kLength = 748;
inline constexpr std::size_t kLine = 200;
inline constexpr std::size_t kLineLength = 300;
inline constexpr std::size_t kFunction = 500;
}  // namespace request

inline constexpr std::size_t kCommonLength = 250'542;
inline constexpr std::size_t kJournalLength = 567;
inline constexpr std::size_t kTraceLength = 328;

// The bytes of the host's records that the routines use: user record up to the printer type at
// 9, branch note up to the end of its note, branch parameters up to the copy count, the
// printer-assignment record as far as it is laid out.
inline constexpr std::size_t kUserRecordUsed = 10;
inline constexpr std::size_t kUserPrinterType = 9;
inline constexpr std::size_t kNoteRecordUsed = 64;
inline constexpr std::size_t kNote = 4;
inline constexpr std::size_t kParametersUsed = 26;
inline constexpr std::size_t kCopies = 24;
inline constexpr std::size_t kAssignmentLength = 151;

inline constexpr const char* kStartClock = "2026122209071525";
inline constexpr std::string_view kStartTime = "09071525";
inline constexpr std::string_view kClockDate = "20261222";

std::string padded(std::string_view text, std::size_t width, char fill = ' ');
std::string digits(std::size_t value, std::size_t width);
void put(std::string& record, std::size_t offset, std::string_view bytes);

// Packed decimal of `digits` digits, `decimals` of them after the point, sign C or D:
// "-15.24" in 15 digits with 2 decimals is 00 00 00 00 00 01 52 4D.
std::string pk(std::string_view value, std::size_t digits, std::size_t decimals);

// The clock after the n-th call of the printer routine, HHMMSScc.
std::string time_after(std::size_t printer_calls);

// A line of `width` columns, written by column from 1.
class Line {
 public:
  explicit Line(std::size_t width) : text_(width, ' ') {}
  Line& at(std::size_t column, std::string_view text);
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

// The record against its expected image, byte for byte; in the spans a positive packed sign F
// stands for the C of the image. A failure lists the differing runs of bytes.
struct Span {
  std::size_t offset;
  std::size_t width;
};
::testing::AssertionResult same_record(std::string actual, const std::string& expected,
                                       const std::vector<Span>& signs = {});
// The packed fields of the print-journal record whose positive sign is the writer's choice.
const std::vector<Span>& journal_signs();

// How the edited fields show on the voucher; the default is the sample operation.
struct Shown {
  std::string date = " 5/03/2022";
  std::string time = " 9:07";
  std::string transaction_short = "23,456";
  std::string transaction_long = "123,456 ";
  std::string foreign = "************1,234.50";
  std::string local = "************4,259.02";
  std::string rate_spaces = "      3.45000";
  std::string rate_stars = "******3.45000";
  bool ruc = true;
  bool training = false;
  bool note = true;
};

enum class Voucher { kWide, kNarrow };

struct Reply {
  std::string status;
  std::string record;  // empty: the buffer is left as it is
};

class VoucherTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A case of a table: both routines back at their initial values, the sample records and
  // session, the host's default answers, a clean trail and the start clock.
  void start_case();

  int run_wide();
  int run_narrow();
  int run(Voucher voucher) { return voucher == Voucher::kWide ? run_wide() : run_narrow(); }

  void set_common(std::size_t offset, std::string_view bytes);
  std::string common_field(std::size_t offset, std::size_t width) const;
  void set_clock(std::string_view hhmmsscc);  // the clock at the start of a call

  // What the routine did: its calls and cancels in order ("KEPLA06 00005", "Fendralock 01",
  // "Zuvor12", "cancel X"), the requests and records it handed over.
  std::vector<std::string> trail() const;
  std::vector<std::string> requests() const;
  std::vector<std::string> printed_lines() const;  // line fields of the "01" requests
  std::vector<std::string> journal() const;

  // Expected images. Lines are 300 columns, as in the request's line field.
  std::vector<std::string> wide_lines(const Shown& shown) const;
  std::vector<std::string> narrow_lines(const Shown& shown, bool copy_mark) const;
  // The lines of each document as sent with "01", the document ending with "98".
  std::vector<std::string> expected_requests(const std::vector<std::vector<std::string>>& documents,
                                             Voucher voucher) const;
  // The records of the first `journaled` lines sent.
  std::vector<std::string> expected_journal(const std::vector<std::vector<std::string>>& documents,
                                            std::size_t journaled, Voucher voucher) const;
  std::string expected_trace(std::string_view name, std::size_t printer_calls) const;
  // The calls of a voucher whose documents have these numbers of lines, all journaled but the
  // failed one when `failed` is set.
  std::vector<std::string> expected_trail(Voucher voucher, const std::vector<std::size_t>& lines,
                                          bool failed = false, bool narrow_first = false) const;

  // The narrow voucher in `copies` copies: the first without the copy mark.
  std::vector<std::vector<std::string>> narrow_documents(const Shown& shown,
                                                         std::size_t copies) const;

  // Printer-assignment records: the 8-character-key layout with `printer` at 43, and the
  // 12-character-key layout with `printer` at 47 and other bytes at 43.
  static std::string station_record(std::string_view key, std::string_view printer);
  static std::string user_record(std::string_view key, std::string_view printer);

  CommonAreaBuffer common_;
  std::string context_;
  std::string movement_;
  std::string currency_;
  std::string amounts_;
  std::string note_;
  HostDouble host_;

  // The host's answers.
  std::string user_answer_;  // bytes 0-9 written by KEPLA06; empty: buffer left as it is
  std::string user_status_ = "0000000";
  std::string note_status_ = "0000000";
  bool note_written_ = true;
  std::string copies_answer_ = "01";  // empty: VANTA73 leaves the buffer and says "0000004"
  std::map<std::string, Reply> station_replies_;
  std::map<std::string, Reply> user_replies_;
  std::string journal_status_ = "0000000";
  std::size_t failing_call_ = 0;  // the printer call that reports a failure; 0: none
  bool printer_leaves_values_ = false;
  // Settled on by the lookup, and its calls.
  std::string printer_ = "P1";
  std::vector<std::string> lookup_trail_ = {"KEPLA54 00005", "KEPLA54 00001", "KEPLA118 00001"};

  std::size_t printer_calls_ = 0;
  std::string start_time_ = std::string(kStartTime);
  std::vector<std::array<void*, 5>> zuvor12_arguments_;

 private:
  void set_up_records();
  void fake_the_host();
  std::string request_image(std::string_view line, std::string_view function,
                            std::string_view document_code, std::string_view unset) const;
  std::string journal_record(Voucher voucher, std::size_t counter, std::string_view line,
                             std::string_view time, std::string_view request_values) const;
};

// The usage trace against its expected image; the three counters (inserts, updates, deletes)
// need only be seven digits each.
::testing::AssertionResult same_trace(const std::string& actual, std::string expected);

// What the printer routine leaves in a request on its n-th call when it leaves anything.
void leave_values(char* request, std::size_t printer_call);

}  // namespace cambio::testing::vouchers

#endif  // CAMBIO_TESTS_MODULE_VOUCHERS_VOUCHER_FIXTURE_HPP_
