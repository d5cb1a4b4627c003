// The host's common area: the record passed first to every routine and handed on unchanged to
// every routine it calls. The host owns it and sizes it (at least kLength bytes); the module,
// the reference host and the commands read and write the fields below in place and leave every
// other byte as they found it. Described here once for all of them.
#ifndef CAMBIO_RECORDS_COMMON_AREA_HPP_
#define CAMBIO_RECORDS_COMMON_AREA_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"
#include "runtime/fields/layout_check.hpp"

namespace cambio::records::common_area {

using fields::Binary16;
using fields::Bytes;
using fields::SignedZoned;
using fields::Text;
using fields::Zoned;

inline constexpr std::size_t kLength = 250'542;

inline constexpr Zoned saved_operation{5, 6};
// The workstation the call comes from.
inline constexpr Text station_id{11, 8};
inline constexpr Text branch_code{24, 4};
inline constexpr Zoned business_date{98, 8};
inline constexpr Text run_mode{122, 1};
inline constexpr Zoned user_code{165, 8};
inline constexpr Zoned audit_code{181, 8};
inline constexpr Text institution_ruc{189, 15};
inline constexpr Text posting_context{216, 88};
inline constexpr Text institution_name{304, 44};
inline constexpr Text audit_text{378, 100};
inline constexpr Text queue_code{478, 4};
inline constexpr Text run_description{999, 80};
inline constexpr Text invoking_routine{1239, 80};
inline constexpr Text text_drive{1338, 1};
inline constexpr Zoned page_length{1340, 4};
inline constexpr Zoned page_lines{1344, 4};
inline constexpr Zoned wide_page_length{1348, 4};
inline constexpr Zoned wide_page_lines{1352, 4};
inline constexpr Zoned narrow_page_length{1356, 4};
inline constexpr Zoned narrow_page_lines{1360, 4};
inline constexpr Zoned document_code{1364, 4};
inline constexpr Text voucher_printer_type{1851, 1};
inline constexpr Zoned box_code{1892, 4};
inline constexpr Text current_routine{1898, 35};
inline constexpr Text local_currency_symbol{1970, 4};
inline constexpr Text local_currency_name{1974, 20};
inline constexpr Text posting_text{2002, 57};
// Passed on to the record manager as its arguments 9 and 8.
inline constexpr Binary16 record_manager_arg_9{2059};
inline constexpr Binary16 record_manager_arg_8{2061};
// "1": the posting routines copy every record they write into the posting journal.
inline constexpr Text journal_switch{2076, 1};
inline constexpr Text host_caller_name{2088, 16};
inline constexpr Zoned host_counter{2104, 9};
// "0" no error; the host's routines set "1" when they refuse or fail, and so do the posting
// routines when a step of the posting fails.
inline constexpr Text error_flag{2122, 1};
inline constexpr Text journal_path{2123, 44};
inline constexpr Binary16 journal_key_number{2167};
inline constexpr Binary16 journal_length{2169};
inline constexpr Bytes journal_position_block{2171, 128};
inline constexpr Text report_line_scratch{2299, 28};
inline constexpr Text transfer_mode{2532, 1};
inline constexpr Binary16 upcase_length{2797};
inline constexpr Bytes upcase_result{2799, 1};
inline constexpr Text fatal_report_flag{2881, 1};
inline constexpr Text transfer_file_path{113'264, 80};
inline constexpr Text text_copy_switch{249'066, 1};
// The data buffer of every Open and Close of an access module: the bytes up to audit-id.
inline constexpr Bytes open_buffer{249'796, 250'459 - 249'796};
inline constexpr Text audit_id{250'459, 18};
inline constexpr Text create_delegate_flag{250'477, 1};
inline constexpr Zoned saved_lookup_operation{250'478, 5};
inline constexpr Zoned saved_lookup_key_number{250'483, 4};
inline constexpr SignedZoned saved_lookup_open_mode{250'487, 3};
inline constexpr Text default_location_block{250'490, 52};

// Every field named once, in the order of the layout, and the last one ending the area.
static_assert(fields::in_order(
    saved_operation, station_id, branch_code, business_date, run_mode, user_code, audit_code,
    institution_ruc, posting_context, institution_name, audit_text, queue_code, run_description,
    invoking_routine, text_drive, page_length, page_lines, wide_page_length, wide_page_lines,
    narrow_page_length, narrow_page_lines, document_code, voucher_printer_type, box_code,
    current_routine, local_currency_symbol, local_currency_name, posting_text, record_manager_arg_9,
    record_manager_arg_8, journal_switch, host_caller_name, host_counter, error_flag, journal_path,
    journal_key_number, journal_length, journal_position_block, report_line_scratch, transfer_mode,
    upcase_length, upcase_result, fatal_report_flag, transfer_file_path, text_copy_switch,
    open_buffer, audit_id, create_delegate_flag, saved_lookup_operation, saved_lookup_key_number,
    saved_lookup_open_mode, default_location_block));
static_assert(default_location_block.offset + default_location_block.length == kLength);

}  // namespace cambio::records::common_area

#endif  // CAMBIO_RECORDS_COMMON_AREA_HPP_
