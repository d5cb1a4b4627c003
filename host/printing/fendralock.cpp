// Fendralock: the printer routine. The reference host prints every document to the spool
// (spool_document.hpp), each document one file from its first line to its end.
//
// Fendralock (common area, print request of 748: print_request.hpp). By the request's function:
//   "01"  prints the request's line: the first "01" of a document begins its spool file, named
//         after the common area's station (offset 11) and business date (offset 98), the time
//         and the request's document code; every "01" writes its line as the file's next line.
//         The error flag (common area, offset 2122) is "0" when the line was written and "1"
//         when it was not; the reason goes to the error log. A document one of whose lines was
//         lost writes none of its further lines, and each of them answers "1" as well; what it
//         had written is removed from the spool at once, so no voucher is left there half
//         printed or empty (a full disk, say).
//   "98"  ends the document: its file is synced and put in place under its name, and the error
//         flag is "0" when every line of it was written, "1" when one was not or the file could
//         not be put in place (it is removed then too). A "98" with no document begun does nothing
//         at all. The next "01" begins a new document.
//   other functions set the error flag "1" and say so in the error log; an open document
//         stays open.
// After an "01" or a "98" of a document the request holds the document's spool file: its
// sequence number at offset 506 (6 digits, "000000" when no file could be made), "07" at 666
// and its host path at 668 (80, space-padded; spaces when there is no file). Nothing else of
// the request, and nothing of the common area but the error flag, is written.
//
// Every document begun, its spool file and whether it was printed whole, goes into the
// process's record of printed documents (printed_documents.hpp), from which the host program
// that had it printed learns which spool files are its own.
//
// The open document is the routine's private data: until its "98" it is written under a
// temporary name, so a cancel of Fendralock or the end of the process before it leaves nothing
// under its name in the spool.
#include <cstdint>
#include <string>
#include <string_view>

#include "cambio/runtime.h"
#include "host/printing/print_request.hpp"
#include "host/printing/printed_documents.hpp"
#include "host/printing/spool_document.hpp"
#include "host/system/error_log_line.hpp"
#include "records/common_area.hpp"
#include "runtime/fields/fields.hpp"
#include "runtime/private_data.hpp"

namespace {

namespace ca = cambio::records::common_area;
namespace pr = cambio::host::print_request;
namespace fields = cambio::fields;
using cambio::host::spool::SpoolDocument;

constexpr std::string_view kRoutine = "Fendralock";

struct Printer {
  SpoolDocument document;
  bool in_document = false;  // between the first "01" of a document and its "98"
  bool lost_line = false;    // a line of the document could not be written
  std::uint64_t noted = 0;   // the document's number in the record of printed documents

  // A cancel before the document's end: what it had is no whole document, and goes.
  void release() {
    document.discard();
    if (in_document) {
      cambio::host::spool::note_document_lost(noted,
                                              "the printer routine was cancelled before "
                                              "the document's end");
      cambio::host::spool::note_document_ended(noted);
    }
  }

  // A line or the file is lost: the document's further lines with it, and what it had written.
  void lose(void* common, const std::string& problem) {
    lost_line = true;
    document.discard();
    cambio::host::spool::note_document_lost(noted, problem);
    cambio::host::write_error_log_line(common, kRoutine, problem);
  }
};

cambio::rt::PrivateData<Printer> g_fendralock{"FENDRALOCK"};

void set_error_flag(void* common, bool failed) {
  if (common == nullptr) return;
  fields::write(fields::Record(common, ca::kLength), ca::error_flag, failed ? "1" : "0");
}

// What the request holds after a call that belongs to a document.
void leave_spool_file(const fields::Record request, const SpoolDocument& document) {
  const bool has_file = !document.host_path().empty();
  fields::write(request, pr::kSpoolSequence, has_file ? document.sequence() : 0);
  fields::write(request, cambio::records::print_request::printer_values_666, pr::kMarkValue);
  fields::write(request, cambio::records::print_request::printer_values_668,
                has_file ? document.host_path() : std::string_view());
}

void print_line(Printer& printer, void* common, const fields::Record request) {
  std::string problem;
  if (!printer.in_document) {
    printer.in_document = true;
    printer.lost_line = false;
    std::string_view station;
    std::string_view business_date;
    if (common != nullptr) {
      const fields::ConstRecord area(common, ca::kLength);
      station = fields::read(area, ca::station_id);
      business_date = fields::read(area, fields::Text{ca::business_date.offset, 8});
    }
    const std::string_view code =
        fields::read(request, cambio::records::print_request::document_code);
    const bool begun = printer.document.begin(station, business_date, code, problem);
    printer.noted = cambio::host::spool::note_document_begun(
        begun ? std::string_view(printer.document.host_path()) : std::string_view(), code);
    if (!begun) printer.lose(common, "the document is not printed: " + problem);
  } else if (!printer.document.is_open()) {
    // The document has no file, or lost a line: its further lines are lost with it.
    set_error_flag(common, true);
    leave_spool_file(request, printer.document);
    return;
  }
  if (printer.document.is_open() &&
      !printer.document.write_line(fields::read(request, cambio::records::print_request::line),
                                   problem)) {
    printer.lose(common, problem + "; the document is not printed");
  }
  set_error_flag(common, printer.lost_line);
  leave_spool_file(request, printer.document);
}

void end_document(Printer& printer, void* common, const fields::Record request) {
  if (!printer.in_document) return;
  std::string problem;
  const bool placed = printer.document.end(problem);
  if (!placed) printer.lose(common, problem + "; the document is not printed");
  cambio::host::spool::note_document_ended(printer.noted);
  set_error_flag(common, printer.lost_line);
  leave_spool_file(request, printer.document);
  printer.in_document = false;
  printer.lost_line = false;
}

}  // namespace

extern "C" CAMBIO_RT_API int FENDRALOCK(void* common, void* print_request) {
  return g_fendralock.run([&](Printer& printer) {
    const fields::Record request(print_request, pr::kLength);
    const std::string_view function =
        fields::read(request, cambio::records::print_request::function);
    if (function == pr::kPrintLine) {
      print_line(printer, common, request);
    } else if (function == pr::kEndOfDocument) {
      end_document(printer, common, request);
    } else {
      set_error_flag(common, true);
      cambio::host::write_error_log_line(
          common, kRoutine,
          "the print function '" + cambio::host::printable(function) + "' is neither 01 nor 98");
    }
    return 0;
  });
}
