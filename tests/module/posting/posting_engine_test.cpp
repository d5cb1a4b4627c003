// The purchase posting ZUVOR02 and the sale posting ZUVOR03 with every routine they call
// faked: the calls they make and in which order, every record they store or hand on, byte for
// byte, and the accounting lines of both account layouts with the exchange difference.
//
// The expected records are built here from their field layouts. Positive packed fields whose
// sign the layouts leave open may carry C or F; the comparison takes both where it says so.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cambio/runtime.h"
#include "module/posting/purchase_and_sale.hpp"
#include "tests/module/posting/posting_fixture.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/field_images.hpp"
#include "tests/support/host_double.hpp"

namespace {

using cambio::testing::binary16;
using cambio::testing::u16;

using cambio::testing::Arguments;
using cambio::testing::Event;
using cambio::testing::padded;

// Field positions, from 0.
namespace area {
constexpr std::size_t kPostingContext = 216;
constexpr std::size_t kRunDescription = 999;
constexpr std::size_t kCurrentRoutine = 1898;
constexpr std::size_t kPostingText = 2002;
// This two-byte field lies before record-manager-arg-8, although it is passed after it: the
// journal Open gets the one at 2061 as its eighth argument and this one as its ninth. SetUp gives
// them 4 and 3, so that an exchange of the two shows.
constexpr std::size_t kRecordManagerArg9 = 2059;
constexpr std::size_t kRecordManagerArg8 = 2061;
constexpr std::size_t kJournalSwitch = 2076;
constexpr std::size_t kHostCallerName = 2088;
constexpr std::size_t kHostCounter = 2104;
constexpr std::size_t kErrorFlag = 2122;
// From this offset on the fields lie past kSeen, so the common area recorded with a call does not
// contain them. A test that needs the journal position block reads it from the live buffer with
// common_field.
constexpr std::size_t kJournalPath = 2123;
constexpr std::size_t kJournalKeyNumber = 2167;
constexpr std::size_t kJournalPositionBlock = 2171;
// The fakes keep this much of the common area as they saw it: up to error-flag.
constexpr std::size_t kSeen = kErrorFlag + 1;
}  // namespace area

namespace context {
constexpr std::size_t kLength = 512;
constexpr std::size_t kTellerName = 29;
constexpr std::size_t kContextAmount = 84;
// A 17-byte field handed to the accounting routines as their twelfth argument, while kArea2, 20
// bytes wide, goes as the eleventh. The order of the arguments is thus not the order of the
// fields.
constexpr std::size_t kArea1 = 220;
constexpr std::size_t kContextCode = 237;
constexpr std::size_t kArea2 = 275;
constexpr std::size_t kReference = 295;
// One character that comes from the caller and stays as it is, except on an accepted day-end
// close, where the routine replaces it with Z. KEPLR999 receives it as its first argument.
constexpr std::size_t kRoutingLetter = 484;
}  // namespace context

namespace movement {
constexpr std::size_t kLength = 128;
constexpr std::size_t kDescription = 9;
constexpr std::size_t kType = 37;
// The value 'N' suppresses the accounting lines. The closing call GLIRR96 and the movement posting
// ZUVOR04 are still made.
constexpr std::size_t kAccountingFlag = 40;
}  // namespace movement

namespace operation {
// The fields below fill the 149 bytes except for the single bytes 37 and 88, which have no name
// here. The test records put a letter of their own there, so that the byte-for-byte comparison
// also shows whether the routine leaves the gaps alone.
constexpr std::size_t kLength = 149;
constexpr std::size_t kBranch = 0;
constexpr std::size_t kDate = 4;
constexpr std::size_t kCurrency = 12;
constexpr std::size_t kType = 15;
constexpr std::size_t kMovementNumber = 17;
constexpr std::size_t kForeignAmount = 21;
constexpr std::size_t kRate = 29;
constexpr std::size_t kLocalAmount = 38;
constexpr std::size_t kDocumentType = 46;
constexpr std::size_t kDocumentNumber = 48;
constexpr std::size_t kCustomerName = 58;
constexpr std::size_t kConstantCode = 89;
constexpr std::size_t kConstantText = 92;
constexpr std::size_t kConstantNumber = 112;
constexpr std::size_t kTransaction = 122;
constexpr std::size_t kUserCode = 128;
constexpr std::size_t kAuditCode = 133;
constexpr std::size_t kPostingTime = 138;
// '1' marks an operation in force and '2' one that a reversal has cancelled. A reversal changes
// this byte alone in the stored record.
constexpr std::size_t kState = 143;
constexpr std::size_t kPackedDate = 144;
}  // namespace operation

namespace accounts {
// Seven bytes of key, branch and currency, come before the first account, and an account takes 30
// bytes. The two cash accounts do not follow directly on the positions: bytes 67 to 126 lie
// between them.
constexpr std::size_t kLength = 267;
constexpr std::size_t kLocalPosition = 7;
constexpr std::size_t kForeignPosition = 37;
constexpr std::size_t kLocalCash = 127;
constexpr std::size_t kForeignCash = 157;
}  // namespace accounts

// The last field of a line is a five-byte packed date at 399, which ends the line at 404.
constexpr std::size_t kLineLength = 404;
// The entry is a header of 61 bytes, 3,500 bytes for the record and two packed codes of five
// bytes: 61 + 3500 + 10 = 3571. The record-manager calls must state this same length.
constexpr std::size_t kEntryLength = 3571;
constexpr std::size_t kEntryData = 61;
// rate-record: the operation's rate in bytes 2 to 9; accounting-rate-record: the rate at 15.
constexpr std::size_t kRateRecordRate = 2;
constexpr std::size_t kAccountingRateAt = 15;

// Overwrites bytes without moving the rest, as long as the value fits. A value running past the
// end would lengthen the record, which same_record then reports as a wrong length, and an offset
// beyond the end throws.
void put(std::string& record, std::size_t offset, std::string_view bytes) {
  record.replace(offset, bytes.size(), bytes);
}

// Takes 0 to 9 and upper-case A to F only, which is all that pk feeds it: decimal digits and the
// sign letters C, D and F.
int hex_digit(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// Packed decimal of `digits` digits, `decimals` of them after the point: "-15.24" in 15 digits
// with 2 decimals is 00 00 00 00 00 01 52 4D. `positive` is the sign half-byte of a value >= 0.
std::string pk(std::string_view value, std::size_t digits, std::size_t decimals,
               char positive = 'C') {
  const bool negative = !value.empty() && value.front() == '-';
  if (negative) value.remove_prefix(1);
  const std::size_t point = value.find('.');
  std::string whole(value.substr(0, point));
  std::string fraction(point == std::string_view::npos ? "" : value.substr(point + 1));
  // Missing decimals are filled with zeros and surplus ones are cut, not rounded: "3.756" with
  // five decimals becomes 75600, while "3.712345" with three becomes 712.
  fraction.resize(decimals, '0');
  // The integer part must not have more than digits - decimals characters. The subtraction is
  // unsigned, so a longer one would wrap to a huge count and the string constructor would throw.
  std::string nibbles = std::string(digits - decimals - whole.size(), '0') + whole + fraction;
  // The sign takes half a byte, so the number of digits has to be odd to fill whole bytes. Eight
  // digits such as 20261222 get a leading zero and become the five bytes 02 02 61 22 2C; fifteen
  // digits need none and give eight bytes.
  if (nibbles.size() % 2 == 0) nibbles.insert(0, "0");
  nibbles += negative ? 'D' : positive;
  std::string out;
  for (std::size_t i = 0; i < nibbles.size(); i += 2) {
    out += static_cast<char>(hex_digit(nibbles[i]) << 4 | hex_digit(nibbles[i + 1]));
  }
  return out;
}

std::string amount(std::string_view value) { return pk(value, 15, 2); }
std::string rate5(std::string_view value) { return pk(value, 15, 5); }
// Used for codes, times and dates alike: eight digits without decimals, five bytes when packed.
std::string code8(std::string_view digits) { return pk(digits, 8, 0); }
// The rate field of a posting line: three decimals, and +0 on lines without a rate.
std::string rate3(std::string_view value) { return pk(value, 15, 3); }
// The sign here is F and not C. same_record accepts an F in place of an expected C but not the
// reverse, so a line without a rate has to carry exactly this F.
const std::string kNoRate = pk("0", 15, 3, 'F');
const std::string kZeroAmount = amount("0");

std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    // A plain char may be signed. Without the conversion a byte from 80 up would be negative, and
    // the shift would give an index before the start of kDigits.
    const auto byte = static_cast<unsigned char>(c);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out;
}

struct Span {
  std::size_t offset;
  std::size_t width;
};

// Moves a field's position by the offset at which its record lies inside a larger one. The
// operation's rate at 29 is found at 90 in a journal entry, because the data there begin at 61.
Span shifted(Span span, std::size_t by) { return {span.offset + by, span.width}; }

// Positive packed fields that may end in C or F.
const std::vector<Span> kOperationSigns = {{operation::kRate, 8},
                                           {operation::kUserCode, 5},
                                           {operation::kAuditCode, 5},
                                           {operation::kPostingTime, 5},
                                           {operation::kPackedDate, 5}};
// In order: the amount, the rate, the user code, the audit code, the time and the date of a line
// as posting_line builds them. A packed field added there needs its span here if its sign may be C
// or F.
const std::vector<Span> kLineSigns = {{104, 8}, {112, 8}, {181, 5}, {388, 5}, {393, 5}, {399, 5}};
std::vector<Span> entry_signs() {
  // The first two spans are the codes at the end of the entry. The others are those of the
  // operation record, moved to where the entry keeps it.
  std::vector<Span> signs = {{3561, 5}, {3566, 5}};
  for (const Span& span : kOperationSigns) signs.push_back(shifted(span, kEntryData));
  return signs;
}

// The record against its expected image, byte for byte; in the spans an F sign stands for the
// C of the image. A failure lists the differing runs of bytes.
::testing::AssertionResult same_record(std::string actual, const std::string& expected,
                                       const std::vector<Span>& signs = {}) {
  // Has to come before the loop over the spans, which indexes both records by fixed offsets and
  // would read past the end of a short one.
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure()
           << "length " << actual.size() << ", expected " << expected.size();
  }
  for (const Span& span : signs) {
    const std::size_t last = span.offset + span.width - 1;
    // Only the sign half of the last byte is looked at, and only an actual F against an expected C
    // is evened out. With 5C expected, 5F passes, 5D fails as a negative value, and 6F still fails
    // on its digit. An expected D or F has to match exactly.
    if ((expected[last] & 0x0F) == 0x0C && (actual[last] & 0x0F) == 0x0F) {
      actual[last] = static_cast<char>((actual[last] & 0xF0) | 0x0C);
    }
  }
  if (actual == expected) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  // Stops after eight runs, so that a record shifted by a byte does not flood the report.
  int runs = 0;
  for (std::size_t i = 0; i < actual.size() && runs < 8;) {
    if (actual[i] == expected[i]) {
      ++i;
      continue;
    }
    // Extends the run to the next matching byte, so that a wrong field shows as one entry with its
    // bytes in hex and as text.
    std::size_t end = i;
    while (end < actual.size() && actual[end] != expected[end]) ++end;
    failure << "\n  offset " << i << ": expected ["
            << hex(std::string_view(expected).substr(i, end - i)) << "] \""
            << expected.substr(i, end - i) << "\", got ["
            << hex(std::string_view(actual).substr(i, end - i)) << "] \""
            << actual.substr(i, end - i) << "\"";
    ++runs;
    i = end;
  }
  return failure;
}

