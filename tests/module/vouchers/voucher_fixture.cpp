/*
 * Supports tests of two voucher routines: it builds their input records, answers their outside
 * calls with fakes, and works out the calls and records they should produce. A run passes the
 * fixture's own buffers to ZUVOR08 or ZUVOR12, and the fakes reply from member variables that a
 * test may change beforehand. The expected lines are composed first, then wrapped into printer
 * requests and journal records by separate builders. One shared count of printer calls drives the
 * fake clock, so expected times follow from a call's position. Builders read the records as they
 * stand when called, and start_case must come between cases run inside one test.
 */
#include "tests/module/vouchers/voucher_fixture.hpp"

#include <set>
#include <stdexcept>

#include "cambio/runtime.h"
#include "module/vouchers/vouchers.hpp"

namespace cambio::testing::vouchers {
namespace {

// Handles only 0-9 and capital A-F: 'C' gives 67 - 65 + 10 = 12. Nothing is checked, so callers
// must pass valid digits, as pk does with its own nibbles.
int hex_digit(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    // Where char is signed, a byte such as 0xF0 would be negative, and the shift below would index
    // before the table.
    const auto byte = static_cast<unsigned char>(c);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out;
}

// Printable bytes as they are, others as "."; for failure messages.
std::string shown_text(std::string_view bytes) {
  std::string out;
  for (char c : bytes) out += (c >= 0x20 && c < 0x7F) ? c : '.';
  return out;
}

// Exactly 60 characters, which is what the VANTA12 fake copies out of note_ without looking at its
// length. A replacement must not be shorter.
const std::string kSampleNote = "HORARIO: LUNES A VIERNES DE 9 A 18 HORAS, SABADOS DE 9 A 13.";

// The reply of a printer-assignment routine to a read by key (the first `key_length` bytes of
// the record); not on file: "0000004" and the buffer as it is. A close says "0000000".
int answer(const Arguments& a, const std::map<std::string, Reply>& replies,
           std::size_t key_length) {
  // An operation other than "00005" is accepted as a close, without looking at the key.
  if (a.bytes(1) != "00005") {
    a.set(4, "0000000");
    return 0;
  }
  // The key is compared with its padding, so map keys must have the full width: 8 characters for
  // stations and 12 for users.
  const auto found = replies.find(std::string(a.bytes(2).substr(0, key_length)));
  if (found == replies.end()) {
    a.set(4, "0000004");
    return 0;
  }
  // An entry with an empty record sets only the status and leaves the caller's buffer alone, which
  // lets a test give a failing read without data.
  if (!found->second.record.empty()) a.set(2, found->second.record);
  a.set(4, found->second.status);
  return 0;
}

// Each mark replaces five characters by five, so the line keeps its length. Offsets here count
// from 0: narrow offset 35 is column 36, where narrow_lines puts the same mark. On the first wide
// line the sample reference ends at column 50 and the name at 106, so the marks at columns 52 and
// 113 fall on blanks.
std::string copy_marked(std::string line, Voucher voucher) {
  if (voucher == Voucher::kWide) {
    line.replace(51, 5, "COPIA");
    line.replace(112, 5, "COPIA");
  } else {
    line.replace(35, 5, "COPIA");
  }
  return line;
}

}  // namespace

// Also cuts: text longer than the width loses its end without an error, unlike digits, which
// throws.
std::string padded(std::string_view text, std::size_t width, char fill) {
  std::string out(text);
  out.resize(width, fill);
  return out;
}

// Fills with zeros on the left, so digits(7, 2) is "07". A number that does not fit throws,
// because a shortened one would still look like a valid field.
std::string digits(std::size_t value, std::size_t width) {
  std::string out = std::to_string(value);
  if (out.size() > width) throw std::logic_error("number too wide: " + out);
  return std::string(width - out.size(), '0') + out;
}

// Overwrites in place and never lengthens the record, so a wrong offset shows up here as an
// exception instead of shifting the fields behind it. Offsets count from 0, while Line::at counts
// columns from 1.
void put(std::string& record, std::size_t offset, std::string_view bytes) {
  if (offset + bytes.size() > record.size()) throw std::logic_error("field beyond its record");
  record.replace(offset, bytes.size(), bytes);
}

// Packs a decimal text into two digits a byte, with the sign as the last nibble, C for plus or D
// for minus. For pk("1234.50", 15, 2) the digits are 000000000123450, and with C they make the
// eight bytes 00 00 00 00 01 23 45 0C.
std::string pk(std::string_view value, std::size_t digit_count, std::size_t decimals) {
  const bool negative = !value.empty() && value.front() == '-';
  if (negative) value.remove_prefix(1);
  const std::size_t point = value.find('.');
  // Without a point, find returns npos and substr takes the whole text.
  const std::string whole(value.substr(0, point));
  std::string fraction(point == std::string_view::npos ? "" : value.substr(point + 1));
  // Missing decimals become zeros and surplus ones are dropped: "3.45" with five decimals gives
  // "45000".
  fraction.resize(decimals, '0');
  // The whole part must fit into digit_count - decimals digits, since this subtraction is unsigned
  // and cannot go below zero.
  std::string nibbles = std::string(digit_count - decimals - whole.size(), '0') + whole + fraction;
  // The sign needs a partner nibble, so an even digit count gets one more leading zero. Eight
  // digits thus take five bytes: "00000101" becomes 00 00 00 10 1C.
  if (nibbles.size() % 2 == 0) nibbles.insert(0, "0");
  nibbles += negative ? 'D' : 'C';
  std::string out;
  for (std::size_t i = 0; i < nibbles.size(); i += 2) {
    out += static_cast<char>(hex_digit(nibbles[i]) << 4 | hex_digit(nibbles[i + 1]));
  }
  return out;
}

// The clock after that many printer calls, as hours, minutes, seconds and hundredths: one minute a
// call from 10:00, with the rest fixed at 3045. Call 1 gives "10013045" and call 75 gives
// "11153045". The hour stays below 24 up to call 839.
std::string time_after(std::size_t printer_calls) {
  return digits(10 + printer_calls / 60, 2) + digits(printer_calls % 60, 2) + "3045";
}

// Writes over what is there, so where texts overlap the later call wins. Column 0 is tested first
// because column - 1 would wrap around and could slip past the length test.
Line& Line::at(std::size_t column, std::string_view text) {
  if (column == 0 || column - 1 + text.size() > text_.size()) {
    throw std::logic_error("text beyond the line");
  }
  text_.replace(column - 1, text.size(), text);
  return *this;
}

::testing::AssertionResult same_record(std::string actual, const std::string& expected,
                                       const std::vector<Span>& signs) {
  // The steps below index both strings by the same positions, so unequal lengths must end here.
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure()
           << "length " << actual.size() << ", expected " << expected.size();
  }
  // A packed number may end in F, meaning unsigned, where C is expected. Only that pair is evened
  // out, in the local copy of actual; an expected minus sign (D) still fails against F.
  for (const Span& span : signs) {
    const std::size_t last = span.offset + span.width - 1;
    if ((expected[last] & 0x0F) == 0x0C && (actual[last] & 0x0F) == 0x0F) {
      actual[last] = static_cast<char>((actual[last] & 0xF0) | 0x0C);
    }
  }
  if (actual == expected) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  int runs = 0;
  // Reports each stretch of differing bytes once, with its offset, and stops after eight so that a
  // shifted record does not flood the output.
  for (std::size_t i = 0; i < actual.size() && runs < 8;) {
    if (actual[i] == expected[i]) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < actual.size() && actual[end] != expected[end]) ++end;
    const std::string_view want = std::string_view(expected).substr(i, end - i);
    const std::string_view got = std::string_view(actual).substr(i, end - i);
    failure << "\n  offset " << i << ": expected [" << hex(want) << "] \"" << shown_text(want)
            << "\", got [" << hex(got) << "] \"" << shown_text(got) << "\"";
    ++runs;
    i = end;
  }
  return failure;
}

