// The layouts of the records the module's and the host's record files hold, field by field, made
// from the records layer's descriptors (and, for the host's own prefixes and records, from the
// host's record headers). Which file holds which is file_layouts.hpp.
//
// Every field is named as its descriptor is; the fields a record keeps behind a key prefix (the
// ledger's posting line) follow the prefix's, at their offset in the whole record.
#ifndef CAMBIO_APPS_CAMBIO_FILES_RECORD_LAYOUTS_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_RECORD_LAYOUTS_HPP_

#include "apps/cambio-files/record_layout.hpp"
#include "host/accounting/currency_record.hpp"
#include "host/accounting/ledger_record.hpp"
#include "host/accounting/voucher_record.hpp"
#include "host/printing/printer_assignment_record.hpp"
#include "host/queue/job_record.hpp"
#include "records/account_configuration.hpp"
#include "records/accounting_configuration.hpp"
#include "records/accounting_rate.hpp"
#include "records/boundary_layouts.hpp"
#include "records/branch_note.hpp"
#include "records/branch_parameters.hpp"
#include "records/cash_balance.hpp"
#include "records/currency.hpp"
#include "records/exchange_amounts.hpp"
#include "records/file_location.hpp"
#include "records/journal_entry.hpp"
#include "records/movement.hpp"
#include "records/operator.hpp"
#include "records/posting_line.hpp"
#include "records/print_journal.hpp"
#include "records/print_queue.hpp"
#include "records/printer_assignment.hpp"