// The amount-and-rate text of a line: the amount right-aligned in 14, three spaces, the rate
// right-aligned in 8, ten spaces.
std::string amount_and_rate(std::string_view shown_amount, std::string_view shown_rate) {
  // The parts add up to 14 + 3 + 8 + 10 = 35, the width of a line's description. "1,234.56" gets
  // six spaces before it and "3.75600" one. Two empty strings give 35 blanks, the text for an
  // operation without a foreign amount. Longer input would wrap the unsigned subtraction.
  return std::string(14 - shown_amount.size(), ' ') + std::string(shown_amount) + "   " +
         std::string(8 - shown_rate.size(), ' ') + std::string(shown_rate) + std::string(10, ' ');
}

// The four accounts have different prefixes, so that a line posted to the wrong one of them shows
// in the comparison.
const std::string kLocalPosition = padded("LP-0001-840", 30);
const std::string kForeignPosition = padded("FP-0001-840", 30);
const std::string kLocalCash = padded("LC-0001-840", 30);
const std::string kForeignCash = padded("FC-0001-840", 30);
// The accounts expected when the configuration has no record. The routine puts these four into the
// record before it reads, and a read that finds nothing leaves them there.
const std::string kDefaultLocalPosition = padded("1915030001", 30);
const std::string kDefaultForeignPosition = padded("2825030001", 30);
const std::string kDefaultLocalCash = padded("111101", 30);
const std::string kDefaultForeignCash = padded("112101", 30);

std::string account_configuration(const std::string& local_position,
                                  const std::string& foreign_position,
                                  const std::string& local_cash, const std::string& foreign_cash) {
  // Dashes fill what no account covers, so that a wrong offset brings a visible '-' into the
  // posted account.
  std::string record(accounts::kLength, '-');
  put(record, 0, "0001840");
  put(record, accounts::kLocalPosition, local_position);
  put(record, accounts::kForeignPosition, foreign_position);
  put(record, accounts::kLocalCash, local_cash);
  put(record, accounts::kForeignCash, foreign_cash);
  return record;
}

// The session's clock: the platform date is a day after the business date.
constexpr const char* kClock = "2026122310300000";
constexpr std::string_view kBusinessDate = "20261222";
constexpr std::string_view kPlatformDate = "00261223";  // YYMMDD, as the packed date holds it
constexpr std::string_view kTime = "10300000";
// The time after the GLIRR04 fake has taken the first line and moved the clock to 10:30:01.00. In
// layout 2 the second and the third line both carry it: the time is taken again once after the
// first line, and not before the third.
constexpr std::string_view kTimeAfterFirstLine = "10300100";

const std::string kHostPostingText = padded("TEXTO DEL HOST", 57);
const std::string kDifferenceText = padded("COMPRA VENTA", 57);
const std::string kDayEndClose = padded("CIERRE AUTOMATICO", 80);

// A 16-argument routine. The double keeps twelve arguments of a call; the routine standing in
// for it keeps the last four (context-reference, the "0000" field, the blank field and
// error-location) and hands the first twelve on to the double.
using Twelve = int (*)(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                       void*);
struct WideFake {
  Twelve inner = nullptr;
  // One entry for a call, in the order of the calls, so that the i-th tail belongs to the i-th
  // call the double has recorded. start_case must clear both together, or accounting_calls would
  // pair the wrong ones.
  std::vector<std::array<std::string, 4>> tails;
};
// Global, because a routine is registered by its plain address and cannot carry an object with it.
// Index 0 belongs to GLIRR04 and 1 to GLIRR96.
std::array<WideFake, 2> g_wide;

template <std::size_t N>
int wide_entry(void* a0, void* a1, void* a2, void* a3, void* a4, void* a5, void* a6, void* a7,
               void* a8, void* a9, void* a10, void* a11, void* a12, void* a13, void* a14,
               void* a15) {
  // Copies the four tail arguments before the double runs. The fourteenth is the same field as the
  // sixth, which a test's response may overwrite, so a later copy would show what the call left
  // and not what it received.
  g_wide[N].tails.push_back(
      {std::string(static_cast<char*>(a12), 10), std::string(static_cast<char*>(a13), 8),
       std::string(static_cast<char*>(a14), 8), std::string(static_cast<char*>(a15), 8)});
  return g_wide[N].inner(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11);
}

template <class Fn>
void* entry_of(Fn* fn) {
  // Copies the bits of the function pointer, since C++ gives no portable cast from a function
  // pointer to void*. This relies on both having the same size.
  void* entry = nullptr;
  std::memcpy(&entry, &fn, sizeof entry);
  return entry;
}

using Routine = int (*)(void*, void*, void*, void*, void*, void*, void*, void*);

struct Stored {
  std::string record;  // empty: not on file
};

class PostingRoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The routines keep state between calls: the last line built, the work areas, the error
    // location and whether the journal is open. The cancel lets a test begin without what an
    // earlier one left there.
    rt_cancel("ZUVOR02");
    rt_cancel("ZUVOR03");
    rt_set_clock(kClock);
    cambio::testing::set_up_session(common_);
    set_common(area::kPostingText, kHostPostingText);
    set_common(area::kPostingContext, padded("CONTEXTO CONTABLE DE LA AGENCIA 0001", 88, '.'));
    set_common(area::kRunDescription, std::string(80, ' '));
    set_common(area::kRecordManagerArg8, u16(3));
    set_common(area::kRecordManagerArg9, u16(4));
    // Not zero on purpose: the Open has to be passed 0, which shows that the routine sets this
    // field itself.
    set_common(area::kJournalKeyNumber, u16(7));
    set_common(area::kHostCallerName, padded("HOST", 16));
    set_common(area::kHostCounter, "123456789");
    records_ = cambio::testing::purchase_records();
    use(ZUVOR02, "01");
    passed_for_a_new_operation();
    set_rate("3.75600");
    cambio::testing::set_accounting_rate(records_, "3.712345");
    records_.account_file = std::string(461, 'F');
    // A value no posting produces. If it is still there after a run, the routine never reached the
    // movement posting; after a completed run the field holds +0.
    put(records_.context, context::kContextAmount, amount("12.34"));
    records_.context[context::kRoutingLetter] = 'A';
    fake_everything();
  }

  void TearDown() override {
    // The clock and g_wide outlive the fixture object, so they are put back here and not left to
    // its destructor.
    rt_clear_clock();
    for (WideFake& wide : g_wide) wide = {};
  }

  char* common() { return common_.data(); }
  void set_common(std::size_t offset, std::string_view bytes) {
    // Copies without a check of the bounds; offset and length have to lie inside the common area.
    std::memcpy(common() + offset, bytes.data(), bytes.size());
  }
  std::string common_field(std::size_t offset, std::size_t width) {
    return {common() + offset, width};
  }

  // The routine, the operation type and the movement's description that goes with them.
  void use(Routine routine, std::string_view type) {
    routine_ = routine;
    put(records_.movement, movement::kType, type);
    put(records_.movement, movement::kDescription,
        padded(routine == ZUVOR02 ? "COMPRA DE DOLARES" : "VENTA DE DOLARES", 25));
  }
  std::string type() const { return records_.movement.substr(movement::kType, 2); }

  void set_rate(std::string_view rate) {
    // Rebuilds the record from blanks with the eight packed bytes at 2. The routine takes the rate
    // from here and not from the operation record, where passed_for_a_new_operation puts 9.99999.
    records_.rate = std::string(16, ' ');
    put(records_.rate, kRateRecordRate, rate5(rate));
  }
  std::string rate_bytes() const { return records_.rate.substr(kRateRecordRate, 8); }

  // The record a host passes for a new operation: amounts, currency, document and customer;
  // every field the routine rewrites holds something else.
  void passed_for_a_new_operation() {
    std::string& r = records_.amounts;
    put(r, operation::kBranch, "9999");
    put(r, operation::kDate, "19990101");
    put(r, operation::kType, "99");
    put(r, operation::kMovementNumber, "9999");
    put(r, operation::kForeignAmount, amount("1234.56"));
    put(r, operation::kRate, rate5("9.99999"));
    r[37] = 'U';
    put(r, operation::kLocalAmount, amount("4636.90"));
    r[88] = 'U';
    put(r, operation::kConstantCode, "XXX");
    put(r, operation::kConstantText, std::string(20, 'X'));
    put(r, operation::kConstantNumber, std::string(10, 'X'));
    put(r, operation::kTransaction, "999999");
    // Fifteen bytes from 128 on cover three fields at once: the user code, the audit code and the
    // posting time.
    put(r, operation::kUserCode, std::string(15, 'X'));
    r[operation::kState] = '9';
    put(r, operation::kPackedDate, std::string(5, 'X'));
  }

  // The stored purchase (or sale) of 2026-12-20 that a reversal names, and the record a host
  // passes for the reversal: the key fields of the stored one and other values elsewhere.
  std::string stored_operation(std::string_view stored_type) const {
    // The stored record is filled with 'S' and the passed one with 'P', so the bytes no one sets
    // tell which of the two a result was built from.
    std::string r(operation::kLength, 'S');
    put(r, operation::kBranch, "0001");
    put(r, operation::kDate, "20261220");
    put(r, operation::kCurrency, "840");
    put(r, operation::kType, stored_type);
    put(r, operation::kMovementNumber, "2345");
    put(r, operation::kForeignAmount, amount("1234.56"));
    put(r, operation::kRate, rate5("3.75000"));
    put(r, operation::kLocalAmount, amount("4629.60"));
    put(r, operation::kDocumentType, "CI");
    put(r, operation::kDocumentNumber, "4711000001");
    put(r, operation::kCustomerName, padded("ANA PEREZ", 30));
    put(r, operation::kConstantCode, "000");
    put(r, operation::kConstantText, std::string(20, ' '));
    put(r, operation::kConstantNumber, "0000000000");
    // Branch, currency, date and this number form the key by which a reversal finds its operation.
    // reverse() must pass the same four values, or the expected key would not match the stored
    // record.
    put(r, operation::kTransaction, "000100");
    put(r, operation::kUserCode, code8("00000055"));
    put(r, operation::kAuditCode, code8("00000003"));
    put(r, operation::kPostingTime, code8("09150000"));
    r[operation::kState] = '1';
    put(r, operation::kPackedDate, code8("20261220"));
    return r;
  }
  void reverse(std::string_view stored_type, bool on_file = true) {
    stored_ = {on_file ? stored_operation(stored_type) : ""};
    std::string r(operation::kLength, 'P');
    put(r, operation::kBranch, "0001");
    put(r, operation::kDate, "20261220");
    put(r, operation::kCurrency, "840");
    // Amounts and document differ from those of the stored operation. A reversal that posted the
    // passed values would show 1.00 in place of 1234.56 and 4629.60.
    put(r, operation::kForeignAmount, amount("1.00"));
    put(r, operation::kLocalAmount, amount("1.00"));
    put(r, operation::kDocumentType, "PP");
    put(r, operation::kDocumentNumber, "0000000009");
    put(r, operation::kTransaction, "000100");
    records_.amounts = r;
  }
  // Type "05" for ZUVOR02 and "06" for ZUVOR03 are the only ones that mark a stored operation.
  // Type "02" in ZUVOR02 or "01" in ZUVOR03 also posts with reversed sides and the EXT. text, but
  // is stored as a new operation.
  bool is_reversal() const { return type() == (routine_ == ZUVOR02 ? "05" : "06"); }
  void prepare_the_reversal_when_due() {
    if (is_reversal()) reverse(routine_ == ZUVOR02 ? "01" : "02");
  }

  // The working copy the routine makes of a record: the record passed, or the stored one of a
  // reversal.
  std::string rewritten(std::string base) const {
    // Whatever is not replaced below comes from the base: currency, both amounts, document,
    // customer and the two gap bytes. For a reversal these are the stored operation's, while the
    // date, type, rate, codes and time are those of the present call.
    put(base, operation::kBranch, "0001");
    put(base, operation::kDate, kBusinessDate);
    put(base, operation::kType, type());
    put(base, operation::kMovementNumber, "2345");
    put(base, operation::kRate, rate_bytes());
    put(base, operation::kConstantCode, "000");
    put(base, operation::kConstantText, std::string(20, ' '));
    put(base, operation::kConstantNumber, "0000000000");
    put(base, operation::kTransaction, "000123");
    put(base, operation::kUserCode, code8("00000101"));
    put(base, operation::kAuditCode, code8("00000007"));
    put(base, operation::kPostingTime, code8(kTime));
    base[operation::kState] = '1';
    put(base, operation::kPackedDate, code8(kBusinessDate));
    return base;
  }

  std::string journal_entry(std::string_view writer, std::string_view kind,
                            const std::string& data) const {
    std::string e(kEntryLength, ' ');
    put(e, 0, padded("AUDIT-0001", 18));
    put(e, 18, padded("ZUVOA02", 10));
    put(e, 28, "20261223");
    put(e, 36, kTime);
    // "00" stands in the entry of an inserted operation and "01" in that of an updated one.
    put(e, 44, kind);
    put(e, 46, "00000");
    put(e, 51, padded(writer, 10));
    // The operation takes 149 of the 3,500 bytes reserved for data; the rest stays blank.
    put(e, kEntryData, data);
    put(e, 3561, code8("00000101"));
    put(e, 3566, code8("00000007"));
    return e;
  }

  struct Line {
    std::string account;
    // The views in this struct own nothing. They are given literals and file-level constants,
    // which outlive a Line; a view of a temporary string would dangle.
    std::string_view currency;
    char side;
    std::string description;
    // The amount and the rate are expected as packed bytes of eight each, not as text, so the
    // callers go through amount, rate3 or a substring of the working copy.
    std::string amount;
    std::string rate;
    std::string_view time;
    std::string_view date;
  };

  // A posting line of the operation whose working copy is `copy`.
  std::string posting_line(const std::string& copy, const Line& line) const {
    std::string l(kLineLength, ' ');
    put(l, 0, copy.substr(operation::kBranch, 4));
    put(l, 4, line.currency);
    put(l, 7, "007");
    put(l, 10, "PC1");
    put(l, 13, "123456");
    put(l, 19, kBusinessDate);
    put(l, 27, "H");
    put(l, 28, "000123");
    put(l, 34, line.account);
    put(l, 64, "0000");
    l[68] = line.side;
    put(l, 69, padded(line.description, 35));
    put(l, 104, line.amount);
    put(l, 112, line.rate);
    put(l, 124, "0000000000");
    put(l, 134, "0000000000");
    put(l, 144, "0000");
    put(l, 181, code8("00000101"));
    put(l, 186, "000000000");
    put(l, 195, "0000000");
    put(l, 202, "0");
    // Document type and number come from the working copy. On a reversal they are therefore CI and
    // 4711000001 of the stored operation, not the PP and 0000000009 that were passed.
    put(l, 203, copy.substr(operation::kDocumentType, 2));
    put(l, 206, copy.substr(operation::kDocumentNumber, 10));
    put(l, 226, "010");
    put(l, 229, "0");
    put(l, 230, type());
    put(l, 232, "0");
    put(l, 233, "12345");
    put(l, 238, records_.movement.substr(movement::kDescription, 25));
    put(l, 388, code8("00000007"));
    put(l, 393, code8(line.time));
    l[398] = '1';
    put(l, 399, code8(line.date));
    return l;
  }

  // Host responses.
  void fake_everything() {
    // The responses read the fixture's members at the time of the call, so a case can change a
    // flag or a status without faking the routine again. This one writes error-flag on every call,
    // '0' included, and thereby also clears a flag left by the case before.
    host_.fake("VANTR51", {area::kSeen, context::kLength, movement::kLength},
               [this](const Arguments& a) {
                 a[0][area::kErrorFlag] = vantr51_flag_;
                 return 0;
               });
    host_.fake("GLIRA133", {0, 5, 28, 7, 4, 3}, [this](const Arguments& a) {
      if (a.bytes(1) == "00005") {
        // Keeps the four bytes of the branch, as a read by key would, and puts the two-character
        // account layout at the end of the 28-byte record.
        a.set(2, padded(std::string(a.bytes(2).substr(0, 4)), 26) + account_layout_);
        a.set(3, accounting_configuration_status_);
      } else {
        a.set(3, "0000000");
      }
      return 0;
    });
    host_.fake("BIXUR03r", {area::kSeen, context::kLength}, [this](const Arguments& a) {
      a[0][area::kErrorFlag] = bixur03r_flag_;
      // Leaves a foreign name in current-routine. Without it no test could see that the posting
      // routine sets its own name again afterwards.
      std::memcpy(a[0] + area::kCurrentRoutine, "BIXUR03R", 8);
      return 0;
    });
    host_.fake("ZUVOA02", {area::kSeen, 5, operation::kLength, 33, 21, 7, 4, 3},
               [this](const Arguments& a) {
                 // The operation is examined before access_exit overwrites that same field;
                 // afterwards it would read "00002" whatever was asked.
                 const std::string_view op = a.bytes(1);
                 if (op == "00002") a.set(5, insert_status_);
                 if (op == "00003") a.set(5, update_status_);
                 if (op == "00005") {
                   if (stored_.record.empty()) {
                     // Nothing is on file: only the status is set and the record argument is left
                     // alone, so the routine goes on with the record it passed.
                     a.set(5, "0000004");
                   } else {
                     a.set(2, stored_.record);
                     a.set(5, "0000000");
                   }
                 }
                 return access_exit(a, 1, 6, 7);
               });
    for (const char* name : {"ZUVOA04", "ZUVOA08"}) {
      const std::string which = name;
      host_.fake(name, {0, 5, accounts::kLength, 7, 4, 3}, [this, which](const Arguments& a) {
        if (a.bytes(1) == "00005") {
          // Only a successful read delivers accounts. With another status the record keeps the
          // defaults the routine filled in before the call.
          if (account_status_ == "0000000") {
            a.set(2, which == "ZUVOA04" ? layout_one_accounts_ : layout_two_accounts_);
          }
          a.set(3, account_status_);
        }
        return access_exit(a, 1, 4, 5);
      });
    }
    host_.fake("ZUVOA01", {0, 5, 461, 7, 4, 3},
               [](const Arguments& a) { return access_exit(a, 1, 4, 5); });
    host_.fake("GLIRA16", {0, 5, 64, 7, 4, 3});
    host_.fake("KEPLR999", {1, 8});
    const std::vector<std::size_t> accounting = {area::kSeen, kLineLength, 976, 208, 2,  8,
                                                 8,           25,          88,  3,   20, 17};
    host_.fake("GLIRR04", accounting, [this](const Arguments& a) {
      ++lines_posted_;
      if (on_line_) on_line_(a, lines_posted_);
      // The clock moves on after every line: a line that takes the time shows it.
      const std::string clock = "2026122310300" + std::to_string(lines_posted_) + "00";
      // The number of the line becomes the seconds: 2026122310300100 after the first line,
      // 10300200 after the second. The text has 16 digits only while fewer than ten lines are
      // posted.
      rt_set_clock(clock.c_str());
      return 0;
    });
    host_.fake("GLIRR96", accounting);
    // Must follow the two fakes above, because widen looks up the entry that is registered at that
    // moment and puts its own in front of it.
    widen("GLIRR04", 0);
    widen("GLIRR96", 1);
    host_.fake("ZUVOR04",
               {area::kSeen, context::kLength, movement::kLength, 64, operation::kLength},
               [](const Arguments& a) {
                 std::memcpy(a[0] + area::kCurrentRoutine, "ZUVOR04", 7);
                 return 0;
               });
    host_.fake("RECMGR", {2, 2, 128, kEntryLength, 2, 44, 2, 2, 2},
               cambio::testing::set_argument(1, u16(0)));
    host_.fake("KEPLR31", {0, 8, 2, 2});
    host_.fake("Keplr974", {0, 328});
    host_.fake("Tobra04", {0, 5, 328, 0, 7, 4, 3});
    // The double records the arguments and then calls RT_TOUPPER directly, so the names in the
    // journal entry are really upper-cased.
    host_.fake("RT_TOUPPER", {10, 2}, [](const Arguments& a) { return RT_TOUPPER(a[0], a[1]); });
  }

  // An access module hands operation, key number and open mode back as "00002", "0000", "000".
  static int access_exit(const Arguments& a, std::size_t op, std::size_t key, std::size_t mode) {
    // The changed fields force the routine to set them before the next access call. If it relied
    // on the values it passed last, a close would go out as "00002", an insert, and a read mode
    // "00r" would have become "000".
    a.set(op, "00002");
    a.set(key, "0000");
    a.set(mode, "000");
    return 0;
  }

  void widen(const char* name, std::size_t n) {
    // Clears entry and tails first, so that nothing of an earlier registration is mixed in. The
    // double's own entry is then kept as inner and the sixteen-argument function is registered
    // under the same name.
    g_wide[n] = {};
    void* inner = rt_resolve(name);
    std::memcpy(&g_wide[n].inner, &inner, sizeof inner);
    ASSERT_EQ(rt_register(name, n == 0 ? entry_of(&wide_entry<0>) : entry_of(&wide_entry<1>)),
              RT_OK);
  }

  // The sixteen arguments of every call of GLIRR04 (n 0) or GLIRR96 (n 1).
  std::vector<std::vector<std::string>> accounting_calls(std::size_t n) const {
    std::vector<std::vector<std::string>> out;
    const auto calls = host_.calls(n == 0 ? "GLIRR04" : "GLIRR96");
    for (std::size_t i = 0; i < calls.size(); ++i) {
      std::vector<std::string> arguments = calls[i].arguments;
      // at() throws when a call has no tail, so a call that bypassed wide_entry cannot pass
      // unnoticed.
      for (const std::string& tail : g_wide[n].tails.at(i)) arguments.push_back(tail);
      out.push_back(arguments);
    }
    return out;
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const Event& call : host_.calls("GLIRR04")) out.push_back(call.arguments[1]);
    return out;
  }

  // The calls and cancels in order: access calls with their operation, record-manager calls
  // with their code.
  std::vector<std::string> trail() const {
    // Turns the events into short texts, so that a whole run can be compared as one list. The
    // operation shown is the one the call received, not what access_exit left in the field.
    std::vector<std::string> out;
    for (const Event& event : host_.events()) {
      if (event.cancel) {
        out.push_back("cancel " + event.name);
      } else if (event.name == "RECMGR") {
        out.push_back("RECMGR " + std::to_string(binary16(event.arguments[0])));
      } else if (event.name.rfind("ZUVOA", 0) == 0 || event.name.rfind("GLIRA", 0) == 0) {
        out.push_back(event.name + " " + event.arguments[1]);
      } else {
        out.push_back(event.name);
      }
    }
    return out;
  }

  std::vector<Event> operations_calls(std::string_view op) const {
    std::vector<Event> out;
    for (const Event& call : host_.calls("ZUVOA02")) {
      if (call.arguments[1] == op) out.push_back(call);
    }
    return out;
  }

  int run() {
    return routine_(common(), records_.context.data(), records_.movement.data(),
                    records_.currency.data(), records_.accounting_rate.data(),
                    records_.account_file.data(), records_.amounts.data(), records_.rate.data());
  }

  // A case of a table starts from the same records and a clean trail.
  void start_case(Routine routine, std::string_view type) {
    // Resets records, clock, events and counters, but not the account layout, the flags and
    // statuses, on_line_, the common area or the routines' own state. A case that depends on one
    // of these has to set it itself, or call rt_cancel for the last.
    records_ = cambio::testing::purchase_records();
    use(routine, type);
    passed_for_a_new_operation();
    set_rate("3.75600");
    cambio::testing::set_accounting_rate(records_, "3.712345");
    records_.account_file = std::string(461, 'F');
    put(records_.context, context::kContextAmount, amount("12.34"));
    records_.context[context::kRoutingLetter] = 'A';
    stored_ = {};
    // Comes after use(), because routine and type decide whether the case is a reversal, and after
    // the passed record, which it replaces as a whole.
    prepare_the_reversal_when_due();
    rt_set_clock(kClock);
    host_.clear_events();
    // Only the tails are cleared. Emptying the whole struct would lose the double's entry, and the
    // next accounting call would go through a null pointer.
    for (WideFake& wide : g_wide) wide.tails.clear();
    lines_posted_ = 0;
  }

  cambio::testing::CommonAreaBuffer common_;
  cambio::testing::OperationRecords records_;
  cambio::testing::HostDouble host_;
  Routine routine_ = ZUVOR02;
  char vantr51_flag_ = '0';
  char bixur03r_flag_ = '0';
  std::string account_layout_ = "10";
  std::string accounting_configuration_status_ = "0000000";
  std::string insert_status_ = "0000000";
  std::string update_status_ = "0000000";
  std::string account_status_ = "0000000";
  Stored stored_;
  std::string layout_one_accounts_ =
      account_configuration(kLocalPosition, kForeignPosition, kLocalCash, kForeignCash);
  std::string layout_two_accounts_ = account_configuration(padded("LP-2", 30), padded("FP-2", 30),
                                                           padded("LC-2", 30), padded("FC-2", 30));
  int lines_posted_ = 0;
  std::function<void(const Arguments&, int)> on_line_;
};