// The packed user code, audit code, time and date that journal_record writes. Each is five bytes
// wide, so the sign of the first sits in byte 551.
const std::vector<Span>& journal_signs() {
  static const std::vector<Span> kSigns = {{547, 5}, {552, 5}, {557, 5}, {562, 5}};
  return kSigns;
}

::testing::AssertionResult same_trace(const std::string& actual, std::string expected) {
  if (actual.size() != kTraceLength) {
    return ::testing::AssertionFailure() << "trace of " << actual.size() << " bytes";
  }
  // Three seven-byte counters, at 303, 310 and 317, whose values the tests do not predict. They
  // must be digits; then they are copied into the local expected record so that the final
  // comparison covers only the other bytes.
  for (std::size_t counter = 303; counter < 324; counter += 7) {
    const std::string_view value = std::string_view(actual).substr(counter, 7);
    if (value.find_first_not_of("0123456789") != std::string_view::npos) {
      return ::testing::AssertionFailure() << "counter at " << counter << ": \"" << value << "\"";
    }
    put(expected, counter, value);
  }
  return same_record(actual, expected);
}

// Stands for a printer routine that writes into the request it was given. Call 3 leaves "LV03SP"
// at 506, "03Q3" at 664 and a padded text at 668. The fake and the expectations both use this
// function, so they agree on the bytes. The remainder by 100 keeps the tag at two digits, so tags
// repeat after 100 calls.
void leave_values(char* request, std::size_t printer_call) {
  const std::string tag = digits(printer_call % 100, 2);
  const std::string at_506 = "LV" + tag + "SP";
  const std::string at_664 = tag + "Q" + tag.substr(1);
  const std::string at_668 = padded("COLA DE IMPRESION " + tag, 80, '.');
  std::memcpy(request + 506, at_506.data(), 6);
  std::memcpy(request + 664, at_664.data(), 4);
  std::memcpy(request + 668, at_668.data(), 80);
}

