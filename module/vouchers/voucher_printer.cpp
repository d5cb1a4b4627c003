/*
 * Carries a voucher's lines to the printer and into the journal through fixed-layout records
 * handed to host routines. The object keeps one request and one journal record and fills them in
 * stages: prepare_journal() and read_note() set the journal fields shared by the lines, and
 * find_printer() settles the printer code. Then, for each line, print() sends the request and
 * journal_line() inserts the text the request holds. The file routines share one set of operation,
 * status, key and mode fields, so these are set again before a call.
 */
#include "module/vouchers/voucher_printer.hpp"

#include <algorithm>
#include <cstring>

#include "module/frame/field_bytes.hpp"
#include "records/access_codes.hpp"
#include "records/common_area.hpp"
#include "records/currency.hpp"
#include "records/exchange_amounts.hpp"
#include "records/exchange_movement.hpp"
#include "records/operation_context.hpp"
#include "runtime/clock.hpp"
#include "runtime/fields/copy.hpp"

namespace cambio::fx {
namespace {

namespace access = records::access;
namespace ca = records::common_area;
namespace cr = records::currency;
namespace ea = records::exchange_amounts;
namespace em = records::exchange_movement;
namespace oc = records::operation_context;
namespace pr = records::print_request;
namespace pj = records::print_journal;
namespace pa = printer_assignment;

constexpr std::string_view kBixur02 = "BIXUR02";

// The record view ends with the field itself, so one helper serves both the request and the
// journal without knowing their lengths.
void put(char* record, fields::Text field, std::string_view text) {
  fields::write(fields::Record(record, field.offset + field.length), field, text);
}

// The pair of printer-assignment routines is the anti-money-laundering desk's when the
// invoking routine is BIXUR02 (followed by spaces only).
bool invoked_by_bixur02(void* common) {
  const std::string_view invoking(at(common, ca::invoking_routine.offset),
                                  ca::invoking_routine.length);
  // "BIXUR02 " matches, while "BIXUR021" does not: the second test refuses a longer name that
  // merely starts the same way.
  return invoking.substr(0, kBixur02.size()) == kBixur02 &&
         invoking.find_first_not_of(' ', kBixur02.size()) == std::string_view::npos;
}

}  // namespace

// Keeps a reference to kind, which must therefore outlive the printer. The records have no
// initialisers of their own, so they are blanked here.
VoucherPrinter::VoucherPrinter(const VoucherKind& kind) : kind_(kind) {
  request_.fill(' ');
  journal_.fill(' ');
  note_record_.fill(' ');
  assignment_.fill(' ');
  assignment_by_box_.fill(' ');
  work_area_.fill(' ');
}

// Must run before find_printer(), which takes the box code stored here as the end of its
// user-and-box key. Box "012" is stored as "0012".
void VoucherPrinter::name_routine(const VoucherCall& call) {
  fields::write(fields::Record(call.common, ca::kLength), ca::current_routine, kind_.routine);
  char* box_code = at(call.common, ca::box_code.offset);
  box_code[0] = '0';
  std::memcpy(box_code + 1, call.context + oc::box_number.offset, 3);
}

// Copies exactly 5, 4 and 3 bytes without a terminator, so each argument must be at least that
// long.
void VoucherPrinter::set_fields(std::string_view operation, std::string_view key_number,
                                std::string_view open_mode) {
  std::memcpy(operation_, operation.data(), 5);
  std::memcpy(key_number_, key_number.data(), 4);
  std::memcpy(open_mode_, open_mode.data(), 3);
}

// Called once per voucher, not per copy: it restarts the line counter. The literal prefixes widen
// the codes to the journal's fields, so box "012" goes in as "000012".
void VoucherPrinter::prepare_journal(const VoucherCall& call) {
  char* j = journal_.data();
  std::memset(j, '0', 66);
  put(j, pj::branch_code, view(at(call.common, 0), ca::branch_code.offset, 4));
  put(j, pj::business_date, view(at(call.common, 0), ca::business_date.offset, 8));
  put(j, pj::box, "000" + std::string(view(call.context, oc::box_number.offset, 3)));
  put(j, pj::routing, std::string(view(call.context, oc::routing_letter.offset, 1)) + " ");
  put(j, pj::movement_group, "0" + std::string(view(call.movement, em::movement_group.offset, 3)));
  put(j, pj::movement_code, "0" + std::string(view(call.movement, em::movement_code.offset, 5)));
  put(j, pj::operation_type, "00" + std::string(view(call.movement, em::operation_type.offset, 2)));
  put(j, pj::transaction, "00" + std::string(view(call.context, oc::transaction_number.offset, 6)));
  put(j, pj::description, view(call.movement, em::operation_description.offset, 25));
  put(j, pj::layout_code, kind_.layout_code);
  put(j, pj::writer, kind_.routine);
}

// Call it even when no note is expected, because the journal's customer, currency and amount are
// filled whatever the read finds. The local amount goes over as its eight raw bytes, with no
// conversion.
bool VoucherPrinter::read_note(const VoucherCall& call) {
  std::memcpy(note_record_.data(), call.movement + em::operation_branch.offset, 4);
  set_fields(access::get_equal, access::primary_key, access::read_mode);
  vanta12_(call.common, operation_, note_record_.data(), status_, key_number_, open_mode_);
  const bool found = equals(status_, access::done);
  // The status is tested first because after a failed read the buffer may still hold an earlier
  // note.
  const bool has_note = found && note().find_first_not_of(' ') != std::string_view::npos;

  char* j = journal_.data();
  put(j, pj::customer_name, view(call.amounts, ea::customer_name.offset, 30));
  put(j, pj::currency, "0" + std::string(view(call.currency, cr::currency_code.offset, 3)));
  std::memcpy(j + pj::local_amount.offset, call.amounts + ea::local_amount.offset, 8);
  put(j, pj::spaces_542, "");
  return has_note;
}

std::string_view VoucherPrinter::note() const {
  return view(note_record_.data(), records::branch_note::note.offset,
              records::branch_note::note.length);
}

// Sets the operation alone; key number and open mode stay as the last host call left them.
void VoucherPrinter::close_note(const VoucherCall& call) {
  std::memcpy(operation_, access::close.data(), 5);
  vanta12_(call.common, operation_, note_record_.data(), status_, key_number_, open_mode_);
}

// The key goes to the front of record, where the reply is also read, so a failed attempt leaves
// its key there until the next one overwrites it. The key's own size decides how much is written:
// 8 characters, or 12 for user and box.
bool VoucherPrinter::read_assignment(const VoucherCall& call, FileRoutineWithWorkArea& routine,
                                     char* record, std::string_view key) {
  std::memcpy(record, key.data(), key.size());
  set_fields(access::get_equal, access::primary_key, access::read_mode);
  routine(call.common, operation_, record, work_area_.data(), status_, key_number_, open_mode_);
  return equals(status_, access::done);
}

void VoucherPrinter::find_printer(const VoucherCall& call) {
  const bool bixur02 = invoked_by_bixur02(call.common);
  FileRoutineWithWorkArea& station = bixur02 ? kepla148_ : kepla54_;
  FileRoutineWithWorkArea& user = bixur02 ? kepla149_ : kepla118_;
  const std::string_view station_id(at(call.common, ca::station_id.offset), 8);
  const std::string_view user_code(at(call.common, ca::user_code.offset), 8);
  const std::string user_and_box =
      std::string(user_code) + std::string(at(call.common, ca::box_code.offset), 4);

  // Each further read is tried when the one before it failed, so the first match wins. The
  // operator and the default "00000000" are looked up through the station routine, as keys in
  // place of a station.
  if (!read_assignment(call, station, assignment_.data(), station_id)) {
    if (read_assignment(call, user, assignment_by_box_.data(), user_and_box)) {
      // Drops the longer key so that the rest lines up with the station layout: the byte at offset
      // 12 moves to offset 8. print() can then take the printer code from one place, whichever
      // read succeeded.
      std::memcpy(assignment_.data() + 8, assignment_by_box_.data() + pa::kBoxKeyLength,
                  pa::kAfterBoxKey);
    } else if (!read_assignment(call, station, assignment_.data(), user_code)) {
      read_assignment(call, station, assignment_.data(), "00000000");
    }
  }
  std::memcpy(operation_, access::close.data(), 5);
  station(call.common, operation_, assignment_.data(), work_area_.data(), status_, key_number_,
          open_mode_);
  // Set again because the first close received the same writable field.
  std::memcpy(operation_, access::close.data(), 5);
  user(call.common, operation_, assignment_by_box_.data(), work_area_.data(), status_, key_number_,
       open_mode_);
}

void VoucherPrinter::set_request_line(std::string_view image) {
  put(request_.data(), pr::line, image.substr(0, pr::line.length));
}

// Fills the request fields anew for each line, since the printer routine can write into the
// record. The printer code comes from assignment_, so find_printer() must have run.
bool VoucherPrinter::print(const VoucherCall& call, std::string_view image) {
  char* r = request_.data();
  set_request_line(image);
  put(r, pr::title, view(call.movement, em::operation_description.offset, 25));
  put(r, pr::document_code, kind_.document_code);
  put(r, pr::function, "01");
  put(r, pr::zeros_506, "0000");
  std::memcpy(r + pr::printer_code.offset, assignment_.data() + pa::printer_code.offset,
              pa::printer_code.length);
  put(r, pr::spaces_512, "");
  put(r, pr::zeros_662, "00");
  put(r, pr::code_666, "07");
  put(r, pr::spaces_668, "");
  fields::write(fields::Record(call.common, ca::kLength), fields::as_text(ca::document_code),
                kind_.document_code);
  fendralock_(call.common, r);
  if (equals(at(call.common, ca::error_flag.offset), "0")) return true;
  // The document is ended here, so a caller that gets false must not call end_document() again.
  end_document(call);
  return false;
}

// Call it between a print() and the next one, which resets these fields. The values stay in the
// journal record and so go into the later lines as well.
void VoucherPrinter::take_printer_values() {
  char* j = journal_.data();
  const char* r = request_.data();
  put(j, pj::printer_values_506, view(r, pr::printer_values_506.offset, 6));
  put(j, pj::printer_values_666, view(r, pr::printer_values_666.offset, 2));
  put(j, pj::printer_values_668, view(r, pr::printer_values_668.offset, 80));
}

// Takes the text from the request, not from the caller's image, so it must follow the print() of
// the same line.
void VoucherPrinter::journal_line(const VoucherCall& call) {
  char* j = journal_.data();
  const fields::Record journal(j, journal_.size());
  const fields::ConstRecord area(call.common, ca::kLength);
  put(j, pj::document_code, kind_.document_code);
  put(j, pj::printed_line, view(request_.data(), pr::line.offset, pj::printed_line.length));
  fields::write(journal, pj::user_code, fields::read(area, ca::user_code));
  fields::write(journal, pj::audit_code, fields::read(area, ca::audit_code));
  char now[8];
  rt::current_time(now);
  fields::write(journal, pj::write_time,
                fields::read(fields::ConstRecord(now, 8), fields::Zoned{0, 8}));
  // The same eight bytes are used again, so the time must be in the journal before the date is
  // fetched.
  rt::current_date(now);
  fields::write(journal, pj::write_date,
                fields::read(fields::ConstRecord(now, 8), fields::Zoned{0, 8}));
  set_fields(access::insert, access::primary_key, access::write_mode);
  vanta87_(call.common, operation_, j, status_, key_number_, open_mode_);
  // Raised after the insert, so the first line is recorded with 0 and line_counter() gives the
  // number the next line will carry.
  fields::write(journal, fields::Zoned{pj::line_counter.offset, 8}, line_counter() + 1);
}

// The counter has no member of its own: it is read from the eight digits in the journal record.
std::int64_t VoucherPrinter::line_counter() const {
  return fields::read(fields::ConstRecord(journal_.data(), journal_.size()),
                      fields::Zoned{pj::line_counter.offset, 8})
      .to_int64();
}

// Changes the function alone; the rest of the request goes out as the last print() left it.
void VoucherPrinter::end_document(const VoucherCall& call) {
  put(request_.data(), pr::function, "98");
  fendralock_(call.common, request_.data());
}

}  // namespace cambio::fx