std::vector<std::string> with_closes_and_exit(std::vector<std::string> calls) {
  // The end common to all expected trails, the refused and failed ones too: four files are closed
  // and two more routines are called.
  for (const char* call : {"ZUVOA01 00001", "ZUVOA02 00001", "ZUVOA04 00001", "GLIRA16 00001",
                           "Keplr974", "Tobra04"}) {
    calls.push_back(call);
  }
  return calls;
}

// The calls up to the point where both checks have let the operation pass. A refusal by BIXUR03r
// has the same list, since that routine is the last of them.
const std::vector<std::string> kAccepted = {"VANTR51",        "cancel VANTR51", "GLIRA133 00005",
                                            "GLIRA133 00001", "BIXUR03r",       "cancel BIXUR03r"};

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The first journal entry after a cancel: code 0 opens the journal and code 2 inserts. Once a
// routine has opened it, the 0 is missing, so tests that compare with this list cancel the routine
// first.
const std::vector<std::string> kJournaled = {"RT_TOUPPER", "RT_TOUPPER", "RECMGR 0", "RECMGR 2"};
const std::vector<std::string> kLineCall = {"KEPLR999", "GLIRR04", "cancel GLIRR04"};
const std::vector<std::string> kEndOfLines = {"KEPLR999", "GLIRR96", "cancel GLIRR96", "ZUVOR04",
                                              "cancel ZUVOR04"};

// A full purchase and a full sale: the calls in order, and the records they store and hand on.
TEST_F(PostingRoutineTest, PurchaseAndSaleMakeTheirCallsInOrderAndStoreTheirRecord) {
  const struct {
    Routine routine;
    const char* type;
    const char* writer;
  } kCases[] = {{ZUVOR02, "01", "ZUVOR02"}, {ZUVOR03, "02", "ZUVOR03"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.writer);
    rt_cancel("ZUVOR02");
    rt_cancel("ZUVOR03");
    start_case(c.routine, c.type);
    // Taken before the run, which sets context-amount to zero on its way and rewrites the
    // operation record in place. Built afterwards, the expected images would be derived from the
    // results.
    const std::string passed_context = records_.context;
    const std::string expected = rewritten(records_.amounts);
    run();

    std::vector<std::string> calls = concat(kAccepted, {"ZUVOA02 00002"});
    calls = concat(calls, kJournaled);
    calls.push_back("ZUVOA04 00005");
    for (int i = 0; i < 4; ++i) calls = concat(calls, kLineCall);
    EXPECT_EQ(trail(), with_closes_and_exit(concat(calls, kEndOfLines)));

    const Event vantr51 = host_.calls("VANTR51").at(0);
    EXPECT_EQ(vantr51.arguments[1], passed_context);
    EXPECT_EQ(vantr51.arguments[2], records_.movement);
    EXPECT_EQ(host_.calls("BIXUR03r").at(0).arguments[1], passed_context);
    const auto layout_reads = host_.calls("GLIRA133");
    ASSERT_EQ(layout_reads.size(), 2u);
    for (const Event& read : layout_reads) {
      EXPECT_EQ(read.arguments[2].substr(0, 4), "0001") << "keyed by branch-code";
      EXPECT_EQ(read.arguments[4], "0000");
      EXPECT_EQ(read.arguments[5], "00r");
    }

    const auto inserts = operations_calls("00002");
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_TRUE(same_record(inserts[0].arguments[2], expected, kOperationSigns));
    EXPECT_EQ(inserts[0].arguments[6], "0000");
    EXPECT_EQ(inserts[0].arguments[7], "000");
    EXPECT_TRUE(same_record(records_.amounts, expected, kOperationSigns)) << "parameter 7";
    const Event zuvor04 = host_.calls("ZUVOR04").at(0);
    EXPECT_TRUE(same_record(zuvor04.arguments[4], expected, kOperationSigns));
    EXPECT_EQ(zuvor04.arguments[2], records_.movement);
    EXPECT_EQ(zuvor04.arguments[3], records_.currency);

    // The journal: opened with the common area's fields, then the entry of the new record.
    const auto journal = host_.calls("RECMGR");
    ASSERT_EQ(journal.size(), 2u);
    const Event& open = journal[0];
    EXPECT_EQ(open.arguments[2], common_field(area::kJournalPositionBlock, 128));
    EXPECT_EQ(binary16(open.arguments[4]), 3571);
    EXPECT_EQ(open.arguments[5], padded("C:\\CAMBIO\\JOURNAL.DAT", 44));
    EXPECT_EQ(binary16(open.arguments[6]), 0) << "journal-key-number set to 0 for the Open";
    EXPECT_EQ(binary16(open.arguments[7]), 3) << "record-manager-arg-8";
    EXPECT_EQ(binary16(open.arguments[8]), 4) << "record-manager-arg-9";
    const Event& insert = journal[1];
    EXPECT_EQ(binary16(insert.arguments[0]), 2);
    EXPECT_TRUE(
        same_record(insert.arguments[3], journal_entry(c.writer, "00", expected), entry_signs()));
    // The first 44 bytes are the audit field, the file name, the date and the time: 18 + 10 + 8 +
    // 8.
    EXPECT_EQ(insert.arguments[5], insert.arguments[3].substr(0, 44)) << "key buffer: the entry";
    EXPECT_EQ(binary16(insert.arguments[4]), 3571);
    EXPECT_EQ(binary16(insert.arguments[6]), 0);
    const auto upcased = host_.calls("RT_TOUPPER");
    ASSERT_EQ(upcased.size(), 2u);
    EXPECT_EQ(upcased[0].arguments[0], padded("ZUVOA02", 10));
    EXPECT_EQ(upcased[1].arguments[0], padded(c.writer, 10));
    EXPECT_EQ(binary16(upcased[1].arguments[1]), 10);

    // The account configuration of the operation's branch and currency, defaults filled in.
    const Event read = host_.calls("ZUVOA04").at(0);
    EXPECT_EQ(read.arguments[2].substr(0, 7), "0001840");
    // The record is recorded as the call received it, so it shows the defaults although this read
    // succeeds and replaces them.
    EXPECT_EQ(read.arguments[2].substr(accounts::kLocalPosition, 30), kDefaultLocalPosition);
    EXPECT_EQ(read.arguments[2].substr(accounts::kForeignPosition, 30), kDefaultForeignPosition);
    EXPECT_EQ(read.arguments[2].substr(accounts::kLocalCash, 30), kDefaultLocalCash);
    EXPECT_EQ(read.arguments[2].substr(accounts::kForeignCash, 30), kDefaultForeignCash);
    EXPECT_EQ(read.arguments[4], "0000");
    EXPECT_EQ(read.arguments[5], "00r");

    // The closes, each with its own record.
    EXPECT_EQ(host_.calls("ZUVOA01").at(0).arguments[2], records_.account_file);
    EXPECT_TRUE(
        same_record(operations_calls("00001").at(0).arguments[2], expected, kOperationSigns));
    // The close is the second ZUVOA04 call. It gets the record the read filled, which shows that
    // the routine works on one record for both.
    EXPECT_EQ(host_.calls("ZUVOA04").at(1).arguments[2], layout_one_accounts_);
    EXPECT_EQ(host_.calls("GLIRA16").at(0).arguments[2], records_.accounting_rate);
  }
}

