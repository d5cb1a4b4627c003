// The host's common area: the record passed first to every routine and handed on unchanged to
// every routine it calls. The host owns it and sizes it (at least kLength bytes); routines read
// and write the fields below in place.
#ifndef CAMBIO_MODULE_FRAME_COMMON_AREA_HPP_
#define CAMBIO_MODULE_FRAME_COMMON_AREA_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"

namespace cambio::fx::common_area {

using fields::Binary16;
using fields::Bytes;
using fields::SignedZoned;
using fields::Text;
using fields::Zoned;

inline constexpr std::size_t kLength = 250'542;

inline constexpr Zoned saved_operation{5, 6};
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
inline constexpr Binary16 record_manager_arg_9{2059};
inline constexpr Binary16 record_manager_arg_8{2061};
inline constexpr Text journal_switch{2076, 1};
inline constexpr Text host_caller_name{2088, 16};
inline constexpr Zoned host_counter{2104, 9};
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

static_assert(default_location_block.offset + default_location_block.length == kLength);

}  // namespace cambio::fx::common_area

#endif  // CAMBIO_MODULE_FRAME_COMMON_AREA_HPP_
