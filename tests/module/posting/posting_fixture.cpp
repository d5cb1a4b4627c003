/*
 * Builds in-memory fixed-layout records for posting tests, one string per record, with each field
 * written at the offset its layout gives. The purchase is the base case: the sale starts from it
 * and changes two fields, and tests adjust either one through the setters. The setters overwrite
 * bytes in place, so they need records that already have their full size. Session data is separate
 * and goes into a common area the caller owns.
 */
#include "tests/module/posting/posting_fixture.hpp"

#include <cstring>

#include "module/posting/accounting_records.hpp"
#include "records/common_area.hpp"
#include "records/exchange_amounts.hpp"
#include "records/exchange_movement.hpp"
#include "records/operation_context.hpp"
#include "runtime/fields/copy.hpp"

namespace cambio::testing {
namespace {

namespace ca = cambio::records::common_area;
namespace ea = cambio::records::exchange_amounts;
namespace em = records::exchange_movement;
namespace oc = records::operation_context;

// Writes through a view over the string's own buffer, so the record must be sized beforehand; the
// string never grows here.
template <class Field>
void put(std::string& record, Field field, std::string_view text) {
  fields::write(fields::Record(record.data(), record.size()), fields::as_text(field), text);
}

}  // namespace

// Also cuts: text longer than width loses its tail, so "AREA-UNO" at width 5 gives "AREA-", while
// at 17 it gains nine fill characters.
std::string padded(std::string_view text, std::size_t width, char fill) {
  std::string out(text);
  out.resize(width, fill);
  return out;
}

OperationRecords purchase_records() {
  OperationRecords r;
  r.context = std::string(512, ' ');
  put(r.context, oc::transaction_number, "000123");
  put(r.context, oc::context_number, "261220");
  put(r.context, oc::box_number, "007");
  put(r.context, oc::context_posting_code, "PC1");
  put(r.context, oc::teller_name, "CAJERO UNO");
  // Packed decimal holds two digits a byte with a sign in the last half byte, so 15 digits take 8
  // bytes. Replacing exactly 8 keeps the later offsets in place.
  r.context.replace(oc::context_amount.offset, 8, packed("0", 15, 2));
  r.context.replace(oc::context_area_1.offset, 17, padded("AREA-UNO", 17));
  put(r.context, oc::context_code, "CCD");
  r.context.replace(oc::context_area_2.offset, 20, padded("AREA-DOS", 20));
  put(r.context, oc::context_reference, "REF0000001");
  put(r.context, oc::routing_letter, " ");

  r.movement = std::string(128, ' ');
  put(r.movement, em::operation_branch, "0001");
  put(r.movement, em::movement_code, "12345");
  put(r.movement, em::operation_description, "COMPRA DE DOLARES");
  put(r.movement, em::movement_group, "010");
  put(r.movement, em::operation_type, "01");
  put(r.movement, em::accounting_flag, " ");
  put(r.movement, em::voucher_flag, "S");
  put(r.movement, em::header_reference, "H123456");
  put(r.movement, em::cash_balance_flag, "3");

  r.currency = padded("0001840DOLAR AMERICANO     USD", 64);
  r.accounting_rate = std::string(64, ' ');
  // The 15 characters are branch 0001, currency 840 and date 20261222, matching the session's
  // branch and business date.
  r.accounting_rate.replace(0, 15, "000184020261222");
  set_accounting_rate(r, "3.700000");
  r.account_file = std::string(461, ' ');

  r.amounts = std::string(ea::kLength, ' ');
  put(r.amounts, ea::operation_branch, "0001");
  put(r.amounts, ea::operation_date, "00000000");
  put(r.amounts, ea::currency_code, "840");
  put(r.amounts, ea::operation_type, "00");
  put(r.amounts, ea::movement_number, "0000");
  put(r.amounts, ea::document_type, "CI");
  put(r.amounts, ea::document_number, "4711000001");
  put(r.amounts, ea::customer_name, "ANA PEREZ");
  put(r.amounts, ea::transaction_number, "000000");
  // The rate inside the amounts record starts at zero; set_exchange_rate fills only the separate
  // rate record.
  r.amounts.replace(ea::exchange_rate.offset, 8, packed("0", 15, 5));
  // The two amounts agree with the rate set below: 1000.00 x 3.75600 = 3756.00. No setter
  // recalculates the others, so a test that changes one must keep them consistent itself.
  set_amounts(r, "1000.00", "3756.00");
  r.rate = std::string(16, ' ');
  set_exchange_rate(r, "3.75600");
  return r;
}

OperationRecords sale_records() {
  OperationRecords r = purchase_records();
  set_type(r, "02");
  put(r.movement, em::operation_description, "VENTA DE DOLARES");
  return r;
}

// Changes the type in the movement only; the amounts record keeps its own operation type, "00"
// from purchase_records.
void set_type(OperationRecords& records, std::string_view type) {
  put(records.movement, em::operation_type, type);
}

void set_amounts(OperationRecords& records, std::string_view foreign, std::string_view local) {
  records.amounts.replace(ea::foreign_amount.offset, 8, packed(foreign, 15, 2));
  records.amounts.replace(ea::local_amount.offset, 8, packed(local, 15, 2));
}

void set_exchange_rate(OperationRecords& records, std::string_view rate) {
  records.rate.replace(fx::rate_record::exchange_rate.offset, 8, packed(rate, 15, 5));
}

// Eleven digits and a sign make 6 bytes, with six decimals against the exchange rate's five.
void set_accounting_rate(OperationRecords& records, std::string_view rate) {
  records.accounting_rate.replace(fx::accounting_rate_record::accounting_rate.offset, 6,
                                  packed(rate, 11, 6));
}

void set_up_session(CommonAreaBuffer& common) {
  const fields::Record area = common.record();
  fields::write(area, ca::branch_code, "0001");
  fields::write(area, fields::as_text(ca::business_date), kBusinessDate);
  fields::write(area, ca::run_mode, "1");
  fields::write(area, fields::as_text(ca::user_code), "00000101");
  fields::write(area, fields::as_text(ca::audit_code), "00000007");
  fields::write(area, ca::audit_id, "AUDIT-0001");
  fields::write(area, ca::error_flag, "0");
  fields::write(area, ca::record_manager_arg_8, 0);
  fields::write(area, ca::record_manager_arg_9, 0);
  fields::write(area, ca::create_delegate_flag, "N");
  fields::write(area, ca::fatal_report_flag, "N");
  fields::write(area, ca::journal_switch, "1");
  fields::write(area, ca::journal_path, "C:\\CAMBIO\\JOURNAL.DAT");
  fields::write(area, ca::journal_length, 3571);
  fields::write(area, ca::journal_key_number, 0);
  // The position block is cleared to binary zeros, not to spaces or the character "0".
  std::memset(area.data() + ca::journal_position_block.offset, 0, 128);
}

}  // namespace cambio::testing