// The fixture.

void VoucherTest::SetUp() {
  rt_cancel("ZUVOR08");
  rt_cancel("ZUVOR12");
  rt_set_clock(kStartClock);
  set_up_records();
  fake_the_host();
}

// The clock is set through free functions, outside the fixture object, so destroying the fixture
// would not release it.
void VoucherTest::TearDown() { rt_clear_clock(); }

// Puts back the defaults so that one test can run several cases in a row. A new member that tests
// may change needs its reset here too. The fakes stay registered; only their recorded events are
// cleared.
void VoucherTest::start_case() {
  rt_cancel("ZUVOR08");
  rt_cancel("ZUVOR12");
  // The fakes write into the common area, and set_up_records fills only chosen fields, so the
  // whole buffer is replaced first.
  common_ = CommonAreaBuffer();
  set_up_records();
  user_answer_.clear();
  user_status_ = "0000000";
  note_status_ = "0000000";
  note_written_ = true;
  copies_answer_ = "01";
  station_replies_ = {{"EST00042", {"0000000", station_record("EST00042", "P1")}}};
  user_replies_.clear();
  journal_status_ = "0000000";
  // Printer calls are counted from 1, so 0 means that none fails.
  failing_call_ = 0;
  printer_leaves_values_ = false;
  printer_ = "P1";
  // The lookup calls expected when the station record answers at once: KEPLA118 is then closed
  // without being read. A test that changes the replies has to change this list to match.
  lookup_trail_ = {"KEPLA54 00005", "KEPLA54 00001", "KEPLA118 00001"};
  // Must go back to 0 together with the events, since the expected times count calls from the
  // start of the case.
  printer_calls_ = 0;
  zuvor12_arguments_.clear();
  start_time_ = std::string(kStartTime);
  rt_set_clock(kStartClock);
  host_.clear_events();
}

void VoucherTest::set_up_records() {
  set_common(area::kStationId, "EST00042");
  set_common(area::kBranchCode, "0001");
  set_common(area::kBusinessDate, "20220305");
  set_common(area::kRunMode, "1");
  set_common(area::kUserCode, "00000101");
  set_common(area::kAuditCode, "00000007");
  // Fifteen characters, which the narrow voucher prints in full; the wide one shows the first
  // nine.
  set_common(area::kRuc, "20000000000-001");
  set_common(area::kInstitutionName, "CAJA MUNICIPAL DE AHORRO Y CREDITO DEL NORTE");
  set_common(area::kAuditText, padded("COMPRA Y VENTA DE MONEDA EXTRANJERA", 100));
  set_common(area::kInvokingRoutine, padded("VANTR20", 80));
  // Neither "0138" nor "0038", so a request with the right code shows that the voucher set it.
  set_common(area::kDocumentCode, "0000");
  set_common(area::kPrinterType, "9");
  set_common(area::kBoxCode, "9999");
  set_common(area::kCurrentRoutine, padded("HOST", 35));
  set_common(area::kLocalSymbol, "NS/.");
  set_common(area::kErrorFlag, "0");
  set_common(area::kAuditId, padded("AUDIT-0001", 18));

  context_ = std::string(context::kLength, ' ');
  put(context_, context::kTransaction, "123456");
  put(context_, 17, "220301");
  put(context_, context::kBox, "007");
  put(context_, 26, "PC1");
  put(context_, context::kTeller, "ROSA ELVIRA QUISPE HUAMAN");
  // A packed zero, since the spaces that fill the rest of the record are not a valid packed
  // number.
  put(context_, 84, pk("0", 15, 2));
  put(context_, context::kRoutingLetter, "A");

  movement_ = std::string(movement::kLength, ' ');
  put(movement_, movement::kBranch, "0021");
  put(movement_, movement::kCode, "12345");
  put(movement_, movement::kDescription, "COMPRA DE DOLARES AMERICA");
  put(movement_, movement::kGroup, "010");
  put(movement_, movement::kType, "01");
  put(movement_, movement::kVoucherFlag, "S");
  put(movement_, movement::kHeaderReference, "H123456");
  put(movement_, 66, "3");

  currency_ = padded("0021840" + padded("DOLAR AMERICANO", 20) + "US$", currency::kLength);

  // The fields that the vouchers take from the other records hold other values here.
  amounts_ = std::string(amounts::kLength, ' ');
  put(amounts_, amounts::kBranch, "9999");
  put(amounts_, 4, "20220305");
  put(amounts_, amounts::kCurrency, "999");
  put(amounts_, amounts::kType, "99");
  put(amounts_, 17, "2345");
  put(amounts_, amounts::kForeign, pk("1234.50", 15, 2));
  put(amounts_, amounts::kRate, pk("3.45", 15, 5));
  // 1234.50 at 3.45 is 4259.025, held here with two decimals as 4259.02.
  put(amounts_, amounts::kLocal, pk("4259.02", 15, 2));
  put(amounts_, amounts::kDocumentType, "CI");
  put(amounts_, amounts::kDocumentNumber, "4711000001");
  put(amounts_, amounts::kCustomer, "ANA LUCIA PEREZ");
  put(amounts_, 89, "000");
  put(amounts_, 112, "0000000000");
  put(amounts_, amounts::kTransaction, "999999");
  // Eight digits pack into five bytes, so these numbers sit back to back at 128, 133 and 138, just
  // before the single character at 143.
  put(amounts_, 128, pk("00000101", 8, 0));
  put(amounts_, 133, pk("00000007", 8, 0));
  put(amounts_, 138, pk("09071525", 8, 0));
  put(amounts_, 143, "1");
  put(amounts_, 144, pk("20220305", 8, 0));

  note_ = kSampleNote;
}

