// The records the module exchanges with its callers and its host, as layouts of named fields:
// the source of the COBOL copybooks a bank's own programs include (tools/copybooks), and of
// the tools that show these records field by field.
#ifndef CAMBIO_RECORDS_BOUNDARY_LAYOUTS_HPP_
#define CAMBIO_RECORDS_BOUNDARY_LAYOUTS_HPP_

#include "records/account_configuration.hpp"
#include "records/accounting_rate.hpp"
#include "records/common_area.hpp"
#include "records/currency.hpp"
#include "records/exchange_amounts.hpp"
#include "records/exchange_movement.hpp"
#include "records/operation_context.hpp"
#include "records/print_request.hpp"
#include "records/rate_record.hpp"
#include "records/record_layout.hpp"
#include "records/report_parameters.hpp"

namespace cambio::records::layouts {

namespace ea = exchange_amounts;
// Gathers the field constants of ten record headers into tables that tools can walk. For each
// record, a two-letter alias stands for the header's namespace, an array lists the fields through
// CAMBIO_FIELD, and a RecordLayout joins that array to a name, the header's path and a length.
// kCopybooks then points at these layouts and adds a file name and a prefix, and the
// static_asserts at the end stop the build when well_formed rejects a layout. No offset or field
// size is repeated here, but a field added or renamed in a header must be added or renamed in its
// array by hand.
inline constexpr LayoutField kExchangeAmountsFields[] = {
    CAMBIO_FIELD(ea, operation_branch),   CAMBIO_FIELD(ea, operation_date),
    CAMBIO_FIELD(ea, currency_code),      CAMBIO_FIELD(ea, operation_type),
    CAMBIO_FIELD(ea, movement_number),    CAMBIO_FIELD(ea, foreign_amount),
    CAMBIO_FIELD(ea, exchange_rate),      CAMBIO_FIELD(ea, unused_37),
    CAMBIO_FIELD(ea, local_amount),       CAMBIO_FIELD(ea, document_type),
    CAMBIO_FIELD(ea, document_number),    CAMBIO_FIELD(ea, customer_name),
    CAMBIO_FIELD(ea, unused_88),          CAMBIO_FIELD(ea, constant_code),
    CAMBIO_FIELD(ea, constant_text),      CAMBIO_FIELD(ea, constant_number),
    CAMBIO_FIELD(ea, transaction_number), CAMBIO_FIELD(ea, user_code),
    CAMBIO_FIELD(ea, audit_code),         CAMBIO_FIELD(ea, posting_time),
    CAMBIO_FIELD(ea, operation_state),    CAMBIO_FIELD(ea, operation_date_packed),
};
// The list leaves no gap in the 149 bytes because it names unused_37 and unused_88 too. Packed
// fields hold two digits a byte with half a byte for the sign: foreign_amount has 15 digits from
// offset 21, so it takes (15 + 1) / 2 = 8 bytes and ends at 29, where exchange_rate starts.
inline constexpr RecordLayout kExchangeAmounts{"exchange-amounts", "records/exchange_amounts.hpp",
                                               ea::kLength, kExchangeAmountsFields};

namespace ac = account_configuration;
// The accounts form two pairs, position then cash, local before foreign in each. The names differ
// by a single word, so a swapped pair is easy to overlook.
inline constexpr LayoutField kAccountConfigurationFields[] = {
    CAMBIO_FIELD(ac, operation_branch),       CAMBIO_FIELD(ac, currency_code),
    CAMBIO_FIELD(ac, local_position_account), CAMBIO_FIELD(ac, foreign_position_account),
    CAMBIO_FIELD(ac, local_cash_account),     CAMBIO_FIELD(ac, foreign_cash_account),
};
inline constexpr RecordLayout kAccountConfiguration{"account-configuration",
                                                    "records/account_configuration.hpp",
                                                    ac::kLength, kAccountConfigurationFields};

namespace cu = currency;
inline constexpr LayoutField kCurrencyFields[] = {
    CAMBIO_FIELD(cu, operation_branch), CAMBIO_FIELD(cu, currency_code),
    CAMBIO_FIELD(cu, currency_name), CAMBIO_FIELD(cu, currency_symbol)};
// The currency record as the module reads it; the host's may be longer.
inline constexpr RecordLayout kCurrencyRecord{"currency-record", "records/currency.hpp",
                                              cu::kMinimumLength, kCurrencyFields};

namespace ar = accounting_rate;
// The trailing spaces are listed as a field so that the layout reaches the full record:
// accounting_rate has 11 packed digits from offset 15, which is 6 bytes, and spaces_21 runs from
// 21 for 43 bytes, to 64.
inline constexpr LayoutField kAccountingRateFields[] = {
    CAMBIO_FIELD(ar, branch_code), CAMBIO_FIELD(ar, currency), CAMBIO_FIELD(ar, rate_date),
    CAMBIO_FIELD(ar, accounting_rate), CAMBIO_FIELD(ar, spaces_21)};
inline constexpr RecordLayout kAccountingRate{"accounting rate", "records/accounting_rate.hpp",
                                              ar::kLength, kAccountingRateFields};

namespace ca = common_area;
// These fields do not cover the area. The first starts at offset 5, and station_id ends at 19
// while branch_code starts at 24. The bytes between belong to the host, so code that walks this
// list must go by each field's offset and not by adding up lengths.
inline constexpr LayoutField kCommonAreaFields[] = {
    CAMBIO_FIELD(ca, saved_operation),
    CAMBIO_FIELD(ca, station_id),
    CAMBIO_FIELD(ca, branch_code),
    CAMBIO_FIELD(ca, business_date),
    CAMBIO_FIELD(ca, run_mode),
    CAMBIO_FIELD(ca, user_code),
    CAMBIO_FIELD(ca, audit_code),
    CAMBIO_FIELD(ca, institution_ruc),
    CAMBIO_FIELD(ca, posting_context),
    CAMBIO_FIELD(ca, institution_name),
    CAMBIO_FIELD(ca, audit_text),
    CAMBIO_FIELD(ca, queue_code),
    CAMBIO_FIELD(ca, run_description),
    CAMBIO_FIELD(ca, invoking_routine),
    CAMBIO_FIELD(ca, text_drive),
    CAMBIO_FIELD(ca, page_length),
    CAMBIO_FIELD(ca, page_lines),
    CAMBIO_FIELD(ca, wide_page_length),
    CAMBIO_FIELD(ca, wide_page_lines),
    CAMBIO_FIELD(ca, narrow_page_length),
    CAMBIO_FIELD(ca, narrow_page_lines),
    CAMBIO_FIELD(ca, document_code),
    CAMBIO_FIELD(ca, voucher_printer_type),
    CAMBIO_FIELD(ca, box_code),
    CAMBIO_FIELD(ca, current_routine),
    CAMBIO_FIELD(ca, local_currency_symbol),
    CAMBIO_FIELD(ca, local_currency_name),
    CAMBIO_FIELD(ca, posting_text),
    CAMBIO_FIELD(ca, record_manager_arg_9),
    CAMBIO_FIELD(ca, record_manager_arg_8),
    CAMBIO_FIELD(ca, journal_switch),
    CAMBIO_FIELD(ca, host_caller_name),
    CAMBIO_FIELD(ca, host_counter),
    CAMBIO_FIELD(ca, error_flag),
    CAMBIO_FIELD(ca, journal_path),
    CAMBIO_FIELD(ca, journal_key_number),
    CAMBIO_FIELD(ca, journal_length),
    CAMBIO_FIELD(ca, journal_position_block),
    CAMBIO_FIELD(ca, report_line_scratch),
    CAMBIO_FIELD(ca, transfer_mode),
    CAMBIO_FIELD(ca, upcase_length),
    CAMBIO_FIELD(ca, upcase_result),
    CAMBIO_FIELD(ca, fatal_report_flag),
    CAMBIO_FIELD(ca, transfer_file_path),
    CAMBIO_FIELD(ca, text_copy_switch),
    CAMBIO_FIELD(ca, open_buffer),
    CAMBIO_FIELD(ca, audit_id),
    CAMBIO_FIELD(ca, create_delegate_flag),
    CAMBIO_FIELD(ca, saved_lookup_operation),
    CAMBIO_FIELD(ca, saved_lookup_key_number),
    CAMBIO_FIELD(ca, saved_lookup_open_mode),
    CAMBIO_FIELD(ca, default_location_block),
};
// The length is fixed by the last field: default_location_block starts at 250,490 and is 52 bytes
// long, which gives 250,542. The host may hold a longer area, so this is the least a caller
// provides.
inline constexpr RecordLayout kCommonArea{"common-area", "records/common_area.hpp", ca::kLength,
                                          kCommonAreaFields};

namespace oc = operation_context;
// The alias matters here, as transaction_number is also a field of exchange_amounts, with its own
// place in that record.
inline constexpr LayoutField kOperationContextFields[] = {
    CAMBIO_FIELD(oc, transaction_number), CAMBIO_FIELD(oc, context_number),
    CAMBIO_FIELD(oc, box_number),         CAMBIO_FIELD(oc, context_posting_code),
    CAMBIO_FIELD(oc, teller_name),        CAMBIO_FIELD(oc, context_amount),
    CAMBIO_FIELD(oc, context_area_1),     CAMBIO_FIELD(oc, context_code),
    CAMBIO_FIELD(oc, context_area_2),     CAMBIO_FIELD(oc, context_reference),
    CAMBIO_FIELD(oc, routing_letter),
};
inline constexpr RecordLayout kOperationContext{
    "operation-context", "records/operation_context.hpp", oc::kLength, kOperationContextFields};

namespace em = exchange_movement;
inline constexpr LayoutField kExchangeMovementFields[] = {
    CAMBIO_FIELD(em, operation_branch),      CAMBIO_FIELD(em, movement_code),
    CAMBIO_FIELD(em, operation_description), CAMBIO_FIELD(em, movement_group),
    CAMBIO_FIELD(em, operation_type),        CAMBIO_FIELD(em, accounting_flag),
    CAMBIO_FIELD(em, voucher_flag),          CAMBIO_FIELD(em, header_reference),
    CAMBIO_FIELD(em, cash_balance_flag),
};
// Uses the 128 bytes the reference host holds, not the 67 of kMinimumLength. The last named field,
// cash_balance_flag, is the byte at offset 66, so the final 61 bytes have no field, and there are
// unnamed bytes between earlier fields as well, such as offset 39.
inline constexpr RecordLayout kExchangeMovement{
    "exchange-movement", "records/exchange_movement.hpp", em::kLength, kExchangeMovementFields};

namespace rr = rate_record;
inline constexpr LayoutField kRateRecordFields[] = {CAMBIO_FIELD(rr, exchange_rate)};
// The one layout here whose length is written as a number instead of taken from its record's
// header. If the record's size changes, this 16 must be changed with it.
inline constexpr RecordLayout kRateRecord{"rate-record", "records/rate_record.hpp", 16,
                                          kRateRecordFields};

namespace pr = print_request;
// document_code is this record's own field; the common area has another of the same name.
inline constexpr LayoutField kPrintRequestFields[] = {
    CAMBIO_FIELD(pr, title),         CAMBIO_FIELD(pr, line),       CAMBIO_FIELD(pr, function),
    CAMBIO_FIELD(pr, document_code), CAMBIO_FIELD(pr, zeros_506),  CAMBIO_FIELD(pr, printer_code),
    CAMBIO_FIELD(pr, spaces_512),    CAMBIO_FIELD(pr, zeros_662),  CAMBIO_FIELD(pr, host_664),
    CAMBIO_FIELD(pr, code_666),      CAMBIO_FIELD(pr, spaces_668),
};
inline constexpr RecordLayout kPrintRequest{"print-request", "records/print_request.hpp",
                                            pr::kLength, kPrintRequestFields};

namespace rp = report_parameters;
inline constexpr LayoutField kReportParametersFields[] = {
    CAMBIO_FIELD(rp, period_summary_switch), CAMBIO_FIELD(rp, internal_operations_switch),
    CAMBIO_FIELD(rp, from_date), CAMBIO_FIELD(rp, to_date)};
inline constexpr RecordLayout kReportParameters{
    "report-parameters", "records/report_parameters.hpp", rp::kLength, kReportParametersFields};

// The records a copybook is made for, with the prefix of its names.
struct Copybook {
  // Points at one of the layouts above and does not own it; they are constants that last for the
  // whole run.
  const RecordLayout* layout;
  const char* file;    // "EXCHAMT.cpy"
  // Field names repeat between records: operation_branch is in four of them. The prefix keeps them
  // apart in a program that includes several copybooks, so no two entries may share one.
  const char* prefix;  // "EA"
};
// A new layout gets no copybook until it has an entry here. File names keep to eight characters
// before the extension, and each prefix is the record's namespace alias in capitals.
inline constexpr Copybook kCopybooks[] = {
    {&kCommonArea, "COMMAREA.cpy", "CA"},           {&kExchangeAmounts, "EXCHAMT.cpy", "EA"},
    {&kOperationContext, "OPCONTXT.cpy", "OC"},     {&kExchangeMovement, "EXCHMOVE.cpy", "EM"},
    {&kCurrencyRecord, "CURRENCY.cpy", "CU"},       {&kRateRecord, "RATEREC.cpy", "RR"},
    {&kAccountConfiguration, "ACCTCONF.cpy", "AC"}, {&kAccountingRate, "ACCTRATE.cpy", "AR"},
    {&kPrintRequest, "PRINTREQ.cpy", "PR"},         {&kReportParameters, "REPPARMS.cpy", "RP"},
};

// These checks run at compile time and are separate from kCopybooks, so a new layout needs its own
// line here as well as its entry there. Passing does not mean that every byte is named, since this
// layout has gaps.
static_assert(well_formed(kCommonArea));
static_assert(well_formed(kExchangeAmounts));
static_assert(well_formed(kOperationContext));
static_assert(well_formed(kExchangeMovement));
// Covers just the 30 bytes the module reads, not the longer record a host may keep.
static_assert(well_formed(kCurrencyRecord));
static_assert(well_formed(kRateRecord));
static_assert(well_formed(kAccountConfiguration));
static_assert(well_formed(kAccountingRate));
static_assert(well_formed(kPrintRequest));
static_assert(well_formed(kReportParameters));

}  // namespace cambio::records::layouts

#endif  // CAMBIO_RECORDS_BOUNDARY_LAYOUTS_HPP_