TEST_F(PostingRoutineTest, NamesOfTheRoutineInTheCommonAreaTheTraceAndTheJournal) {
  const struct {
    Routine routine;
    const char* type;
    const char* current_routine;
    // The spellings differ by routine and by field: ZUVOR02 gives its name to the host as Zuvor02,
    // ZUVOR03 in capitals, and both use the mixed form in the trace. The table keeps these
    // differences as they are.
    const char* host_caller;
    const char* trace_name;
  } kCases[] = {{ZUVOR02, "01", "ZUVOR02", "Zuvor02", "Zuvor02"},
                {ZUVOR03, "02", "ZUVOR03", "ZUVOR03", "Zuvor03"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.current_routine);
    start_case(c.routine, c.type);
    set_common(area::kCurrentRoutine, padded("HOST", 35));
    run();
    // VANTR51 is the first routine called, so its copy of the common area shows what had been set
    // at entry.
    const std::string at_start = host_.calls("VANTR51").at(0).arguments[0];
    EXPECT_EQ(at_start.substr(area::kCurrentRoutine, 35), padded(c.current_routine, 35));
    EXPECT_EQ(at_start.substr(area::kHostCallerName, 16), padded(c.host_caller, 16));
    EXPECT_EQ(at_start.substr(area::kHostCounter, 9), "000000000");
    // The insert is the first use of the common area in the trail after BIXUR03r and its cancel,
    // apart from the name that fake left there.
    EXPECT_EQ(operations_calls("00002").at(0).arguments[0].substr(area::kCurrentRoutine, 35),
              padded(c.current_routine, 35))
        << "set again after BIXUR03r";
    EXPECT_EQ(common_field(area::kCurrentRoutine, 35), padded(c.current_routine, 35))
        << "set again after ZUVOR04";
    EXPECT_EQ(host_.calls("Keplr974").at(0).arguments[1].substr(262, 20), padded(c.trace_name, 20));
  }
}

TEST_F(PostingRoutineTest, RefusedOperationEndsWithTheClosesOnly) {
  const struct {
    const char* refused_by;
    std::vector<std::string> calls;
  } kCases[] = {{"VANTR51", {"VANTR51", "cancel VANTR51"}}, {"BIXUR03r", kAccepted}};
  for (Routine routine : {ZUVOR02, ZUVOR03}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.refused_by);
      start_case(routine, routine == ZUVOR02 ? "01" : "02");
      // With the day-end text set, a routine that chose the routing letter before the checks would
      // leave a Z in the context of a refused operation.
      set_common(area::kRunDescription, kDayEndClose);
      vantr51_flag_ = std::string_view(c.refused_by) == "VANTR51" ? '1' : '0';
      bixur03r_flag_ = std::string_view(c.refused_by) == "BIXUR03r" ? '1' : '0';
      const std::string passed = records_.amounts;
      const std::string context = records_.context;
      run();
      EXPECT_EQ(trail(), with_closes_and_exit(c.calls));
      EXPECT_EQ(records_.amounts, passed);
      EXPECT_EQ(records_.context, context) << "context-amount and routing-letter untouched";
    }
  }
}

// Sides and texts of the four lines of layout 1, for every kind of operation of each routine.
TEST_F(PostingRoutineTest, LayoutOnePostsFourLines) {
  const struct {
    Routine routine;
    const char* type;
    const char* text;
    // '1' and '2' are the two sides. In a purchase, "2112", local cash has '2' and foreign cash
    // '1', and a position has the opposite side of its cash line. A sale mirrors the purchase, and
    // the EXT. types turn the sides round once more.
    const char* sides;  // local cash, local position, foreign cash, foreign position
  } kCases[] = {
      {ZUVOR02, "01", "COMPRA M.E.", "2112"},      {ZUVOR02, "03", "COMPRA M.E.", "2112"},
      {ZUVOR02, "05", "EXT. COMPRA M.E.", "1221"}, {ZUVOR02, "02", "EXT. COMPRA M.E.", "1221"},
      {ZUVOR03, "02", "VENTA M.E.", "1221"},       {ZUVOR03, "04", "VENTA M.E.", "1221"},
      {ZUVOR03, "06", "EXT. VENTA M.E.", "2112"},  {ZUVOR03, "01", "EXT. VENTA M.E.", "2112"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.routine == ZUVOR02 ? "ZUVOR02 " : "ZUVOR03 ") + c.type);
    start_case(c.routine, c.type);
    const std::string copy = rewritten(is_reversal() ? stored_.record : records_.amounts);
    run();
    // Separates the two kinds of types with reversed sides: "05" and "06" insert nothing, while
    // "02" in ZUVOR02 and "01" in ZUVOR03 insert a record of their own.
    EXPECT_EQ(operations_calls("00002").size(), is_reversal() ? 0u : 1u);
    const std::string local = copy.substr(operation::kLocalAmount, 8);
    const std::string foreign = copy.substr(operation::kForeignAmount, 8);
    // Cash lines carry the business date and position lines the platform date. The accounting rate
    // 3.712345 appears cut in two ways: 3.712 in the packed field with three decimals and 3.71234
    // in the text with five.
    const std::vector<std::string> expected = {
        posting_line(copy,
                     {kLocalCash, "000", c.sides[0], c.text, local, kNoRate, kTime, kBusinessDate}),
        posting_line(
            copy, {kLocalPosition, "000", c.sides[1], amount_and_rate("1,234.56", "3.75600"), local,
                   kNoRate, kTime, kPlatformDate}),
        posting_line(copy, {kForeignCash, "840", c.sides[2], c.text, foreign, rate3("3.712"), kTime,
                            kBusinessDate}),
        posting_line(copy,
                     {kForeignPosition, "840", c.sides[3], amount_and_rate("1,234.56", "3.71234"),
                      foreign, rate3("3.712"), kTime, kPlatformDate}),
    };
    const auto posted = lines();
    ASSERT_EQ(posted.size(), 4u);
    // The time is 10:30:00.00 on all four lines although the fake moves the clock after each of
    // them, so layout 1 takes the time once for the whole set.
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_TRUE(same_record(posted[i], expected[i], kLineSigns)) << "line " << i + 1;
    }
    const auto closing = host_.calls("GLIRR96");
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0].arguments[1], posted[3]) << "GLIRR96 gets the last line";
    EXPECT_EQ(host_.calls("ZUVOA08").size(), 0u);
  }
}