// The handlers capture this and read the members when called, so a test can change a status or an
// answer after SetUp without registering anything again.
void VoucherTest::fake_the_host() {
  host_.fake("KEPLA06", {area::kSeen, 5, kUserRecordUsed, 7, 4, 3}, [this](const Arguments& a) {
    if (!user_answer_.empty()) a.set(2, user_answer_);
    a.set(3, user_status_);
    return 0;
  });
  host_.fake(
      "Zuvor12",
      {area::kSeen, context::kLength, movement::kLength, currency::kLength, amounts::kLength},
      [this](const Arguments& a) {
        // Keeps the addresses themselves, so a test can compare them with the fixture's own five
        // records.
        zuvor12_arguments_.push_back({a[0], a[1], a[2], a[3], a[4]});
        // What the narrow voucher leaves in the common area.
        std::memcpy(a[0] + area::kCurrentRoutine, padded("ZUVOR12", 35).data(), 35);
        // These values differ from what the wide voucher needs: its requests are expected to carry
        // "0138" even after this call.
        std::memcpy(a[0] + area::kBoxCode, "0999", 4);
        std::memcpy(a[0] + area::kDocumentCode, "0038", 4);
        return 0;
      });
  host_.fake("VANTA12", {area::kSeen, 5, kNoteRecordUsed, 7, 4, 3}, [this](const Arguments& a) {
    if (a.bytes(1) == "00005") {
      // With note_written_ false the read reports its status but leaves the caller's buffer as it
      // was.
      if (note_written_) std::memcpy(a[2] + kNote, note_.data(), 60);
      a.set(3, note_status_);
    } else {
      a.set(3, "0000000");
    }
    return 0;
  });
  host_.fake("VANTA73", {area::kSeen, 5, kParametersUsed, 7, 4, 3}, [this](const Arguments& a) {
    // An empty answer stands for parameters that are not on file.
    if (copies_answer_.empty()) {
      a.set(3, "0000004");
    } else {
      std::memcpy(a[2] + kCopies, copies_answer_.data(), 2);
      a.set(3, "0000000");
    }
    return 0;
  });
  // Both routine names share one set of replies, so a test need not know which of them the voucher
  // calls. The user pair below works the same way with its longer key.
  for (const char* name : {"KEPLA54", "Kepla148"}) {
    host_.fake(name, {area::kSeen, 5, kAssignmentLength, 80, 7, 4, 3},
               [this](const Arguments& a) { return answer(a, station_replies_, 8); });
  }
  for (const char* name : {"KEPLA118", "Kepla149"}) {
    host_.fake(name, {area::kSeen, 5, kAssignmentLength, 80, 7, 4, 3},
               [this](const Arguments& a) { return answer(a, user_replies_, 12); });
  }
  host_.fake("Fendralock", {area::kSeen, request::kLength}, [this](const Arguments& a) {
    // Counted before the comparison, so failing_call_ 1 fails the first call. Calls with function
    // "98" count as well.
    ++printer_calls_;
    a[0][area::kErrorFlag] = printer_calls_ == failing_call_ ? '1' : '0';
    if (printer_leaves_values_) leave_values(a[1], printer_calls_);
    // Moving the clock on each call makes a journal time show which printer call came before it.
    rt_set_clock((std::string(kClockDate) + time_after(printer_calls_)).c_str());
    return 0;
  });
  host_.fake("Vanta87", {area::kSeen, 5, kJournalLength, 7, 4, 3}, [this](const Arguments& a) {
    a.set(3, journal_status_);
    // The host's print journal uses document-code for itself: the voucher sets it again
    // before each line.
    std::memcpy(a[0] + area::kDocumentCode, "XXXX", 4);
    return 0;
  });
  host_.fake("Keplr974", {0, kTraceLength});
  host_.fake("Tobra04", {0, 5, kTraceLength, 0, 7, 4, 3});
  station_replies_ = {{"EST00042", {"0000000", station_record("EST00042", "P1")}}};
}

