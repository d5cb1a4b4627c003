// The posting line: 404 bytes, built for every accounting line of an operation and handed to
// the host's accounting routines. Fields a line does not set keep what the line before left;
// bytes never set are spaces.
// Described here once for the module, which builds it, and the host, which checks and keeps it.
#ifndef CAMBIO_RECORDS_POSTING_LINE_HPP_
#define CAMBIO_RECORDS_POSTING_LINE_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"
#include "runtime/fields/layout_check.hpp"

namespace cambio::records::posting_line {

using fields::Packed;
using fields::PackedSign;
using fields::Text;
using fields::Zoned;

inline constexpr std::size_t kLength = 404;

inline constexpr Text operation_branch{0, 4};
inline constexpr Zoned currency_code{4, 3};  // "000" on local-currency lines
inline constexpr Zoned box_number{7, 3};
inline constexpr Text context_posting_code{10, 3};
inline constexpr Text header_reference_tail{13, 6};  // header-reference characters 2 to 7
inline constexpr Zoned business_date{19, 8};
inline constexpr Text header_reference_head{27, 1};  // header-reference character 1
inline constexpr Zoned transaction_number{28, 6};
inline constexpr Text account{34, 30};
inline constexpr Zoned zeros_64{64, 4};
inline constexpr Text debit_credit{68, 1};  // "1" debit, "2" credit
inline constexpr Text description{69, 35};
inline constexpr Packed amount{104, 15, 2};
inline constexpr Packed rate{112, 15, 3, PackedSign::kUnsigned};  // +0 is 00 .. 00 0F
inline constexpr Text unset_120{120, 4};                          // not set (spaces)
inline constexpr Zoned zeros_124{124, 10};
inline constexpr Zoned zeros_134{134, 10};
inline constexpr Zoned zeros_144{144, 4};
inline constexpr Text unset_148{148, 33};  // not set (spaces)
inline constexpr Packed user_code{181, 8};
inline constexpr Zoned zeros_186{186, 3};
inline constexpr Zoned zeros_189{189, 3};
inline constexpr Zoned zeros_192{192, 3};
inline constexpr Zoned zeros_195{195, 7};
inline constexpr Zoned zero_202{202, 1};
inline constexpr Text document_type{203, 2};
inline constexpr Text space_205{205, 1};
inline constexpr Text document_number{206, 10};
inline constexpr Text spaces_216{216, 10};
inline constexpr Zoned movement_group{226, 3};
inline constexpr Zoned zero_229{229, 1};
inline constexpr Zoned operation_type{230, 2};
inline constexpr Zoned zero_232{232, 1};
inline constexpr Zoned movement_code{233, 5};
inline constexpr Text operation_description{238, 25};
inline constexpr Text spaces_263{263, 125};
inline constexpr Packed audit_code{388, 8};
inline constexpr Packed posting_time{393, 8};
inline constexpr Text one_398{398, 1};
inline constexpr Packed posting_date{399, 8};  // YYYYMMDD, or the platform's 00YYMMDD

static_assert(fields::tiles(kLength, operation_branch, currency_code, box_number,
                            context_posting_code, header_reference_tail, business_date,
                            header_reference_head, transaction_number, account, zeros_64,
                            debit_credit, description, amount, rate, unset_120, zeros_124,
                            zeros_134, zeros_144, unset_148, user_code, zeros_186, zeros_189,
                            zeros_192, zeros_195, zero_202, document_type, space_205,
                            document_number, spaces_216, movement_group, zero_229, operation_type,
                            zero_232, movement_code, operation_description, spaces_263, audit_code,
                            posting_time, one_398, posting_date));

}  // namespace cambio::records::posting_line

#endif  // CAMBIO_RECORDS_POSTING_LINE_HPP_