// Layout 2: the two cash lines and the difference line with its account, side and amount.
TEST_F(PostingRoutineTest, LayoutTwoPostsTheExchangeDifference) {
  struct Case {
    Routine routine;
    const char* type;
    const char* rate;
    const char* accounting_rate;
    const char* text;
    const char* cash_sides;  // local cash, foreign cash
    // True only for purchases of type 01, 03 and 05 whose rate is below the accounting rate. The
    // other rows, the sales among them, post to the foreign position.
    bool local_position;     // the difference line's account
    // A difference of zero follows the rows with a positive one: a purchase at equal rates has
    // side '1', the same as with 53.89. A tiny negative difference that comes to 0.00, as with
    // 3.71234, counts as zero too.
    char side;
    const char* difference;
  };
  // 1234.56 at 3.756 against 3.712345 gives 53.89; at 3.7 -15.24; at 3.71234 -0.006 (0.00).
  const Case kCases[] = {
      {ZUVOR02, "01", "3.75600", "3.712345", "COMPRA M.E.", "21", false, '1', "53.89"},
      {ZUVOR02, "01", "3.70000", "3.712345", "COMPRA M.E.", "21", true, '2', "15.24"},
      {ZUVOR02, "03", "3.70000", "3.712345", "COMPRA M.E.", "21", true, '2', "15.24"},
      {ZUVOR02, "05", "3.70000", "3.712345", "EXT. COMPRA M.E.", "12", true, '1', "15.24"},
      {ZUVOR02, "05", "3.75600", "3.712345", "EXT. COMPRA M.E.", "12", false, '2', "53.89"},
      {ZUVOR02, "01", "3.75600", "3.756000", "COMPRA M.E.", "21", false, '1', "0"},
      {ZUVOR02, "05", "3.75600", "3.756000", "EXT. COMPRA M.E.", "12", false, '2', "0"},
      {ZUVOR02, "01", "3.71234", "3.712345", "COMPRA M.E.", "21", false, '1', "0"},
      {ZUVOR02, "02", "3.70000", "3.712345", "EXT. COMPRA M.E.", "12", false, '2', "-15.24"},
      {ZUVOR03, "02", "3.75600", "3.712345", "VENTA M.E.", "12", false, '2', "53.89"},
      {ZUVOR03, "06", "3.75600", "3.712345", "EXT. VENTA M.E.", "21", false, '1', "53.89"},
      {ZUVOR03, "02", "3.70000", "3.712345", "VENTA M.E.", "12", false, '1', "15.24"},
      {ZUVOR03, "04", "3.70000", "3.712345", "VENTA M.E.", "12", false, '1', "15.24"},
      {ZUVOR03, "06", "3.70000", "3.712345", "EXT. VENTA M.E.", "21", false, '2', "15.24"},
      {ZUVOR03, "02", "3.75600", "3.756000", "VENTA M.E.", "12", false, '2', "0"},
      {ZUVOR03, "06", "3.75600", "3.756000", "EXT. VENTA M.E.", "21", false, '1', "0"},
      {ZUVOR03, "02", "3.71234", "3.712345", "VENTA M.E.", "12", false, '2', "0"},
      {ZUVOR03, "01", "3.70000", "3.712345", "EXT. VENTA M.E.", "21", false, '2', "15.24"},
      {ZUVOR03, "01", "3.75600", "3.756000", "EXT. VENTA M.E.", "21", false, '1', "0"},
  };
  // Set once for the whole table, since start_case does not touch it. Two accounts files answer
  // differently, so accounts taken from the layout 1 record would show.
  account_layout_ = "11";
  const std::string& accounts = layout_two_accounts_;
  const std::string local_cash = accounts.substr(accounts::kLocalCash, 30);
  const std::string foreign_cash = accounts.substr(accounts::kForeignCash, 30);
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.routine == ZUVOR02 ? "ZUVOR02 " : "ZUVOR03 ") + c.type + " at " +
                 c.rate + " against " + c.accounting_rate);
    start_case(c.routine, c.type);
    set_rate(c.rate);
    cambio::testing::set_accounting_rate(records_, c.accounting_rate);
    const std::string copy = rewritten(is_reversal() ? stored_.record : records_.amounts);
    run();
    const std::string rate_text = std::string(c.rate).substr(0, 7);
    const std::vector<std::string> expected = {
        posting_line(copy,
                     {local_cash, "000", c.cash_sides[0], c.text,
                      copy.substr(operation::kLocalAmount, 8), kNoRate, kTime, kBusinessDate}),
        posting_line(copy, {foreign_cash, "840", c.cash_sides[1], c.text,
                            copy.substr(operation::kForeignAmount, 8), kNoRate, kTimeAfterFirstLine,
                            kBusinessDate}),
        posting_line(copy, {accounts.substr(c.local_position ? accounts::kLocalPosition
                                                             : accounts::kForeignPosition,
                                            30),
                            "000", c.side, amount_and_rate("1,234.56", rate_text),
                            amount(c.difference), kNoRate, kTimeAfterFirstLine, kPlatformDate}),
    };
    const auto posted = lines();
    ASSERT_EQ(posted.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_TRUE(same_record(posted[i], expected[i], kLineSigns)) << "line "
                                                                   << "ABC"[i];
    }
    // posting-text carries "COMPRA VENTA" for the difference line only.
    const auto calls = host_.calls("GLIRR04");
    EXPECT_EQ(calls[0].arguments[0].substr(area::kPostingText, 57), kHostPostingText);
    EXPECT_EQ(calls[1].arguments[0].substr(area::kPostingText, 57), kHostPostingText);
    EXPECT_EQ(calls[2].arguments[0].substr(area::kPostingText, 57), kDifferenceText);
    const auto closing = host_.calls("GLIRR96");
    ASSERT_EQ(closing.size(), 1u);
    // The text of the host has to be back before the closing call, not just at the end of the
    // routine; otherwise GLIRR96 would still see COMPRA VENTA.
    EXPECT_EQ(closing[0].arguments[0].substr(area::kPostingText, 57), kHostPostingText);
    EXPECT_EQ(closing[0].arguments[1], posted[2]);
    EXPECT_EQ(common_field(area::kPostingText, 57), kHostPostingText);
    EXPECT_EQ(host_.calls("ZUVOA04").size(), 1u) << "only its close";
  }
}

TEST_F(PostingRoutineTest, AccountLayoutChoosesTheConfigurationFileAndTheLines) {
  const struct {
    const char* layout;
    const char* status;
    const char* reader;
    std::size_t lines;
  } kCases[] = {
      {"10", "0000000", "ZUVOA04", 4}, {"09", "0000000", "ZUVOA04", 4},
      {"  ", "0000000", "ZUVOA04", 4}, {"11", "0000000", "ZUVOA08", 3},
      {"1A", "0000000", "ZUVOA08", 3}, {"2 ", "0000000", "ZUVOA08", 3},
      {"11", "0000004", "ZUVOA04", 4},  // the read fails: layout "01"
      {"11", "0000009", "ZUVOA04", 4},
  };
  // The layouts are compared as characters: blanks, "09" and "10" go with ZUVOA04, and "11", "1A"
  // and "2 ", which sort after "10", with ZUVOA08. A failed read counts as "01" even though the
  // record handed back says "11".
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string("\"") + c.layout + "\" " + c.status);
    start_case(ZUVOR02, "01");
    account_layout_ = c.layout;
    accounting_configuration_status_ = c.status;
    run();
    std::vector<std::string> reads;
    for (const std::string& call : trail()) {
      if (call == "ZUVOA04 00005" || call == "ZUVOA08 00005") reads.push_back(call);
    }
    EXPECT_EQ(reads, std::vector<std::string>{std::string(c.reader) + " 00005"});
    EXPECT_EQ(lines().size(), c.lines);
    EXPECT_EQ(host_.calls("ZUVOA08").size(), std::string_view(c.reader) == "ZUVOA08" ? 1u : 0u)
        << "ZUVOA08 is never closed";
    // Counted from the end, the last four calls are this close, GLIRA16, Keplr974 and Tobra04.
    // ZUVOA04 is closed even when the accounts were read through ZUVOA08.
    EXPECT_EQ(trail().at(trail().size() - 4), "ZUVOA04 00001");
  }
}

TEST_F(PostingRoutineTest, AccountsComeFromTheConfigurationOrTheDefaults) {
  // Listed in the order of the posted lines, cash before position, and not in the order of the
  // fields in the configuration record.
  const std::vector<std::string> kDefaults = {kDefaultLocalCash, kDefaultLocalPosition,
                                              kDefaultForeignCash, kDefaultForeignPosition};
  const struct {
    const char* layout;
    const char* status;
    std::vector<std::string> accounts;  // of the lines, in order
  } kCases[] = {
      {"10", "0000000", {kLocalCash, kLocalPosition, kForeignCash, kForeignPosition}},
      {"10", "0000003", kDefaults},
      {"10", "0000004", kDefaults},
      {"11", "0000000", {padded("LC-2", 30), padded("FC-2", 30), padded("FP-2", 30)}},
      {"11", "0000004", {kDefaultLocalCash, kDefaultForeignCash, kDefaultForeignPosition}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.layout) + " " + c.status);
    start_case(ZUVOR02, "01");
    account_layout_ = c.layout;
    account_status_ = c.status;
    run();
    std::vector<std::string> posted;
    // Bytes 34 to 63 of a line are its account.
    for (const std::string& line : lines()) posted.push_back(line.substr(34, 30));
    EXPECT_EQ(posted, c.accounts);
    EXPECT_EQ(host_.call_count("GLIRR96"), 1u);
    EXPECT_EQ(host_.call_count("ZUVOR04"), 1u);
  }
}

// A refused insert or a failed read of the account configuration ends the call: what was done
// stays, nothing after it runs.
TEST_F(PostingRoutineTest, FailedAccessEndsTheCall) {
  const std::vector<std::string> kInserted =
      concat(concat(kAccepted, {"ZUVOA02 00002"}), kJournaled);
  const struct {
    const char* name;
    const char* layout;
    const char* insert_status;
    const char* account_status;
    std::vector<std::string> calls;
  } kCases[] = {
      {"insert refused", "10", "0000005", "0000000", concat(kAccepted, {"ZUVOA02 00002"})},
      {"layout 1 read fails", "10", "0000000", "0000022", concat(kInserted, {"ZUVOA04 00005"})},
      {"layout 2 read fails", "11", "0000000", "0000009", concat(kInserted, {"ZUVOA08 00005"})},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The expected lists contain the opening of the journal. Without the cancel the third case
    // would find it already open from the second and its trail would lack "RECMGR 0".
    rt_cancel("ZUVOR02");
    start_case(ZUVOR02, "01");
    account_layout_ = c.layout;
    insert_status_ = c.insert_status;
    account_status_ = c.account_status;
    const std::string expected = rewritten(records_.amounts);
    const std::string context = records_.context;
    run();
    EXPECT_EQ(trail(), with_closes_and_exit(c.calls));
    // The working copy is already in parameter 7 when the insert is refused, so the host gets the
    // rewritten record back in all three cases.
    EXPECT_TRUE(same_record(records_.amounts, expected, kOperationSigns)) << "parameter 7";
    EXPECT_EQ(records_.context, context);
  }
}

TEST_F(PostingRoutineTest, ReversalMarksTheStoredOperationInsteadOfAddingOne) {
  const struct {
    Routine routine;
    const char* type;
    const char* stored_type;
    const char* writer;
  } kCases[] = {{ZUVOR02, "05", "01", "ZUVOR02"}, {ZUVOR03, "06", "02", "ZUVOR03"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.writer);
    rt_cancel("ZUVOR02");
    rt_cancel("ZUVOR03");
    start_case(c.routine, c.type);
    // Two images of one operation: the marked one, as it goes to the file and the journal, differs
    // from the stored record in the state alone. The expected one is the working copy for the
    // posting, with the present date, type, rate and codes and state '1'.
    std::string marked = stored_operation(c.stored_type);
    marked[operation::kState] = '2';
    const std::string expected = rewritten(stored_operation(c.stored_type));
    run();

    std::vector<std::string> calls = concat(kAccepted, {"ZUVOA02 00005", "ZUVOA02 00003"});
    calls = concat(calls, kJournaled);
    calls.push_back("ZUVOA04 00005");
    for (int i = 0; i < 4; ++i) calls = concat(calls, kLineCall);
    EXPECT_EQ(trail(), with_closes_and_exit(concat(calls, kEndOfLines)));

    const auto get_equal = operations_calls("00005");
    ASSERT_EQ(get_equal.size(), 1u);
    EXPECT_EQ(get_equal[0].arguments[4], std::string("0001") + "840" + "20261220" + "000100")
        << "key 4 of the operation named in parameter 7";
    EXPECT_EQ(get_equal[0].arguments[6], "0004");
    EXPECT_EQ(get_equal[0].arguments[7], "000");
    const auto update = operations_calls("00003");
    ASSERT_EQ(update.size(), 1u);
    // Compared without tolerance for signs: the packed fields come straight from the stored record
    // and must go back with the same bytes.
    EXPECT_EQ(update[0].arguments[2], marked) << "the stored record, reversed, nothing else";
    EXPECT_EQ(update[0].arguments[6], "0000");
    EXPECT_EQ(update[0].arguments[7], "000");
    const auto journal = host_.calls("RECMGR");
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_TRUE(
        same_record(journal[1].arguments[3], journal_entry(c.writer, "01", marked), entry_signs()));
    EXPECT_TRUE(same_record(host_.calls("ZUVOR04").at(0).arguments[4], expected, kOperationSigns));
    EXPECT_TRUE(same_record(records_.amounts, expected, kOperationSigns)) << "parameter 7";
  }
}