// The routine works on the members' own storage, so what it writes there remains and is seen by
// the builders used afterwards.
int VoucherTest::run_wide() {
  return ZUVOR08(common_.data(), context_.data(), movement_.data(), currency_.data(),
                 amounts_.data());
}

int VoucherTest::run_narrow() {
  return ZUVOR12(common_.data(), context_.data(), movement_.data(), currency_.data(),
                 amounts_.data());
}

// Copies just the given bytes, without padding or a bounds check. A shorter value leaves the end
// of the old one in place, which is why longer fields are set through padded.
void VoucherTest::set_common(std::size_t offset, std::string_view bytes) {
  std::memcpy(common_.data() + offset, bytes.data(), bytes.size());
}

std::string VoucherTest::common_field(std::size_t offset, std::size_t width) const {
  return {const_cast<CommonAreaBuffer&>(common_).data() + offset, width};
}

void VoucherTest::set_clock(std::string_view hhmmsscc) {
  // Kept for expected_trace, which needs the starting time after the printer fake has moved the
  // clock on.
  start_time_ = std::string(hhmmsscc);
  rt_set_clock((std::string(kClockDate) + start_time_).c_str());
}

// Turns the recorded events into short texts that can be compared with expected_trail, adding the
// operation or printer function where the call has one, as in "KEPLA54 00005" or "Fendralock 98".
std::vector<std::string> VoucherTest::trail() const {
  static const std::set<std::string> kWithOperation = {
      "KEPLA06", "VANTA12", "VANTA73", "KEPLA54", "KEPLA118", "Kepla148", "Kepla149", "Vanta87"};
  std::vector<std::string> out;
  for (const Event& event : host_.events()) {
    if (event.cancel) {
      out.push_back("cancel " + event.name);
    } else if (event.name == "Fendralock") {
      out.push_back("Fendralock " + event.arguments[1].substr(request::kFunction, 2));
    } else if (kWithOperation.count(event.name) != 0) {
      out.push_back(event.name + " " + event.arguments[1]);
    } else {
      out.push_back(event.name);
    }
  }
  return out;
}

std::vector<std::string> VoucherTest::requests() const {
  std::vector<std::string> out;
  for (const Event& call : host_.calls("Fendralock")) out.push_back(call.arguments[1]);
  return out;
}

std::vector<std::string> VoucherTest::printed_lines() const {
  std::vector<std::string> out;
  for (const std::string& sent : requests()) {
    // Requests with function "98" still carry the last line, so including them would show that
    // line twice.
    if (sent.substr(request::kFunction, 2) == "01") {
      out.push_back(sent.substr(request::kLine, request::kLineLength));
    }
  }
  return out;
}

std::vector<std::string> VoucherTest::journal() const {
  std::vector<std::string> out;
  for (const Event& call : host_.calls("Vanta87")) out.push_back(call.arguments[2]);
  return out;
}

