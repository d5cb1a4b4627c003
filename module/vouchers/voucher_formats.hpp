// The edit formats of the vouchers, as pure functions. Digits that are not digits count by their
// low half-byte, as everywhere in the field codecs.
//
//   voucher_date("20220305")        " 5/03/2022"   DD/MM/YYYY, a leading zero of the day blank
//   voucher_time("09070000")        " 9:07"        HH:MM, a leading zero of the hour blank
//   transaction_short("123456")     "23,456"       five low-order digits, zero-suppressed
//   transaction_long("123456")      "123,456 "     all six digits, zero-suppressed, a space
//   voucher_amount(1234.50)         "************1,234.50"   13 integer digits, "*" fill; zero
//                                                  is "*" everywhere but the "."
//   voucher_rate(3.45, ' ')         "      3.45000"  six integer digits, five decimals; the
//   voucher_rate(3.45, '*')         "******3.45000"  units digit and decimals always print
// Signs are never printed; integer digits beyond those shown are dropped.
#ifndef CAMBIO_MODULE_VOUCHERS_VOUCHER_FORMATS_HPP_
#define CAMBIO_MODULE_VOUCHERS_VOUCHER_FORMATS_HPP_

#include <string>
#include <string_view>

#include "runtime/fields/decimal.hpp"

namespace cambio::fx {

std::string voucher_date(std::string_view yyyymmdd);
std::string voucher_time(std::string_view hhmmsscc);
std::string transaction_short(std::string_view six_digits);
std::string transaction_long(std::string_view six_digits);
std::string voucher_amount(fields::Decimal amount);
std::string voucher_rate(fields::Decimal rate, char fill);

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_VOUCHERS_VOUCHER_FORMATS_HPP_