TEST_F(PostingRoutineTest, ReversalThatCannotMarkItsOperationEndsWithoutPosting) {
  const struct {
    Routine routine;
    const char* type;
    bool on_file;
    const char* update_status;
  } kCases[] = {{ZUVOR02, "05", false, "0000004"},
                {ZUVOR03, "06", false, "0000004"},
                {ZUVOR02, "05", true, "0000080"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.type) + (c.on_file ? " update refused" : " not on file"));
    start_case(c.routine, c.type);
    // Replaces what start_case has prepared, which is always an operation on file.
    reverse(c.routine == ZUVOR02 ? "01" : "02", c.on_file);
    update_status_ = c.update_status;
    // If the read finds nothing, the routine still holds the passed record, sets its state to '2'
    // and tries the update; that is then what comes back. If the read succeeds, the stored record
    // has taken its place.
    std::string expected = c.on_file ? stored_.record : records_.amounts;
    expected[operation::kState] = '2';
    const std::string context = records_.context;
    run();
    EXPECT_EQ(trail(), with_closes_and_exit(concat(kAccepted, {"ZUVOA02 00005", "ZUVOA02 00003"})));
    EXPECT_EQ(records_.amounts, expected) << "parameter 7";
    EXPECT_EQ(records_.context, context);
  }
}

TEST_F(PostingRoutineTest, ZeroRateFollowsFromTheAmountsExceptOnAReversal) {
  const struct {
    const char* name;
    Routine routine;
    const char* type;
    const char* foreign;
    const char* local;
    // The rate is the local amount divided by the foreign one: 3756.00 / 1000.00 = 3.75600.
    // 2000.00 / 3.00 gives 666.66666, cut and not rounded to 666.66667. Without a foreign amount
    // nothing is divided and the rate stays zero, as it does on a reversal.
    std::string stored_rate;  // the rate the routine stores and hands on
    std::string text;         // the amount-and-rate text of line 2
  } kCases[] = {
      {"purchase", ZUVOR02, "01", "1000.00", "3756.00", rate5("3.75600"),
       amount_and_rate("1,000.00", "3.75600")},
      {"sale", ZUVOR03, "02", "1000.00", "3756.00", rate5("3.75600"),
       amount_and_rate("1,000.00", "3.75600")},
      // The text's rate has two integer digits: a wider rate is marked there.
      {"wider than the text", ZUVOR02, "01", "3.00", "2000.00", rate5("666.66666"),
       "          3.00   ********          "},
      {"no foreign amount", ZUVOR02, "01", "0.00", "3756.00", rate5("0"), amount_and_rate("", "")},
      {"purchase reversal", ZUVOR02, "05", "1000.00", "3756.00", rate5("0"),
       amount_and_rate("1,000.00", "")},
      {"sale reversal", ZUVOR03, "06", "1000.00", "3756.00", rate5("0"),
       amount_and_rate("1,000.00", "")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    start_case(c.routine, c.type);
    set_rate("0");
    // A reversal takes its amounts from the stored operation, so the case has to change them
    // there; in the passed record they would have no effect.
    std::string& base = is_reversal() ? stored_.record : records_.amounts;
    put(base, operation::kForeignAmount, amount(c.foreign));
    put(base, operation::kLocalAmount, amount(c.local));
    std::string expected = rewritten(base);
    put(expected, operation::kRate, c.stored_rate);
    run();
    if (!is_reversal()) {
      ASSERT_EQ(operations_calls("00002").size(), 1u);
      EXPECT_TRUE(
          same_record(operations_calls("00002")[0].arguments[2], expected, kOperationSigns));
    }
    EXPECT_TRUE(same_record(records_.amounts, expected, kOperationSigns));
    ASSERT_EQ(lines().size(), 4u);
    EXPECT_EQ(lines()[1].substr(69, 35), c.text);
  }
}

// A value the posting derives that has more digits than its field (the rate that follows from
// the two amounts, the difference against the accounting rate) ends the posting with its error
// before anything is written, where it would have been stored cut.
TEST_F(PostingRoutineTest, AValueThatDoesNotFitItsFieldEndsThePostingBeforeAnyWrite) {
  const struct {
    const char* name;
    const char* foreign;
    const char* local;
    const char* rate;
    const char* accounting_rate;
  } kCases[] = {
      // 9,999,999,999,999.99 / 0.01: a rate of 15 digits before the point, against 10.
      {"the rate that follows from the amounts", "0.01", "9999999999999.99", "0", "3.700000"},
      // 9,999,999,999,999.99 x 9,999,999,999.99999 against an accounting rate of 0.000001.
      {"the difference", "9999999999999.99", "9999999999999.99", "9999999999.99999", "0.000001"},
  };
  for (Routine routine : {ZUVOR02, ZUVOR03}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(routine == ZUVOR02 ? "purchase: " : "sale: ") + c.name);
      start_case(routine, routine == ZUVOR02 ? "01" : "02");
      // "0" makes the first case derive its rate from the amounts. The second has a rate of its
      // own and fails on the difference. The account layout is the default "10", which posts no
      // difference line, so the difference is checked whatever the layout.
      set_rate(c.rate);
      cambio::testing::set_accounting_rate(records_, c.accounting_rate);
      put(records_.amounts, operation::kForeignAmount, amount(c.foreign));
      put(records_.amounts, operation::kLocalAmount, amount(c.local));
      run();
      EXPECT_EQ(common_field(area::kErrorFlag, 1), "1");
      EXPECT_TRUE(operations_calls("00002").empty()) << "no operation stored";
      EXPECT_TRUE(lines().empty()) << "no ledger line";
      EXPECT_EQ(trail(), with_closes_and_exit(kAccepted));
    }
  }
}

TEST_F(PostingRoutineTest, NoAccountingLinesWhenTheMovementSaysSo) {
  // Runs right after SetUp without start_case, so the routine has just been cancelled and has
  // built no line. The blank line expected below depends on that.
  records_.movement[movement::kAccountingFlag] = 'N';
  run();
  std::vector<std::string> calls = concat(kAccepted, {"ZUVOA02 00002"});
  calls = concat(calls, kJournaled);
  EXPECT_EQ(trail(), with_closes_and_exit(concat(calls, kEndOfLines)));
  EXPECT_EQ(host_.calls("GLIRR96").at(0).arguments[1], std::string(kLineLength, ' '))
      << "no line built yet";

  // Later, GLIRR96 gets the last line an earlier call built.
  start_case(ZUVOR02, "01");
  run();
  const std::string last = lines().at(3);
  start_case(ZUVOR02, "01");
  records_.movement[movement::kAccountingFlag] = 'N';
  run();
  EXPECT_EQ(host_.call_count("GLIRR04"), 0u);
  // No cancel lies between the two runs: the line area belongs to the routine and keeps its
  // content until the next line is built.
  EXPECT_EQ(host_.calls("GLIRR96").at(0).arguments[1], last);
}

TEST_F(PostingRoutineTest, ErrorFlagOfTheAccountingPostingSkipsOnlyTheClosingCall) {
  const struct {
    const char* layout;
    int flagged_line;
    std::size_t lines;
  } kCases[] = {{"10", 1, 4}, {"10", 4, 4}, {"11", 1, 3}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.layout) + " line " + std::to_string(c.flagged_line));
    start_case(ZUVOR02, "01");
    set_common(area::kErrorFlag, "0");
    account_layout_ = c.layout;
    // Captures the case by reference, which holds because the response is replaced in the next
    // round before the reference would be used again.
    on_line_ = [&c](const Arguments& a, int line) {
      if (line == c.flagged_line) a[0][area::kErrorFlag] = '1';
    };
    run();
    // The remaining lines are still posted after the flagged one; only the closing call depends on
    // the flag.
    EXPECT_EQ(lines().size(), c.lines);
    EXPECT_EQ(host_.call_count("GLIRR96"), 0u);
    EXPECT_EQ(host_.call_count("ZUVOR04"), 1u);
  }
}

// A flag the movement posting raises comes back to the host in the common area; nothing else
// the routine does or hands back changes.
TEST_F(PostingRoutineTest, ErrorFlagOfTheMovementPostingReachesTheHostAndChangesNothingElse) {
  const struct {
    Routine routine;
    const char* type;
  } kCases[] = {{ZUVOR02, "01"}, {ZUVOR03, "02"}, {ZUVOR02, "05"}, {ZUVOR03, "06"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.type);
    struct Outcome {
      std::vector<std::string> trail;
      std::string amounts, context, flag;
    };
    auto run_case = [&](char flag_of_zuvor04) {
      // Both runs must begin with the journal unopened. Without the cancel the second would skip
      // the Open and the trails would differ for a reason that has nothing to do with the flag.
      rt_cancel("ZUVOR02");
      rt_cancel("ZUVOR03");
      start_case(c.routine, c.type);
      host_.script("ZUVOR04", {[flag_of_zuvor04](const Arguments& a) {
                     std::memcpy(a[0] + area::kCurrentRoutine, "ZUVOR04", 7);
                     a[0][area::kErrorFlag] = flag_of_zuvor04;
                     return 0;
                   }});
      run();
      return Outcome{trail(), records_.amounts, records_.context,
                     common_field(area::kErrorFlag, 1)};
    };
    const Outcome sound = run_case('0');
    const Outcome failed = run_case('1');
    EXPECT_EQ(sound.flag, "0");
    EXPECT_EQ(failed.flag, "1");
    EXPECT_EQ(failed.trail, sound.trail);
    EXPECT_EQ(failed.amounts, sound.amounts) << "parameter 7";
    EXPECT_EQ(failed.context, sound.context) << "context-amount +0, the routing letter";
  }
}