namespace cambio::files::layouts {

// The records the module exchanges with its callers and host (records/boundary_layouts.hpp).
using records::layouts::kAccountConfiguration;
using records::layouts::kExchangeAmounts;

// The ledger's record: the voucher key and line number (host/accounting/ledger_record.hpp), then
// the posting line as it came.
namespace pl = records::posting_line;
namespace ledger = host::ledger;
// Where the posting line starts inside the ledger record. It is the base for the pl entries below:
// if it were 30, a field at offset 10 of the posting line would be read at byte 40 of the record.
inline constexpr std::size_t kLine = ledger::kPostingLine;
// Entries stand in the order of their offsets, here and in the tables below. shown_record moves
// forward through the record, so an entry listed too late would have its bytes shown first as a
// bytes_N gap and then again under its name. The voucher_ prefix keeps the key's date and
// transaction number apart from the posting line's business_date and transaction_number; with
// equal names, two members of one JSON object would clash.
inline constexpr LayoutField kLedgerFields[] = {
    named("voucher_branch", ledger::kBranch),
    named("voucher_business_date", ledger::kBusinessDate),
    named("voucher_transaction_number", ledger::kTransactionNumber),
    named("line_number", ledger::kLineNumber),
    CAMBIO_FIELD_AT(pl, operation_branch, kLine),
    CAMBIO_FIELD_AT(pl, currency_code, kLine),
    CAMBIO_FIELD_AT(pl, box_number, kLine),
    CAMBIO_FIELD_AT(pl, context_posting_code, kLine),
    CAMBIO_FIELD_AT(pl, header_reference_tail, kLine),
    CAMBIO_FIELD_AT(pl, business_date, kLine),
    CAMBIO_FIELD_AT(pl, header_reference_head, kLine),
    CAMBIO_FIELD_AT(pl, transaction_number, kLine),
    CAMBIO_FIELD_AT(pl, account, kLine),
    CAMBIO_FIELD_AT(pl, zeros_64, kLine),
    CAMBIO_FIELD_AT(pl, debit_credit, kLine),
    CAMBIO_FIELD_AT(pl, description, kLine),
    CAMBIO_FIELD_AT(pl, amount, kLine),
    CAMBIO_FIELD_AT(pl, rate, kLine),
    CAMBIO_FIELD_AT(pl, unset_120, kLine),
    CAMBIO_FIELD_AT(pl, zeros_124, kLine),
    CAMBIO_FIELD_AT(pl, zeros_134, kLine),
    CAMBIO_FIELD_AT(pl, zeros_144, kLine),
    CAMBIO_FIELD_AT(pl, unset_148, kLine),
    CAMBIO_FIELD_AT(pl, user_code, kLine),
    CAMBIO_FIELD_AT(pl, zeros_186, kLine),
    CAMBIO_FIELD_AT(pl, zeros_189, kLine),
    CAMBIO_FIELD_AT(pl, zeros_192, kLine),
    CAMBIO_FIELD_AT(pl, zeros_195, kLine),
    CAMBIO_FIELD_AT(pl, zero_202, kLine),
    CAMBIO_FIELD_AT(pl, document_type, kLine),
    CAMBIO_FIELD_AT(pl, space_205, kLine),
    CAMBIO_FIELD_AT(pl, document_number, kLine),
    CAMBIO_FIELD_AT(pl, spaces_216, kLine),
    CAMBIO_FIELD_AT(pl, movement_group, kLine),
    CAMBIO_FIELD_AT(pl, zero_229, kLine),
    CAMBIO_FIELD_AT(pl, operation_type, kLine),
    CAMBIO_FIELD_AT(pl, zero_232, kLine),
    CAMBIO_FIELD_AT(pl, movement_code, kLine),
    CAMBIO_FIELD_AT(pl, operation_description, kLine),
    CAMBIO_FIELD_AT(pl, spaces_263, kLine),
    CAMBIO_FIELD_AT(pl, audit_code, kLine),
    CAMBIO_FIELD_AT(pl, posting_time, kLine),
    CAMBIO_FIELD_AT(pl, one_398, kLine),
    CAMBIO_FIELD_AT(pl, posting_date, kLine),
};
// The length is that of the whole ledger record, prefix included. With the posting line's own
// length here, shown_record would set length_differs for complete records. The second string names
// the headers the descriptors come from; it is plain text, so it has to be changed by hand when a
// descriptor moves.
inline constexpr RecordLayout kLedger{"ledger line",
                                      "host/accounting/ledger_record.hpp, records/posting_line.hpp",
                                      ledger::kLength, kLedgerFields};

namespace voucher = host::voucher;
// The names are strings written beside the descriptors, and the compiler does not tie
// "debit_total" to voucher::kDebitTotal. A swapped pair would still build and show one total under
// the other's name. The offsets are used as they stand, since nothing is embedded behind a prefix
// here.
inline constexpr LayoutField kVoucherFields[] = {
    named("branch", voucher::kBranch),
    named("business_date", voucher::kBusinessDate),
    named("transaction_number", voucher::kTransactionNumber),
    named("line_count", voucher::kLineCount),
    named("debit_total", voucher::kDebitTotal),
    named("credit_total", voucher::kCreditTotal),
    named("state", voucher::kState),
    named("closing_date", voucher::kClosingDate),
    named("closing_time", voucher::kClosingTime),
};
// Built from the host's header alone, so both the fields and the length follow a change made
// there.
inline constexpr RecordLayout kVoucher{"closed voucher", "host/accounting/voucher_record.hpp",
                                       voucher::kLength, kVoucherFields};

namespace fl = records::file_location;
// Entries run across a row and then down, which matters when a field is put in between: the place
// in the list, not the column, has to match the offset.
inline constexpr LayoutField kFileLocationFields[] = {
    CAMBIO_FIELD(fl, routine_name),    CAMBIO_FIELD(fl, first_location),
    CAMBIO_FIELD(fl, second_location), CAMBIO_FIELD(fl, host_part),
    CAMBIO_FIELD(fl, record_length),   CAMBIO_FIELD(fl, page_size),
};
// The length also decides how odd records are shown. If it were 100, a 110-byte record would show
// its last 10 bytes as "(rest)", and a 90-byte one would put there whatever follows its last
// fitting field; both would have length_differs set.
inline constexpr RecordLayout kFileLocation{"file-location-record", "records/file_location.hpp",
                                            fl::kLength, kFileLocationFields};

namespace cb = records::cash_balance;
// zeros is listed like the other fields, so that what a record really holds there is shown under a
// name, whether or not it is zeros.
inline constexpr LayoutField kCashBalanceFields[] = {
    CAMBIO_FIELD(cb, operation_branch),
    CAMBIO_FIELD(cb, user_code),
    CAMBIO_FIELD(cb, zeros),
    CAMBIO_FIELD(cb, box_number),
    CAMBIO_FIELD(cb, operation_date),
    CAMBIO_FIELD(cb, currency),
    CAMBIO_FIELD(cb, first_amount),
    CAMBIO_FIELD(cb, second_amount),
    CAMBIO_FIELD(cb, third_amount),
    CAMBIO_FIELD(cb, side_1_total),
    CAMBIO_FIELD(cb, side_2_total),
    CAMBIO_FIELD(cb, host_part),
};
inline constexpr RecordLayout kCashBalance{"cash balance", "records/cash_balance.hpp", cb::kLength,
                                           kCashBalanceFields};

// The leg's amount is shown as the packed number it is (leg_amount is the same bytes, copied).
namespace mv = records::movement;
// The leg's bytes are listed once, through leg_amount_value. Adding leg_amount beside it would
// show the same bytes a second time, as the job table further down does on purpose for its double
// readings.
inline constexpr LayoutField kMovementFields[] = {
    CAMBIO_FIELD(mv, operation_branch),
    CAMBIO_FIELD(mv, box_number),
    CAMBIO_FIELD(mv, business_date),
    CAMBIO_FIELD(mv, user_code),
    CAMBIO_FIELD(mv, movement_currency),
    CAMBIO_FIELD(mv, movement_group),
    CAMBIO_FIELD(mv, operation_type),
    CAMBIO_FIELD(mv, movement_side),
    CAMBIO_FIELD(mv, unused_32),
    CAMBIO_FIELD(mv, movement_number),
    CAMBIO_FIELD(mv, unused_46),
    CAMBIO_FIELD(mv, cash_balance_flag),
    CAMBIO_FIELD(mv, unused_51),
    CAMBIO_FIELD(mv, transaction_number),
    CAMBIO_FIELD(mv, audit_code),
    CAMBIO_FIELD(mv, posting_time),
    CAMBIO_FIELD(mv, operation_description),
    CAMBIO_FIELD(mv, context_code),
    CAMBIO_FIELD(mv, document),
    CAMBIO_FIELD(mv, context_reference),
    CAMBIO_FIELD(mv, first_amount),
    CAMBIO_FIELD(mv, leg_amount_value),
    CAMBIO_FIELD(mv, further_amounts),
    CAMBIO_FIELD(mv, end_mark),
    CAMBIO_FIELD(mv, movement_date),
};
inline constexpr RecordLayout kMovement{"movement", "records/movement.hpp", mv::kLength,
                                        kMovementFields};

namespace je = records::journal_entry;
// Read across, then down: audit_id, journal_target, entry_date, entry_time and so on. The user and
// audit codes come after data, so a record cut short inside data loses them as well, because
// shown_record stops at the first field that does not fit.
inline constexpr LayoutField kJournalEntryFields[] = {
    CAMBIO_FIELD(je, audit_id),       CAMBIO_FIELD(je, journal_target),
    CAMBIO_FIELD(je, entry_date),     CAMBIO_FIELD(je, entry_time),
    CAMBIO_FIELD(je, journal_kind),   CAMBIO_FIELD(je, journal_sequence),
    CAMBIO_FIELD(je, journal_writer), CAMBIO_FIELD(je, data),
    CAMBIO_FIELD(je, user_code),      CAMBIO_FIELD(je, audit_code),
};
inline constexpr RecordLayout kJournalEntry{"posting journal entry", "records/journal_entry.hpp",
                                            je::kLength, kJournalEntryFields};

namespace op = records::operator_record;
// The fillers space_8 and spaces_40 are named here as fields. Taking one out would not hide its
// bytes: shown_record would show them as text under a bytes_N name instead.
inline constexpr LayoutField kOperatorFields[] = {
    CAMBIO_FIELD(op, user_code),
    CAMBIO_FIELD(op, space_8),
    CAMBIO_FIELD(op, voucher_printer_type),
    CAMBIO_FIELD(op, operator_name),
    CAMBIO_FIELD(op, spaces_40),
};
inline constexpr RecordLayout kOperator{"operator", "records/operator.hpp", op::kLength,
                                        kOperatorFields};

namespace bn = records::branch_note;
// The filler at the end brings the named fields on past the note; without it those bytes would be
// shown as a gap up to the layout's length, and not as "(rest)".
inline constexpr LayoutField kBranchNoteFields[] = {
    CAMBIO_FIELD(bn, branch_code), CAMBIO_FIELD(bn, note), CAMBIO_FIELD(bn, spaces_64)};
inline constexpr RecordLayout kBranchNote{"branch note", "records/branch_note.hpp", bn::kLength,
                                          kBranchNoteFields};

namespace bp = records::branch_parameters;
// The same shape as the branch note: a branch code first, a filler last. The two share no
// descriptors, so a change to one branch_code does not reach the other.
inline constexpr LayoutField kBranchParametersFields[] = {
    CAMBIO_FIELD(bp, branch_code), CAMBIO_FIELD(bp, branch_name), CAMBIO_FIELD(bp, copies),
    CAMBIO_FIELD(bp, spaces_26)};
inline constexpr RecordLayout kBranchParameters{
    "branch parameters", "records/branch_parameters.hpp", bp::kLength, kBranchParametersFields};

// A printer assignment by station or operator (8-character key), and by operator and box
// (12-character key), whose other fields follow the longer key.
namespace pa = records::printer_assignment;
namespace hpa = host::printer_assignment;
// For the 8-character key the descriptors have fixed offsets and can be listed directly, unlike
// those of the 12-character form below.
inline constexpr LayoutField kStationPrinterFields[] = {
    CAMBIO_FIELD(pa, key), CAMBIO_FIELD(pa, description), CAMBIO_FIELD(pa, printer_code),
    CAMBIO_FIELD(pa, further_fields)};
// Has the same length as kBoxPrinter, so length_differs cannot reveal that the wrong one of the
// two was chosen for a file; the fields would just be cut at the wrong places.
inline constexpr RecordLayout kStationPrinter{"printer assignment (8-character key)",
                                              "records/printer_assignment.hpp", pa::kLength,
                                              kStationPrinterFields};
// These descriptors are functions of the key length, so description and printer_code move with the
// longer key. further_fields starts two bytes after the start of printer_code and takes what is
// left of the record: with printer_code at 42 in a 100-byte record, it would start at 44 and be 56
// bytes wide. pa::kLength must therefore be at least that start.
inline constexpr LayoutField kBoxPrinterFields[] = {
    named("key", hpa::key(pa::kBoxKeyLength)),
    named("description", hpa::description(pa::kBoxKeyLength)),
    named("printer_code", hpa::printer_code(pa::kBoxKeyLength)),
    named("further_fields",
          fields::Text{hpa::printer_code(pa::kBoxKeyLength).offset + 2,
                       pa::kLength - hpa::printer_code(pa::kBoxKeyLength).offset - 2}),
};
// The length is shared with the 8-character form: the longer key takes its room from
// further_fields and does not lengthen the record.
inline constexpr RecordLayout kBoxPrinter{"printer assignment (12-character key)",
                                          "host/printing/printer_assignment_record.hpp",
                                          pa::kLength, kBoxPrinterFields};

namespace pj = records::print_journal;
// The digits in these names do not rise down the list: printer_values_668 stands before
// spaces_542. Take a field's offset from its descriptor and not from its name when adding or
// moving an entry.
inline constexpr LayoutField kPrintJournalFields[] = {
    CAMBIO_FIELD(pj, branch_code),
    CAMBIO_FIELD(pj, business_date),
    CAMBIO_FIELD(pj, box),
    CAMBIO_FIELD(pj, routing),
    CAMBIO_FIELD(pj, movement_group),
    CAMBIO_FIELD(pj, movement_code),
    CAMBIO_FIELD(pj, operation_type),
    CAMBIO_FIELD(pj, transaction),
    CAMBIO_FIELD(pj, zeros_42),
    CAMBIO_FIELD(pj, line_counter),
    CAMBIO_FIELD(pj, description),
    CAMBIO_FIELD(pj, layout_code),
    CAMBIO_FIELD(pj, printer_values_506),
    CAMBIO_FIELD(pj, printer_values_666),
    CAMBIO_FIELD(pj, printer_values_668),
    CAMBIO_FIELD(pj, document_code),
    CAMBIO_FIELD(pj, printed_line),
    CAMBIO_FIELD(pj, writer),
    CAMBIO_FIELD(pj, customer_name),
    CAMBIO_FIELD(pj, currency),
    CAMBIO_FIELD(pj, local_amount),
    CAMBIO_FIELD(pj, spaces_542),
    CAMBIO_FIELD(pj, user_code),
    CAMBIO_FIELD(pj, audit_code),
    CAMBIO_FIELD(pj, write_time),
    CAMBIO_FIELD(pj, write_date),
};
inline constexpr RecordLayout kPrintJournal{"print journal", "records/print_journal.hpp",
                                            pj::kLength, kPrintJournalFields};

namespace acf = records::accounting_configuration;
// Two entries to a row, read across. spaces_28 is the filler that closes the list.
inline constexpr LayoutField kAccountingConfigurationFields[] = {
    CAMBIO_FIELD(acf, branch_code), CAMBIO_FIELD(acf, branch_name),
    CAMBIO_FIELD(acf, account_layout), CAMBIO_FIELD(acf, spaces_28)};
inline constexpr RecordLayout kAccountingConfiguration{
    "accounting configuration", "records/accounting_configuration.hpp", acf::kLength,
    kAccountingConfigurationFields};

using records::layouts::kAccountingRate;

// The currency table's records: the fields, then spaces up to the file's record length.
inline constexpr RecordLayout kCurrency{"currency-record", "records/currency.hpp",
                                        host::currency::kLength, records::layouts::kCurrencyFields};

// The job file keeps a control record (job number 0) and job records in one layout: the bytes
// at 120 are the last job number given or the job's date, those at 189 the restart mark or the
// line width; both readings are shown. Spaces follow the fields up to the record length.
namespace job = records::job_record;
// An overlapping pair works because shown_record keeps the larger end in covered. After
// last_job_number at 120, job_date starts at 120 too, which is not past covered, so no gap is
// added and the second reading follows directly. Each pair must stay side by side in the list, or
// the fields between them would be out of order.
inline constexpr LayoutField kJobFields[] = {
    CAMBIO_FIELD(job, prefix),
    CAMBIO_FIELD(job, run_mode),
    CAMBIO_FIELD(job, job_number),
    CAMBIO_FIELD(job, title),
    CAMBIO_FIELD(job, pages),
    CAMBIO_FIELD(job, lines),
    CAMBIO_FIELD(job, last_job_number),
    CAMBIO_FIELD(job, job_date),
    CAMBIO_FIELD(job, job_time),
    CAMBIO_FIELD(job, audit_code),
    CAMBIO_FIELD(job, user_code),
    CAMBIO_FIELD(job, job_kind),
    CAMBIO_FIELD(job, queue_code),
    CAMBIO_FIELD(job, lines_path),
    CAMBIO_FIELD(job, form),
    CAMBIO_FIELD(job, restart_mark),
    CAMBIO_FIELD(job, line_width),
    CAMBIO_FIELD(job, program),
    CAMBIO_FIELD(job, trailer),
};
// The length is the host's for the whole job record and not the end of the last field. The spaces
// behind trailer therefore appear as one bytes_N text; with a shorter length they would be shown
// in hex as "(rest)", and length_differs would be set.
inline constexpr RecordLayout kJob{"print queue job", "records/print_queue.hpp",
                                   host::queue::kJobLength, kJobFields};

namespace line = records::line_record;
// In CAMBIO_FIELD(line, line) the first word is the namespace alias above and the second the field
// of that name.
inline constexpr LayoutField kQueueLineFields[] = {
    CAMBIO_FIELD(line, page),    CAMBIO_FIELD(line, line), CAMBIO_FIELD(line, filler),
    CAMBIO_FIELD(line, control), CAMBIO_FIELD(line, text), CAMBIO_FIELD(line, trailer)};
inline constexpr RecordLayout kQueueLine{"print queue line", "records/print_queue.hpp",
                                         line::kLength, kQueueLineFields};

namespace idx = records::index_record;
// Two fields make up the entry: the job's key and the path of a text copy.
inline constexpr LayoutField kQueueIndexFields[] = {CAMBIO_FIELD(idx, job_key),
                                                    CAMBIO_FIELD(idx, text_copy_path)};
inline constexpr RecordLayout kQueueIndex{"print queue index", "records/print_queue.hpp",
                                          idx::kLength, kQueueIndexFields};

// Checked at compile time, so a malformed table stops the build of whatever includes this header
// and does not turn up as a wrong dump. A layout is checked only if it is named here, so a new one
// needs its own line. The layouts taken over from the records layer are included, because the tool
// relies on them in the same way.
static_assert(well_formed(kExchangeAmounts));
static_assert(well_formed(kAccountConfiguration));
// Covers the result of adding kLine as well: the posting line's fields are checked at their places
// in the whole ledger record.
static_assert(well_formed(kLedger));
static_assert(well_formed(kVoucher));
static_assert(well_formed(kFileLocation));
static_assert(well_formed(kCashBalance));
static_assert(well_formed(kMovement));
static_assert(well_formed(kJournalEntry));
static_assert(well_formed(kOperator));
static_assert(well_formed(kBranchNote));
static_assert(well_formed(kBranchParameters));
static_assert(well_formed(kStationPrinter));
// The one table with a width worked out by subtraction, which depends on the key length and the
// record length together.
static_assert(well_formed(kBoxPrinter));
static_assert(well_formed(kPrintJournal));
static_assert(well_formed(kAccountingConfiguration));
static_assert(well_formed(kAccountingRate));
// The fields come from the records layer and the length from the host, and the two are first
// brought together in this header.
static_assert(well_formed(kCurrency));
// Passes with its two overlapping pairs, so fields that share bytes are not refused by the check.
static_assert(well_formed(kJob));
static_assert(well_formed(kQueueLine));
static_assert(well_formed(kQueueIndex));

}  // namespace cambio::files::layouts

#endif  // CAMBIO_APPS_CAMBIO_FILES_RECORD_LAYOUTS_HPP_