// Builds both copies of the wide voucher side by side, the left from column 1 and the right from
// column 63. Entries of l that get no text are blank lines that must still be printed. Shown
// supplies the formatted dates and amounts, so the test states them itself instead of having them
// computed here.
std::vector<std::string> VoucherTest::wide_lines(const Shown& shown) const {
  const std::string name = common_field(area::kInstitutionName, 44);
  const std::string user = common_field(area::kUserCode, 8);
  const std::string ruc = common_field(area::kRuc, 9);
  const std::string local_symbol = common_field(area::kLocalSymbol, 4);
  const std::string teller = context_.substr(context::kTeller, 25);
  const std::string reference = movement_.substr(movement::kHeaderReference, 7);
  const std::string description = movement_.substr(movement::kDescription, 25);
  const std::string currency_name = currency_.substr(currency::kName, 20);
  const std::string symbol = currency_.substr(currency::kSymbol, 3);
  const std::string customer = amounts_.substr(amounts::kCustomer, 30);

  std::vector<Line> l(21, Line(request::kLineLength));
  // "H123456" is shown as "H-123-456". The left copy has room for 40 characters of the name, the
  // right one for all 44.
  l[0].at(1, name.substr(0, 40))
      .at(42, reference.substr(0, 1) + "-" + reference.substr(1, 3) + "-" + reference.substr(4))
      .at(63, name);
  l[1].at(1, "CAJERO :").at(10, user).at(26, teller.substr(0, 16));
  l[1].at(63, "CAJERO :").at(72, user).at(81, teller.substr(0, 22));
  if (shown.ruc) l[1].at(42, "RUC: ").at(47, ruc).at(103, "RUC : ").at(109, ruc);
  // The left word is cut to seven letters to fill columns 19-25, right before the teller at 26. On
  // the right, column 118 follows the nine characters of ruc at 109-117.
  if (shown.training) l[1].at(19, "PRACTIC").at(118, "PRACTICAS ");
  l[2].at(1, "FECHA  :").at(10, shown.date).at(22, "HORA :").at(29, shown.time);
  l[2].at(39, "TRANSAC.:").at(49, shown.transaction_short);
  l[2].at(63, "FECHA  :").at(72, shown.date).at(88, "HORA :").at(96, shown.time);
  l[2].at(109, "TRANSAC.:").at(120, shown.transaction_long);
  l[4].at(1, std::string(54, '-')).at(63, std::string(64, '-'));
  l[5].at(1, description).at(35, currency_name).at(72, description).at(106, currency_name);
  l[7].at(1, "IMPORTE").at(29, symbol).at(34, shown.foreign);
  l[7].at(71, "IMPORTE").at(101, symbol).at(106, shown.foreign);
  // The rate is the one figure whose form differs between the copies, so Shown holds it twice.
  l[9].at(1, "TIPO DE CAMBIO").at(29, local_symbol).at(41, shown.rate_spaces);
  l[9].at(71, "TIPO DE CAMBIO").at(101, local_symbol).at(113, shown.rate_stars);
  l[11].at(1, "CONTRAVALOR").at(29, local_symbol).at(34, shown.local);
  l[11].at(71, "CONTRAVALOR").at(101, local_symbol).at(106, shown.local);
  // The dashes, customer and document appear only on the left copy, the note only on the right.
  l[17].at(11, std::string(35, '-'));
  l[18].at(11, customer);
  l[19].at(11, amounts_.substr(amounts::kDocumentType, 2));
  l[19].at(15, amounts_.substr(amounts::kDocumentNumber, 10));
  l[20].at(74, note_);

  std::vector<std::string> out;
  for (std::size_t i = 0; i < (shown.note ? 21u : 20u); ++i) out.push_back(l[i].str());
  return out;
}

std::vector<std::string> VoucherTest::narrow_lines(const Shown& shown, bool copy_mark) const {
  const std::string customer = amounts_.substr(amounts::kCustomer, 30);
  const std::string local_symbol = common_field(area::kLocalSymbol, 4);

  // Lines of 40 columns, as they go into the 300 of the request's line field.
  std::vector<Line> l(26, Line(request::kLineLength));
  l[0].at(1, common_field(area::kInstitutionName, 40));
  l[1].at(1, "RUC: ");
  // The label stays when the number is missing, whereas the wide voucher drops both.
  if (shown.ruc) l[1].at(6, common_field(area::kRuc, 15));
  l[2].at(1, context_.substr(context::kTeller, 25));
  if (shown.training) l[2].at(29, "PRACTICAS   ");
  l[3].at(1, "OPERACION: ").at(12, movement_.substr(movement::kDescription, 25));
  l[4].at(1, "OPERADOR : ").at(12, common_field(area::kUserCode, 8));
  if (copy_mark) l[4].at(36, "COPIA");
  l[5].at(1, "FECHA         : ").at(17, shown.date).at(31, "HORA:").at(36, shown.time);
  l[6].at(1, "CLIENTE      :").at(15, amounts_.substr(amounts::kDocumentType, 2));
  l[6].at(19, amounts_.substr(amounts::kDocumentNumber, 10));
  // From column 12, 29 characters end exactly at column 40. The last but one line has room for all
  // 30.
  l[7].at(12, customer.substr(0, 29));
  l[8].at(1, "MONEDA     : ").at(14, currency_.substr(currency::kName, 20));
  // With the sample records this reads "007-123456".
  l[9].at(1, "TRANSACC.: ").at(13, context_.substr(context::kBox, 3)).at(16, "-");
  l[9].at(17, context_.substr(context::kTransaction, 6));
  l[10].at(1, std::string(40, '='));
  l[13].at(1, "IMPORTE").at(15, currency_.substr(currency::kSymbol, 3)).at(19, shown.foreign);
  l[15].at(1, "TIPO DE CAMBIO").at(22, local_symbol).at(26, shown.rate_spaces);
  l[17].at(1, "CONTRAVALOR").at(15, local_symbol).at(19, shown.local);
  l[23].at(1, std::string(40, '-'));
  l[24].at(1, customer);
  l[25].at(1, note_.substr(0, 40));

  std::vector<std::string> out;
  for (std::size_t i = 0; i < (shown.note ? 26u : 25u); ++i) out.push_back(l[i].str());
  return out;
}