// The sixteen arguments of the accounting calls, and the two of KEPLR999.
TEST_F(PostingRoutineTest, AccountingCallsGetTheirSixteenArguments) {
  std::string first_area(976, ' ');
  // Two binary fields inside the work area begin as zero and not as blanks, so they are expected
  // as zero bytes at 672 and 680.
  first_area.replace(672, 2, std::string(2, '\0'));
  first_area.replace(680, 2, std::string(2, '\0'));
  // Writes into the areas during the first line, so that the second call shows whether the routine
  // passes the same storage again or prepares it anew.
  on_line_ = [](const Arguments& a, int line) {
    if (line != 1) return;
    a.set(2, "LEFT BY GLIRR04");
    a.set(3, "SHORT AREA");
    a.set(5, "COUNTER1");
    a.set(6, "WORKFLD1");
  };
  run();
  const auto calls = accounting_calls(0);
  ASSERT_EQ(calls.size(), 4u);
  const std::vector<std::string>& first = calls[0];
  ASSERT_EQ(first.size(), 16u);
  EXPECT_EQ(first[1], lines()[0]);
  EXPECT_EQ(first[2], first_area);
  EXPECT_EQ(first[3], std::string(208, ' '));
  // The length has to be given, because the text begins with a zero byte and would otherwise end
  // up as an empty string.
  EXPECT_EQ(first[4], std::string("\x00\x08", 2));
  EXPECT_EQ(first[5], "0000    ");
  EXPECT_EQ(first[6], std::string(8, ' '));
  EXPECT_EQ(first[7], padded("CAJERO UNO", 25));
  EXPECT_EQ(first[8], common_field(area::kPostingContext, 88));
  EXPECT_EQ(first[9], "CCD");
  EXPECT_EQ(first[10], records_.context.substr(context::kArea2, 20));
  EXPECT_EQ(first[11], records_.context.substr(context::kArea1, 17));
  EXPECT_EQ(first[12], "REF0000001");
  EXPECT_EQ(first[13], "0000    ") << "the same field as the sixth argument";
  EXPECT_EQ(first[14], std::string(8, ' '));
  EXPECT_EQ(first[15], std::string(8, ' ')) << "error-location";

  // The work areas keep what the accounting routine left in them, within the call and after.
  const std::vector<std::string>& second = calls[1];
  std::string left_area = first_area;
  left_area.replace(0, 15, "LEFT BY GLIRR04");
  EXPECT_EQ(second[2], left_area);
  EXPECT_EQ(second[3], padded("SHORT AREA", 208));
  EXPECT_EQ(second[5], "COUNTER1");
  EXPECT_EQ(second[13], "COUNTER1");
  EXPECT_EQ(second[6], "WORKFLD1");
  const auto closing = accounting_calls(1);
  ASSERT_EQ(closing.size(), 1u);
  // Starts at 2: the common area and the posting line are compared elsewhere, and the line differs
  // from the second call's because two more lines have been built since.
  for (std::size_t i = 2; i < 16; ++i) {
    EXPECT_EQ(closing[0][i], second[i]) << "argument " << i + 1;
  }
  start_case(ZUVOR02, "01");
  // The response has to go before the next run. Otherwise the fake would write the same texts
  // again and the later calls would not show where they came from.
  on_line_ = nullptr;
  run();
  EXPECT_EQ(accounting_calls(0).at(0)[2], left_area) << "kept from the previous call";

  const auto keplr999 = host_.calls("KEPLR999");
  ASSERT_EQ(keplr999.size(), 5u) << "before every GLIRR04 and GLIRR96";
  for (const Event& call : keplr999) {
    EXPECT_EQ(call.arguments[0], "A") << "routing-letter";
    EXPECT_EQ(call.arguments[1], std::string(8, ' ')) << "error-location";
  }
}

// An operation stored without its journal entry raises error-flag: the lines are posted, the
// voucher is not closed (as after a refused line), the movements are posted.
TEST_F(PostingRoutineTest, JournalFailureRaisesTheFlagAndIsKeptInTheErrorLocation) {
  // Status 20 answers the first record-manager call, which is the Open. The routine reports it
  // through KEPLR31 and makes no Insert.
  host_.script("RECMGR", {cambio::testing::set_argument(1, u16(20))});
  run();
  std::vector<std::string> calls =
      concat(kAccepted, {"ZUVOA02 00002", "RT_TOUPPER", "RT_TOUPPER", "RECMGR 0", "KEPLR31",
                         "cancel KEPLR31", "ZUVOA04 00005"});
  for (int i = 0; i < 4; ++i) calls = concat(calls, kLineCall);
  EXPECT_EQ(trail(), with_closes_and_exit(concat(calls, {"ZUVOR04", "cancel ZUVOR04"})));
  EXPECT_EQ(common_field(area::kErrorFlag, 1), "1");
  EXPECT_EQ(host_.calls("GLIRR04").at(0).arguments[0][area::kErrorFlag], '1')
      << "raised before the first line";
  const Event report = host_.calls("KEPLR31").at(0);
  EXPECT_EQ(report.arguments[1], "INTEGRA1");
  EXPECT_EQ(binary16(report.arguments[2]), 0) << "the Open";
  EXPECT_EQ(binary16(report.arguments[3]), 20);
  for (const Event& call : host_.calls("KEPLR999")) {
    EXPECT_EQ(call.arguments[1], "INTEGRA1");
  }
  for (const auto& call : accounting_calls(0)) EXPECT_EQ(call[15], "INTEGRA1");

  // Nothing resets it: the next call, whose journal works, still passes it.
  start_case(ZUVOR02, "01");
  run();
  // Entry 9 follows the six calls of kAccepted, the insert of the operation and two RT_TOUPPER.
  // After a failed Open the journal counts as not open, so the next call tries again.
  EXPECT_EQ(trail().at(9), "RECMGR 0") << "the journal was never opened";
  EXPECT_EQ(host_.call_count("KEPLR31"), 0u);
  EXPECT_EQ(host_.calls("KEPLR999").at(0).arguments[1], "INTEGRA1");
}

TEST_F(PostingRoutineTest, EachRoutineOpensTheJournalOnceAndLeavesItOpen) {
  std::vector<std::vector<int>> journal_calls;
  for (Routine routine : {ZUVOR02, ZUVOR02, ZUVOR03, ZUVOR03}) {
    start_case(routine, routine == ZUVOR02 ? "01" : "02");
    run();
    std::vector<int> ops;
    for (const Event& call : host_.calls("RECMGR")) ops.push_back(binary16(call.arguments[0]));
    journal_calls.push_back(ops);
  }
  // The open state is kept by each routine for itself: ZUVOR03 opens the journal although ZUVOR02
  // has done so, and the second call of either goes straight to the Insert.
  EXPECT_EQ(journal_calls, (std::vector<std::vector<int>>{{0, 2}, {2}, {0, 2}, {2}}));

  // Somebody closed it in between: the Insert answers 3 and the journal is opened again.
  start_case(ZUVOR02, "01");
  // The journal is open here, so the scripted 3 meets the Insert and not an Open. The routine then
  // opens and inserts again, which gives 2, 0, 2, and reports no error.
  host_.script("RECMGR", {cambio::testing::set_argument(1, u16(3))});
  run();
  std::vector<int> reopened;
  for (const Event& call : host_.calls("RECMGR")) reopened.push_back(binary16(call.arguments[0]));
  EXPECT_EQ(reopened, (std::vector<int>{2, 0, 2}));
  EXPECT_EQ(host_.call_count("KEPLR31"), 0u);

  start_case(ZUVOR02, "01");
  set_common(area::kJournalSwitch, "0");
  run();
  EXPECT_EQ(host_.call_count("RECMGR"), 0u);
  EXPECT_EQ(host_.call_count("RT_TOUPPER"), 0u);
  EXPECT_EQ(lines().size(), 4u);
}

TEST_F(PostingRoutineTest, DayEndCloseRoutesTheMovementsToZ) {
  const struct {
    const char* name;
    std::string run_description;
    char accounting_flag;
    bool refused;
    bool day_end;
  } kCases[] = {
      {"day-end close", kDayEndClose, ' ', false, true},
      {"day-end close without lines", kDayEndClose, 'N', false, true},
      {"refused on the day-end close", kDayEndClose, ' ', true, false},
      {"more text after it", padded("CIERRE AUTOMATICO", 79) + "X", ' ', false, false},
      {"a longer word", padded("CIERRE AUTOMATICOS", 80), ' ', false, false},
      {"shifted", padded(" CIERRE AUTOMATICO", 80), ' ', false, false},
      {"lower case", padded("cierre automatico", 80), ' ', false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    start_case(ZUVOR02, "01");
    set_common(area::kRunDescription, c.run_description);
    records_.movement[movement::kAccountingFlag] = c.accounting_flag;
    bixur03r_flag_ = c.refused ? '1' : '0';
    run();
    const char letter = c.day_end ? 'Z' : 'A';
    EXPECT_EQ(records_.context[context::kRoutingLetter], letter) << "on return";
    if (c.refused) {
      EXPECT_EQ(host_.call_count("KEPLR999"), 0u);
      // A refused operation reaches neither KEPLR999 nor ZUVOR04, so there is no call to look at.
      continue;
    }
    const auto keplr999 = host_.calls("KEPLR999");
    ASSERT_FALSE(keplr999.empty());
    EXPECT_EQ(keplr999[0].arguments[0], std::string(1, letter)) << "before the first call";
    EXPECT_EQ(host_.calls("ZUVOR04").at(0).arguments[1][context::kRoutingLetter], letter);
  }
}

TEST_F(PostingRoutineTest, ContextAmountHoldsTheLocalAmountOnlyDuringTheMovementPosting) {
  const std::string untouched = amount("12.34");
  const struct {
    const char* name;
    const char* type;
    char vantr51_flag;
    const char* account_status;
    std::string during;  // empty: no movement posting
    std::string after;
  } kCases[] = {
      {"purchase", "01", '0', "0000000", amount("4636.90"), kZeroAmount},
      {"reversal", "05", '0', "0000000", amount("4629.60"), kZeroAmount},
      {"refused", "01", '1', "0000000", "", untouched},
      {"no account configuration", "01", '0', "0000022", "", untouched},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    start_case(ZUVOR02, c.type);
    vantr51_flag_ = c.vantr51_flag;
    account_status_ = c.account_status;
    run();
    const auto zuvor04 = host_.calls("ZUVOR04");
    if (c.during.empty()) {
      EXPECT_TRUE(zuvor04.empty());
    } else {
      ASSERT_EQ(zuvor04.size(), 1u);
      // Compared as hex, so that a failure shows readable digits. Unlike same_record this takes no
      // F for a C: the sign has to be C.
      EXPECT_EQ(hex(zuvor04[0].arguments[1].substr(context::kContextAmount, 8)), hex(c.during));
    }
    EXPECT_EQ(hex(records_.context.substr(context::kContextAmount, 8)), hex(c.after));
  }
}

}  // namespace
