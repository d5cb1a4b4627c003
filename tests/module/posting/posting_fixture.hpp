// The records of one operation at the counter, as a host hands them to the posting routines,
// built from their field layouts, and a common area for a session with the journal on.
//
//   branch 0001, business date 2026-12-22, user 00000101, audit 00000007, clock 10:30:00.00
//   purchase (type "01") of 1000.00 USD (840) at 3.75600 for 3756.00; accounting rate 3.700000
#ifndef CAMBIO_TESTS_MODULE_POSTING_POSTING_FIXTURE_HPP_
#define CAMBIO_TESTS_MODULE_POSTING_POSTING_FIXTURE_HPP_

#include <string>
#include <string_view>

#include "runtime/fields/fields.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/field_images.hpp"

namespace cambio::testing {

inline constexpr std::string_view kClock = "2026122210300000";
inline constexpr std::string_view kBusinessDate = "20261222";
inline constexpr std::string_view kPlatformDate = "261222";  // YYMMDD of the clock
inline constexpr std::string_view kTime = "10300000";

struct OperationRecords {
  std::string context;          // operation-context, 512 bytes
  std::string movement;         // exchange-movement, 128 bytes
  std::string currency;         // currency-record, 64 bytes
  std::string accounting_rate;  // accounting-rate-record, 64 bytes
  std::string account_file;     // ZUVOA01's buffer, 461 bytes
  std::string amounts;          // exchange-amounts, 149 bytes
  std::string rate;             // rate-record, 16 bytes
};

// The purchase above; change fields with the setters below.
OperationRecords purchase_records();

// The same operation as a sale: type "02", description "VENTA DE DOLARES".
OperationRecords sale_records();

void set_type(OperationRecords& records, std::string_view type);
void set_amounts(OperationRecords& records, std::string_view foreign, std::string_view local);
void set_exchange_rate(OperationRecords& records, std::string_view rate);  // 5 decimals
void set_accounting_rate(OperationRecords& records, std::string_view rate);

// The session's common area: branch, date, user, audit, audit-id, run mode "1", error-flag "0",
// journal on (switch "1", path C:\CAMBIO\JOURNAL.DAT, length 3571, key 0).
void set_up_session(CommonAreaBuffer& common);

std::string padded(std::string_view text, std::size_t width, char fill = ' ');

}  // namespace cambio::testing

#endif  // CAMBIO_TESTS_MODULE_POSTING_POSTING_FIXTURE_HPP_