std::vector<std::vector<std::string>> VoucherTest::narrow_documents(const Shown& shown,
                                                                    std::size_t copies) const {
  std::vector<std::vector<std::string>> out;
  // The first copy is unmarked and later ones carry "COPIA".
  for (std::size_t copy = 0; copy < copies; ++copy) out.push_back(narrow_lines(shown, copy > 0));
  return out;
}

// The request as the voucher should build it for one line. Offsets 506-511, 666-667 and the blanks
// from 668 are expected afresh each time, even if the printer routine wrote there; only the two
// bytes at 664 come from outside, through unset.
std::string VoucherTest::request_image(std::string_view line, std::string_view function,
                                       std::string_view document_code,
                                       std::string_view unset) const {
  std::string r(request::kLength, ' ');
  put(r, 0, movement_.substr(movement::kDescription, 25));
  put(r, request::kLine, line);
  put(r, request::kFunction, function);
  put(r, 502, document_code);
  put(r, 506, "0000");
  put(r, 510, printer_);
  put(r, 662, "00");
  put(r, 664, unset);
  put(r, 666, "07");
  return r;
}

// Gives one "01" request for each line and a "98" after each document. Documents need at least one
// line, because the closing request is made from the last one.
std::vector<std::string> VoucherTest::expected_requests(
    const std::vector<std::vector<std::string>>& documents, Voucher voucher) const {
  const std::string_view code = voucher == Voucher::kWide ? "0138" : "0038";
  std::vector<std::string> out;
  std::string last;
  std::size_t call = 0;
  for (const auto& document : documents) {
    for (const std::string& line : document) {
      // Offsets 664-665 are the voucher's to leave alone: what the printer routine left there.
      std::string unset = "  ";
      // Here call is still the number of the previous call. After a first document of 25 lines,
      // call 26 is the "98", so the next line expects "26" at 664.
      if (printer_leaves_values_ && call > 0) {
        std::string before(request::kLength, ' ');
        leave_values(before.data(), call);
        unset = before.substr(664, 2);
      }
      ++call;
      last = request_image(line, "01", code, unset);
      out.push_back(last);
    }
    // "98": the request as the last call left it, with the function changed.
    if (printer_leaves_values_) leave_values(last.data(), call);
    ++call;
    put(last, request::kFunction, "98");
    out.push_back(last);
  }
  return out;
}

// Builds the record from the current input records, widening short codes with zeros: box "007"
// becomes "000007". The counter starts at 0, and only the first 220 characters of the line are
// kept.
std::string VoucherTest::journal_record(Voucher voucher, std::size_t counter, std::string_view line,
                                        std::string_view time,
                                        std::string_view request_values) const {
  const bool wide = voucher == Voucher::kWide;
  std::string j(kJournalLength, ' ');
  put(j, 0, common_field(area::kBranchCode, 4));
  put(j, 4, common_field(area::kBusinessDate, 8));
  put(j, 12, "000" + context_.substr(context::kBox, 3));
  put(j, 18, context_.substr(context::kRoutingLetter, 1) + " ");
  put(j, 20, "0" + movement_.substr(movement::kGroup, 3));
  put(j, 24, "0" + movement_.substr(movement::kCode, 5));
  put(j, 30, "00" + movement_.substr(movement::kType, 2));
  put(j, 34, "00" + context_.substr(context::kTransaction, 6));
  put(j, 42, std::string(16, '0'));
  put(j, 58, digits(counter, 8));
  put(j, 66, padded(movement_.substr(movement::kDescription, 25), 35));
  put(j, 101, wide ? "NT" : "TI");
  put(j, 103, request_values);
  put(j, 211, wide ? "0138" : "0038");
  put(j, 215, line.substr(0, 220));
  put(j, 435, padded(wide ? "ZUVOR08" : "ZUVOR12", 35));
  put(j, 470, padded(amounts_.substr(amounts::kCustomer, 30), 60));
  put(j, 530, "0" + currency_.substr(currency::kCode, 3));
  // Already packed in the amounts record, so its eight bytes are copied unchanged.
  put(j, 534, amounts_.substr(amounts::kLocal, 8));
  put(j, 547, pk(common_field(area::kUserCode, 8), 8, 0));
  put(j, 552, pk(common_field(area::kAuditCode, 8), 8, 0));
  put(j, 557, pk(time, 8, 0));
  put(j, 562, pk(kClockDate, 8, 0));
  return j;
}

