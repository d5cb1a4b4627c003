// What the wide and the narrow voucher share: the branch note, the printer-assignment lookup,
// the print request and Fendralock, and the print journal through Vanta87.
//
// The printer-assignment lookup settles on one record whose bytes 43-44 go into every request:
// by station; by operator and box (that routine's 12-character-key record taken into the
// 8-character-key layout); by operator; and finally the default "00000000", used as that read
// leaves it. The pair of routines is Kepla148/Kepla149 when invoking-routine is "BIXUR02",
// KEPLA54/KEPLA118 otherwise; both are closed once the lookup is over.
//
// A line is printed with function "01"; when the host's error-flag is not "0" afterwards the
// printer failed: "98" is sent at once and the caller prints nothing more. A printed line is
// journaled with the first 220 characters of the request's line field, so a caller that wants
// another text in the journal (the "COPIA" marks) puts it there between print() and
// journal_line().
#ifndef CAMBIO_MODULE_VOUCHERS_VOUCHER_PRINTER_HPP_
#define CAMBIO_MODULE_VOUCHERS_VOUCHER_PRINTER_HPP_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "module/frame/routine_shapes.hpp"
#include "module/vouchers/host_records.hpp"
#include "records/print_journal.hpp"
#include "records/print_request.hpp"

namespace cambio::fx {

struct VoucherCall {
  void* common;
  char* context;
  char* movement;
  char* currency;
  char* amounts;
};

struct VoucherKind {
  std::string_view routine;        // "ZUVOR08": current-routine and the journal's writer
  std::string_view document_code;  // "0138"
  std::string_view layout_code;    // "NT"
};

// Writes text into a line image at a column counting from 1.
inline void at_column(std::string& line, std::size_t column, std::string_view text) {
  line.replace(column - 1, text.size(), text);
}

class VoucherPrinter {
 public:
  explicit VoucherPrinter(const VoucherKind& kind);

  // current-routine: the routine's name; box-code: "0" and the operation's box-number.
  void name_routine(const VoucherCall& call);

  // The journal record of a new voucher: line counter "00000000".
  void prepare_journal(const VoucherCall& call);
  // Reads the branch note; true when there is one to print (found and not blank). Fills the
  // journal's customer, currency and amount.
  bool read_note(const VoucherCall& call);
  std::string_view note() const;
  void close_note(const VoucherCall& call);

  void find_printer(const VoucherCall& call);

  // Prints one line image (left-aligned in 300 characters); false when the printer failed.
  bool print(const VoucherCall& call, std::string_view image);
  void set_request_line(std::string_view image);
  // The values the printer routine left in the request, into the journal (after line 1).
  void take_printer_values();
  void journal_line(const VoucherCall& call);
  std::int64_t line_counter() const;
  void end_document(const VoucherCall& call);

  // The routine's own host-call fields, also those of its frame.
  char* operation() { return operation_; }
  char* status() { return status_; }
  char* key_number() { return key_number_; }
  char* open_mode() { return open_mode_; }
  void set_fields(std::string_view operation, std::string_view key_number,
                  std::string_view open_mode);

 private:
  bool read_assignment(const VoucherCall& call, FileRoutineWithWorkArea& routine, char* record,
                       std::string_view key);

  const VoucherKind& kind_;
  char operation_[5] = {'0', '0', '0', '0', '0'};
  char status_[7] = {'0', '0', '0', '0', '0', '0', '0'};
  char key_number_[4] = {'0', '0', '0', '0'};
  char open_mode_[3] = {'0', '0', '0'};
  std::array<char, records::print_request::kLength> request_;
  std::array<char, records::print_journal::kLength> journal_;
  std::array<char, branch_note::kBufferLength> note_record_;
  std::array<char, printer_assignment::kLength> assignment_;
  std::array<char, printer_assignment::kLength> assignment_by_box_;
  std::array<char, printer_assignment::kWorkAreaLength> work_area_;
  FileRoutine vanta12_{"VANTA12"};
  // Printer assignments by station and by user and box (Kepla148 and Kepla149 when BIXUR02
  // invoked the module).
  FileRoutineWithWorkArea kepla54_{"KEPLA54"};
  FileRoutineWithWorkArea kepla118_{"KEPLA118"};
  FileRoutineWithWorkArea kepla148_{"Kepla148"};
  FileRoutineWithWorkArea kepla149_{"Kepla149"};
  rt::Routine<void*, char*> fendralock_{"Fendralock"};  // common area, print request
  FileRoutine vanta87_{"Vanta87"};
};

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_VOUCHERS_VOUCHER_PRINTER_HPP_