std::vector<std::string> VoucherTest::expected_journal(
    const std::vector<std::vector<std::string>>& documents, std::size_t journaled,
    Voucher voucher) const {
  // Request offsets 506-511, 666-667 and 668-747 after the first line, and 20 spaces.
  std::string values = "0000" + printer_ + "07" + std::string(100, ' ');
  if (printer_leaves_values_) {
    std::string first(request::kLength, ' ');
    // The later records also carry what the first printer call left, so call 1 is used for all of
    // them. Both forms of values are 108 bytes long and end at offset 211, where the document code
    // begins.
    leave_values(first.data(), 1);
    values =
        first.substr(506, 6) + first.substr(666, 2) + first.substr(668, 80) + std::string(20, ' ');
  }
  std::vector<std::string> out;
  std::size_t call = 0;
  for (const auto& document : documents) {
    for (const std::string& line : document) {
      ++call;
      // The records made so far serve both as the next counter and as the test against journaled,
      // the number of lines that reach the journal.
      const std::size_t counter = out.size();
      if (counter >= journaled) continue;
      // The wide voucher journals its first line marked on both copies, the narrow one the
      // fifth line of its first copy.
      const bool marked = voucher == Voucher::kWide ? counter == 0 : counter == 4;
      out.push_back(journal_record(voucher, counter, marked ? copy_marked(line, voucher) : line,
                                   time_after(call), values));
    }
    // The "98" call also moves the clock. With 25 lines in the first document, the next document's
    // first line has counter 25 but is call 27, at "10273045".
    ++call;
  }
  return out;
}

// Offsets 303-323 stay blank here, so the result has to be compared through same_trace, which
// fills in the counters.
std::string VoucherTest::expected_trace(std::string_view name, std::size_t printer_calls) const {
  std::string t(kTraceLength, ' ');
  put(t, 0, common_field(area::kAuditId, 18));
  put(t, 18, common_field(area::kUserCode, 8));
  put(t, 26, kClockDate);
  put(t, 34, start_time_);
  put(t, 42, kClockDate);
  // Only printer calls move the clock, so without one the end time equals the start time.
  put(t, 50, printer_calls == 0 ? start_time_ : time_after(printer_calls));
  put(t, 58, common_field(area::kAuditText, 100));
  put(t, 258, common_field(area::kBranchCode, 4));
  put(t, 262, padded(name, 20));
  put(t, 282, common_field(area::kAuditCode, 8));
  put(t, 290, "00");
  put(t, 292, "0000000");
  put(t, 324, common_field(area::kRunMode, 1));
  return t;
}

// Each entry of lines is the number of lines printed for one document. After a failure it must
// count up to and including the failing line.
std::vector<std::string> VoucherTest::expected_trail(Voucher voucher,
                                                     const std::vector<std::size_t>& lines,
                                                     bool failed, bool narrow_first) const {
  std::vector<std::string> t;
  if (voucher == Voucher::kWide) {
    t.push_back("KEPLA06 00005");
    if (narrow_first) t.push_back("Zuvor12");
  } else {
    t.push_back("VANTA73 00005");
  }
  t.push_back("VANTA12 00005");
  t.insert(t.end(), lookup_trail_.begin(), lookup_trail_.end());
  for (std::size_t document = 0; document < lines.size(); ++document) {
    for (std::size_t line = 0; line < lines[document]; ++line) {
      t.push_back("Fendralock 01");
      const bool last = document + 1 == lines.size() && line + 1 == lines[document];
      // The failing line gets no journal entry, but the document is still closed: with lines {3}
      // there are three prints, two journal calls and then the "98".
      if (!(failed && last)) t.push_back("Vanta87 00002");
    }
    t.push_back("Fendralock 98");
  }
  for (const char* call : {"VANTA12 00001", "Keplr974", "Tobra04"}) t.push_back(call);
  return t;
}

std::string VoucherTest::station_record(std::string_view key, std::string_view printer) {
  const std::string r = padded(key, 8) + padded("IMPRESORA DE VOUCHERS CAJA 07", 35) +
                        std::string(printer) + "SNNSN" + "01" + "0001" +
                        padded("\\\\SERVIDOR\\VOUCHERS", 80) + "0138" + "S01N0000000";
  // Also catches a printer code that is not two characters long, which would shift the fields
  // after it.
  if (r.size() != kAssignmentLength) throw std::logic_error("station record");
  return r;
}

std::string VoucherTest::user_record(std::string_view key, std::string_view printer) {
  std::string text = padded("IMPRESORA DEL OPERADOR", 35);
  // In a station record these offsets hold the printer code, which here sits four bytes later
  // because the key is longer. Reading a user record by the station layout would therefore give
  // "XX".
  text.replace(31, 2, "XX");  // at 43-44 of this layout
  const std::string r = padded(key, 12) + text + std::string(printer) + "SNNSN" + "01" + "0001" +
                        padded("\\\\SERVIDOR\\OPERADOR", 80) + "0138" + "S01N000";
  if (r.size() != kAssignmentLength) throw std::logic_error("user record");
  return r;
}

}  // namespace cambio::testing::vouchers
