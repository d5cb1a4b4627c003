// A purchase, a sale and the reversal of the purchase, posted through the module library and the
// reference host as the counter posts them, on the real record manager in a fresh root: every
// file is read back and compared, record by record, with images built from the layouts. Beside
// them, the sales of accounting layout 2 with their vouchers closed balanced, and the steps the
// host does not take, each raising the error flag with its line in the error log.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "apps/cambio/counter/branch_setup.hpp"
#include "apps/cambio/counter/counter.hpp"
#include "apps/cambio/counter/posting_act.hpp"
#include "apps/cambio/counter/session.hpp"
#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "host/accounting/voucher_record.hpp"
#include "host/queue/printed_pages.hpp"
#include "host/queue/queue_reader.hpp"
#include "records/cash_balance.hpp"
#include "records/common_area.hpp"
#include "records/exchange_amounts.hpp"
#include "records/journal_entry.hpp"
#include "records/movement.hpp"
#include "records/posting_line.hpp"
#include "runtime/fields/copy.hpp"
#include "runtime/fields/text.hpp"
#include "tests/recmgr/child_process.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/support/field_images.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace cb = cambio::records::cash_balance;
namespace ea = cambio::records::exchange_amounts;
namespace je = cambio::records::journal_entry;
namespace mr = cambio::records::movement;
namespace pl = cambio::records::posting_line;
using cambio::fields::Decimal;
using cambio::fields::PackedSign;

// Checks what posting leaves in the files, byte for byte. The builder functions fill a record of
// the layout's length and put each value at its field's offset, while records_of reads the stored
// records back without the posting code, so both sides compare as plain strings. The first test
// posts a day through one Counter and compares the files and the journal; the second lets two
// child processes post at once, then checks counts, sums and the position report. Both fixtures
// fix this clock before any session exists, so the expected images can hold literals: 20261222 as
// the date, 10300000 as the time.
constexpr const char* kClock = "2026122210300000";

// Brings the text to exactly the width: a shorter one gets trailing spaces, a longer one is cut,
// because resize works both ways.
std::string padded(std::string_view text, std::size_t width) {
  std::string out(text);
  out.resize(width, ' ');
  return out;
}

using cambio::testing::packed;

// Overwrites as many bytes as the value has, not as many as the field is wide. A value shorter
// than its field therefore leaves the fill character behind it, and callers pad the texts whose
// full width matters.
template <class Field>
void put(std::string& record, Field field, std::string_view bytes) {
  record.replace(field.offset, bytes.size(), bytes);
}

// Every record of a file in the order of key 0, read straight from the record manager.
std::vector<std::string> records_of(const std::string& host_path, std::size_t length) {
  // One block serves all calls from open to close, so it lives outside the lambda, which captures
  // it by reference.
  std::array<char, RECMGR_POSITION_BLOCK_SIZE> block{};
  std::string path = padded(host_path, 44);
  std::string record(length, ' ');
  std::string key(255, ' ');
  std::int16_t arg = 0, key_number = 0;
  // The status starts at -1, so a call that sets nothing counts as failed. The data length is
  // passed by address and set afresh for each call, so a length written back by one read cannot
  // limit the next.
  auto call = [&](std::int16_t op, char* data, char* key_buffer) {
    std::int16_t status = -1;
    std::int16_t data_length = static_cast<std::int16_t>(length);
    RECMGR(&op, &status, block.data(), data, &data_length, key_buffer, &key_number, &arg, &arg);
    return status;
  };
  std::vector<std::string> records;
  // The open takes the file's name, padded to 44, in the place of the key buffer. If it fails the
  // result is an empty vector, which shows up in the callers as a mismatch with the expected
  // records.
  if (call(RECMGR_OP_OPEN, record.data(), path.data()) != 0) return records;
  // The key buffer and key number stay the same variables from read to read. Any status but 0 ends
  // the loop, the end of the file as well as an error, so a read that breaks off shows as missing
  // records.
  for (std::int16_t op = RECMGR_OP_GET_FIRST; call(op, record.data(), key.data()) == 0;
       op = RECMGR_OP_GET_NEXT) {
    records.push_back(record);
  }
  call(RECMGR_OP_CLOSE, record.data(), path.data());
  return records;
}

// The operations record as the counter passes it and the posting completes it.
struct Operation {
  // Amounts and rates are kept as decimal text and packed only when the image is built. The
  // numbers must already have the width of their fields, since only the customer's name is padded.
  std::string currency, type, movement_number, foreign, rate, local, document, customer,
      transaction;
  char state;
};

// The amounts are packed with 15 digits and 2 decimals, the rate with 15 digits and 5. The user
// code, audit code and time are packed too, so they differ in bytes from the character forms that
// movement_record writes for the same values.
std::string operation_record(const Operation& op) {
  std::string r(ea::kLength, ' ');
  put(r, ea::operation_branch, "0001");
  put(r, ea::operation_date, "20261222");
  put(r, ea::currency_code, op.currency);
  put(r, ea::operation_type, op.type);
  put(r, ea::movement_number, op.movement_number);
  put(r, ea::foreign_amount, packed(op.foreign, 15, 2));
  put(r, ea::exchange_rate, packed(op.rate, 15, 5));
  put(r, ea::local_amount, packed(op.local, 15, 2));
  put(r, ea::document_type, "CI");
  put(r, ea::document_number, op.document);
  put(r, ea::customer_name, padded(op.customer, 30));
  put(r, ea::constant_code, "000");
  put(r, ea::constant_number, "0000000000");
  put(r, ea::transaction_number, op.transaction);
  put(r, ea::user_code, packed("101", 8, 0));
  put(r, ea::audit_code, packed("1", 8, 0));
  put(r, ea::posting_time, packed("10300000", 8, 0));
  r[ea::operation_state.offset] = op.state;
  put(r, ea::operation_date_packed, packed("20261222", 8, 0));
  return r;
}

// One side of an operation in the movement file. The date is a member because the foreign leg of
// the reversal carries the six-digit 261222 where the others carry 20261222.
struct Leg {
  std::string currency, type, side, transaction, amount, description, movement_number, date,
      document;
};

// Starts from character zeros instead of spaces, so a position that no put reaches is expected to
// hold '0'.
std::string movement_record(const Leg& leg) {
  std::string m(mr::kLength, '0');
  put(m, mr::operation_branch, "0001");
  put(m, mr::box_number, "001");
  put(m, mr::business_date, "20261222");
  put(m, mr::user_code, "00000101");
  put(m, mr::movement_currency, leg.currency);
  put(m, mr::movement_group, "010");
  put(m, mr::operation_type, leg.type);
  put(m, mr::movement_side, leg.side);
  put(m, mr::movement_number, leg.movement_number);
  put(m, mr::cash_balance_flag, "3");
  put(m, mr::transaction_number, leg.transaction);
  put(m, mr::audit_code, "00000001");
  put(m, mr::posting_time, "10300000");
  put(m, mr::operation_description, padded(leg.description, 25));
  put(m, mr::context_code, "FXC");
  put(m, mr::document, padded("CI" + leg.document, 20));
  put(m, mr::context_reference, padded("REF" + leg.transaction, 10));
  // Fifteen packed amounts of 8 bytes lie side by side from offset 153 up to 273. A packed zero is
  // not the same bytes as eight '0' characters, so they need writing over the fill. The leg's own
  // amount is put afterwards, so these zeros cannot wipe it out.
  for (std::size_t i = 0; i < 15; ++i) m.replace(153 + 8 * i, 8, packed("0", 15, 0));
  put(m, mr::leg_amount, packed(leg.amount, 15, 2));
  put(m, mr::end_mark, "1");
  put(m, mr::movement_date, packed(leg.date, 8, 0));
  return m;
}

// A row belongs to one currency of user 101, box 001 and the day. Just the currency and the two
// side totals vary; the other three amounts are expected to stay at packed zero.
std::string balance_record(const std::string& currency, const std::string& side_1,
                           const std::string& side_2) {
  std::string b(cb::kLength, ' ');
  put(b, cb::operation_branch, "0001");
  put(b, cb::user_code, "00000101");
  put(b, cb::zeros, "00000");
  put(b, cb::box_number, "001");
  put(b, cb::operation_date, "20261222");
  put(b, cb::currency, currency);
  for (const auto& field : {cb::first_amount, cb::second_amount, cb::third_amount}) {
    put(b, field, packed("0", 15, 2));
  }
  put(b, cb::side_1_total, packed(side_1, 15, 2));
  put(b, cb::side_2_total, packed(side_2, 15, 2));
  return b;
}

// One ledger record: the voucher key, the line number and the posting line.
struct Line {
  std::string account, currency, side, description, amount, rate;
  bool business_date;
};
// The values that the four lines of one posting share; what differs from line to line is in Line.
struct Voucher {
  std::string transaction, type, movement_code, description, document;
};

// Builds the 425 bytes that the ledger is read with: a key of 21 characters (branch 4, date 8,
// transaction 6, line number 3) followed by the posting line, which leaves 404 for the latter.
std::string ledger_record(const Voucher& v, int number, const Line& line) {
  std::string p(pl::kLength, ' ');
  put(p, pl::operation_branch, "0001");
  put(p, pl::currency_code, line.currency);
  put(p, pl::box_number, "001");
  put(p, pl::context_posting_code, "FX1");
  put(p, pl::header_reference_tail, v.transaction);
  put(p, pl::business_date, "20261222");
  put(p, pl::header_reference_head, "F");
  put(p, pl::transaction_number, v.transaction);
  put(p, pl::account, padded(line.account, 30));
  put(p, pl::zeros_64, "0000");
  put(p, pl::debit_credit, line.side);
  put(p, pl::description, padded(line.description, 35));
  put(p, pl::amount, packed(line.amount, 15, 2));
  // The rate is packed as unsigned, unlike the amount before it. The comparison is by bytes, so
  // the sign matters even where the number is the same.
  put(p, pl::rate, packed(line.rate, 15, 3, PackedSign::kUnsigned));
  put(p, pl::zeros_124, "0000000000");
  put(p, pl::zeros_134, "0000000000");
  put(p, pl::zeros_144, "0000");
  put(p, pl::user_code, packed("101", 8, 0));
  put(p, pl::zeros_186, "000");
  put(p, pl::zeros_189, "000");
  put(p, pl::zeros_192, "000");
  put(p, pl::zeros_195, "0000000");
  put(p, pl::zero_202, "0");
  put(p, pl::document_type, "CI");
  put(p, pl::document_number, v.document);
  put(p, pl::movement_group, "010");
  put(p, pl::zero_229, "0");
  put(p, pl::operation_type, v.type);
  put(p, pl::zero_232, "0");
  put(p, pl::movement_code, v.movement_code);
  put(p, pl::operation_description, padded(v.description, 25));
  put(p, pl::audit_code, packed("1", 8, 0));
  put(p, pl::posting_time, packed("10300000", 8, 0));
  put(p, pl::one_398, "1");
  put(p, pl::posting_date, packed(line.business_date ? "20261222" : "261222", 8, 0));
  char number_text[4];
  std::snprintf(number_text, sizeof number_text, "%03d", number);
  return "000120261222" + v.transaction + number_text + p;
}

class PostingEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt_set_clock(kClock);
    rt_set_module_path(CAMBIO_MODULE_DIR);
    session_ = std::make_unique<cambio::app::Session>();
    ASSERT_EQ(cambio::app::set_up_branch(*session_, config_), 0);
  }
  void TearDown() override { rt_clear_clock(); }

  cambio::testing::TempRoot root_;
  cambio::app::BranchConfig config_ = cambio::app::demo_branch();
  std::unique_ptr<cambio::app::Session> session_;
};

// The demonstration's branch with accounting layout 2: two cash lines and the exchange
// difference. Its currencies have no accounts of layout 2, so the default accounts are used.
class LayoutTwoPostingTest : public PostingEndToEndTest {
 protected:
  void SetUp() override {
    config_.accounting_layout = "11";
    PostingEndToEndTest::SetUp();
  }
};

TEST_F(PostingEndToEndTest, PurchaseSaleAndReversalLeaveExactlyTheirRecords) {
  cambio::app::Counter counter(*session_);
  const cambio::app::CounterOperation day[] = {
      {"01", "840", "1000.00", "3.75600", "", "000101", "CI", "4711000001", "ANA PEREZ", "", ""},
      {"02", "978", "200.00", "4.10000", "", "000102", "CI", "4711000002", "LUIS GOMEZ", "", ""},
      {"05", "840", "1000.00", "3.75600", "", "000103", "CI", "4711000001", "ANA PEREZ", "20261222",
       "000101"},
  };
  for (const auto& operation : day) {
    const auto outcome = counter.post(operation);
    ASSERT_TRUE(outcome.loaded);
    ASSERT_EQ(outcome.error_flag, "0") << operation.transaction;
  }

  const Operation purchase{"840",     "01",         "0001",      "1000.00", "3.75600",
                           "3756.00", "4711000001", "ANA PEREZ", "000101",  '1'};
  const Operation sale{"978",    "02",         "0002",       "200.00", "4.10000",
                       "820.00", "4711000002", "LUIS GOMEZ", "000102", '1'};
  Operation reversed = purchase;
  reversed.state = '2';
  EXPECT_EQ(records_of("C:\\CAMBIO\\DATA\\ZUVOA02.DAT", ea::kLength),
            (std::vector<std::string>{operation_record(reversed), operation_record(sale)}));

  // The ledger: four lines a voucher, the reversal's with the sides exchanged.
  const Voucher purchase_voucher{"000101", "01", "10001", "COMPRA DE DIVISAS", "4711000001"};
  const Voucher sale_voucher{"000102", "02", "10002", "VENTA DE DIVISAS", "4711000002"};
  const Voucher reversal_voucher{"000103", "05", "10005", "EXTORNO DE COMPRA", "4711000001"};
  const std::string usd_text = "      1,000.00    3.75600          ";
  const std::string usd_accounting = "      1,000.00    3.70000          ";
  const std::string eur_text = "        200.00    4.10000          ";
  const std::string eur_accounting = "        200.00    4.05000          ";
  const std::vector<std::string> ledger = {
      ledger_record(purchase_voucher, 1,
                    {"111101", "000", "2", "COMPRA M.E.", "3756.00", "0", true}),
      ledger_record(purchase_voucher, 2,
                    {"1915030840", "000", "1", usd_text, "3756.00", "0", false}),
      ledger_record(purchase_voucher, 3,
                    {"112840", "840", "1", "COMPRA M.E.", "1000.00", "3.700", true}),
      ledger_record(purchase_voucher, 4,
                    {"2825030840", "840", "2", usd_accounting, "1000.00", "3.700", false}),
      ledger_record(sale_voucher, 1, {"111101", "000", "1", "VENTA M.E.", "820.00", "0", true}),
      ledger_record(sale_voucher, 2, {"1915030001", "000", "2", eur_text, "820.00", "0", false}),
      ledger_record(sale_voucher, 3, {"112101", "978", "2", "VENTA M.E.", "200.00", "4.050", true}),
      ledger_record(sale_voucher, 4,
                    {"2825030001", "978", "1", eur_accounting, "200.00", "4.050", false}),
      ledger_record(reversal_voucher, 1,
                    {"111101", "000", "1", "EXT. COMPRA M.E.", "3756.00", "0", true}),
      ledger_record(reversal_voucher, 2,
                    {"1915030840", "000", "2", usd_text, "3756.00", "0", false}),
      ledger_record(reversal_voucher, 3,
                    {"112840", "840", "2", "EXT. COMPRA M.E.", "1000.00", "3.700", true}),
      ledger_record(reversal_voucher, 4,
                    {"2825030840", "840", "1", usd_accounting, "1000.00", "3.700", false}),
  };
  EXPECT_EQ(records_of("HOST\\LEDGER.DAT", 425), ledger);

  // The movements: two legs an operation, in the order of the movement file's key; the
  // reversal's on the sides opposite to the purchase's, so the cash it took comes back out.
  std::vector<std::string> legs = {
      movement_record({"840", "01", "1", "000101", "1000.00", "COMPRA DE DIVISAS", "0001",
                       "20261222", "4711000001"}),
      movement_record({"000", "01", "2", "000101", "3756.00", "COMPRA DE DIVISAS", "0001",
                       "20261222", "4711000001"}),
      movement_record({"978", "02", "2", "000102", "200.00", "VENTA DE DIVISAS", "0002", "20261222",
                       "4711000002"}),
      movement_record({"000", "02", "1", "000102", "820.00", "VENTA DE DIVISAS", "0002", "20261222",
                       "4711000002"}),
      movement_record({"840", "05", "2", "000103", "1000.00", "EXTORNO DE COMPRA", "0005", "261222",
                       "4711000001"}),
      movement_record({"000", "05", "1", "000103", "3756.00", "EXTORNO DE COMPRA", "0005",
                       "20261222", "4711000001"}),
  };
  std::vector<std::string> stored_legs = records_of("HOST\\MOVES\\VANTA04.DAT", mr::kLength);
  const std::vector<std::string> journaled_legs = legs;
  std::sort(legs.begin(), legs.end());
  std::sort(stored_legs.begin(), stored_legs.end());
  EXPECT_EQ(stored_legs, legs);

  EXPECT_EQ(records_of("HOST\\CASHBAL.DAT", cb::kLength),
            (std::vector<std::string>{balance_record("000", "4576.00", "3756.00"),
                                      balance_record("840", "1000.00", "1000.00"),
                                      balance_record("978", "0", "200.00")}));

  // The journal: every record written, in key order; entries of the same hundredth of a second
  // and the same names are told apart by their sequence.
  struct Expected {
    std::string target, kind, sequence, writer, data;
  };
  Operation inserted_purchase = purchase;
  const std::vector<Expected> expected = {
      {"VANTA02", "00", "00000", "ZUVOR04", balance_record("840", "1000.00", "0")},
      {"VANTA02", "00", "00001", "ZUVOR04", balance_record("000", "0", "3756.00")},
      {"VANTA02", "00", "00002", "ZUVOR04", balance_record("978", "0", "200.00")},
      {"VANTA02", "01", "00000", "ZUVOR04", balance_record("000", "820.00", "3756.00")},
      {"VANTA02", "01", "00001", "ZUVOR04", balance_record("840", "1000.00", "1000.00")},
      {"VANTA02", "01", "00002", "ZUVOR04", balance_record("000", "4576.00", "3756.00")},
      {"VANTA04", "00", "00000", "ZUVOR04", journaled_legs[0]},
      {"VANTA04", "00", "00001", "ZUVOR04", journaled_legs[1]},
      {"VANTA04", "00", "00002", "ZUVOR04", journaled_legs[2]},
      {"VANTA04", "00", "00003", "ZUVOR04", journaled_legs[3]},
      {"VANTA04", "00", "00004", "ZUVOR04", journaled_legs[4]},
      {"VANTA04", "00", "00005", "ZUVOR04", journaled_legs[5]},
      {"ZUVOA02", "00", "00000", "ZUVOR02", operation_record(inserted_purchase)},
      {"ZUVOA02", "00", "00000", "ZUVOR03", operation_record(sale)},
      {"ZUVOA02", "01", "00000", "ZUVOR02", operation_record(reversed)},
  };
  const auto entries = records_of("HOST\\JOURNAL.DAT", je::kLength);
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    std::string entry(je::kLength, ' ');
    put(entry, je::audit_id, padded("CAJA0001", 18));
    put(entry, je::journal_target, padded(expected[i].target, 10));
    put(entry, je::entry_date, "20261222");
    put(entry, je::entry_time, "10300000");
    put(entry, je::journal_kind, expected[i].kind);
    put(entry, je::journal_sequence, expected[i].sequence);
    put(entry, je::journal_writer, padded(expected[i].writer, 10));
    put(entry, je::data, expected[i].data);
    put(entry, je::user_code, packed("101", 8, 0));
    put(entry, je::audit_code, packed("1", 8, 0));
    EXPECT_EQ(entries[i], entry);
  }
  EXPECT_TRUE(root_.read("HOST/ERRORS.LOG").empty()) << root_.read("HOST/ERRORS.LOG");
}

// With layout 2 a sale's difference line goes to the currency's foreign position account (the
// branch's own, which set-up writes where layout 2 reads it), without its sign,
// on the side that balances the voucher: the host closes every voucher balanced, and a sale
// below the accounting rate is as sound as one above it.
TEST_F(LayoutTwoPostingTest, SaleDifferenceBalancesTheVoucherAboveAndBelowTheAccountingRate) {
  cambio::app::Counter counter(*session_, config_);
  const struct {
    const char* name;
    cambio::app::CounterOperation operation;
    const char* side;  // of the difference line
    const char* debit;
    const char* credit;
  } kCases[] = {
      // 1,000 dollars against an accounting rate of 3.70: the difference is 10.00 either way.
      {"sale above the accounting rate",
       {"02", "840", "1000.00", "3.71000", "", "000101", "CI", "4711000001", "ANA PEREZ", "", ""},
       "2",
       "3710.00",
       "3710.00"},
      {"sale below the accounting rate",
       {"02", "840", "1000.00", "3.69000", "", "000102", "CI", "4711000002", "LUIS GOMEZ", "", ""},
       "1",
       "3700.00",
       "3700.00"},
      {"reversal of the sale above",
       {"06", "840", "1000.00", "3.71000", "", "000103", "CI", "4711000001", "ANA PEREZ",
        "20261222", "000101"},
       "1",
       "3710.00",
       "3710.00"},
      {"reversal of the sale below",
       {"06", "840", "1000.00", "3.69000", "", "000104", "CI", "4711000002", "LUIS GOMEZ",
        "20261222", "000102"},
       "2",
       "3700.00",
       "3700.00"},
  };
  std::vector<std::string> difference_lines, vouchers;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto outcome = counter.post(c.operation);
    ASSERT_TRUE(outcome.loaded);
    EXPECT_EQ(outcome.error_flag, "0");
    const bool reversal = c.operation.type == "06";
    const Voucher voucher{c.operation.transaction, c.operation.type, reversal ? "10006" : "10002",
                          reversal ? "EXTORNO DE VENTA" : "VENTA DE DIVISAS",
                          c.operation.document_number};
    const std::string text = "      1,000.00    " + c.operation.exchange_rate + "          ";
    difference_lines.push_back(
        ledger_record(voucher, 3, {"2825030840", "000", c.side, text, "10.00", "0", false}));

    namespace vr = cambio::host::voucher;
    std::string closed(vr::kLength, ' ');
    const cambio::fields::Record v(closed.data(), closed.size());
    cambio::fields::write(v, vr::kVoucherKey, "000120261222" + c.operation.transaction);
    cambio::fields::write(v, vr::kLineCount, 3);
    cambio::fields::write(v, vr::kDebitTotal, *Decimal::parse(c.debit));
    cambio::fields::write(v, vr::kCreditTotal, *Decimal::parse(c.credit));
    cambio::fields::write(v, vr::kState, vr::kBalanced);
    cambio::fields::write(v, cambio::fields::as_text(vr::kClosingDate), "20261222");
    cambio::fields::write(v, cambio::fields::as_text(vr::kClosingTime), "10300000");
    vouchers.push_back(closed);
  }
  std::vector<std::string> third_lines;
  for (const std::string& line : records_of("HOST\\LEDGER.DAT", 425)) {
    if (line.substr(18, 3) == "003") third_lines.push_back(line);
  }
  EXPECT_EQ(third_lines, difference_lines);
  EXPECT_EQ(records_of("HOST\\VOUCHERS.DAT", cambio::host::voucher::kLength), vouchers);
  EXPECT_TRUE(root_.read("HOST/ERRORS.LOG").empty()) << root_.read("HOST/ERRORS.LOG");
}

// A host routine standing in for the real one that fails one chosen call: the call answers the
// status without reaching the file, every other call goes to the real routine.
struct Fault {
  std::string routine;    // the routine whose call fails
  std::int16_t code = 0;  // the operation of the failing call (record-manager code)
  int nth = 1;            // which of the calls with that operation fails
  std::int16_t status = 0;
  int seen = 0;
  void* real = nullptr;
  // RECMGR: only the movement posting's journal entries count.
  const char* journal_block = nullptr;

  // Whether this call is the one to fail.
  bool strikes(std::int16_t operation) { return operation == code && ++seen == nth; }
};
Fault g_fault;

void zoned_status(void* field, std::int16_t status) {
  char text[8];
  std::snprintf(text, sizeof text, "%07d", status);
  std::memcpy(field, text, 7);
}

std::int16_t zoned_operation(const void* field) {
  return static_cast<std::int16_t>(std::stoi(std::string(static_cast<const char*>(field), 5)));
}

using MovementEntry = int (*)(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                              void*, void*, void*, void*);
int failing_movement_routine(void* a0, void* a1, void* a2, void* a3, void* a4, void* a5, void* a6,
                             void* a7, void* a8, void* a9, void* a10, void* status, void* a12,
                             void* a13) {
  if (g_fault.strikes(zoned_operation(a1))) {
    zoned_status(status, g_fault.status);
    return 0;
  }
  return reinterpret_cast<MovementEntry>(g_fault.real)(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10,
                                                       status, a12, a13);
}

using BalanceEntry = int (*)(void*, void*, void*, void*, void*, void*, void*);
int failing_balance_routine(void* a0, void* a1, void* a2, void* a3, void* status, void* a5,
                            void* a6) {
  if (g_fault.strikes(zoned_operation(a1))) {
    zoned_status(status, g_fault.status);
    return 0;
  }
  return reinterpret_cast<BalanceEntry>(g_fault.real)(a0, a1, a2, a3, status, a5, a6);
}

using RecordManagerEntry = int (*)(void*, void*, void*, void*, void*, void*, void*, void*, void*);
int failing_record_manager(void* op, void* status, void* block, void* a3, void* a4, void* a5,
                           void* a6, void* a7, void* a8) {
  std::int16_t code = 0;
  std::memcpy(&code, op, 2);
  const bool movement_entry =
      block == g_fault.journal_block && code == RECMGR_OP_INSERT &&
      std::string_view(static_cast<const char*>(a3) + je::journal_writer.offset, 10) ==
          "ZUVOR04   ";
  if (movement_entry && g_fault.strikes(code)) {
    std::memcpy(status, &g_fault.status, 2);
    return g_fault.status;
  }
  return reinterpret_cast<RecordManagerEntry>(g_fault.real)(op, status, block, a3, a4, a5, a6, a7,
                                                            a8);
}

// The stand-in registered under the routine's name for the life of the object.
class FaultInjection {
 public:
  FaultInjection(const Fault& fault, void* stand_in) {
    g_fault = fault;
    g_fault.real = rt_resolve(fault.routine.c_str());
    ok_ = g_fault.real != nullptr && rt_register(fault.routine.c_str(), stand_in) == RT_OK;
  }
  ~FaultInjection() {
    rt_unregister(g_fault.routine.c_str());
    g_fault = {};
  }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

template <class Fn>
void* entry_of(Fn* fn) {
  void* entry = nullptr;
  std::memcpy(&entry, &fn, sizeof entry);
  return entry;
}

// A movement leg, a cash balance or a journal entry that the host does not take raises
// error-flag, so the host does not commit the purchase, and the error log says which routine
// refused what. What was written before the failing step is as a sound posting writes it.
TEST_F(PostingEndToEndTest, AStepTheHostDoesNotTakeRaisesTheFlagAndIsLogged) {
  cambio::app::Counter counter(*session_);
  namespace ca = cambio::records::common_area;
  const char* journal_block =
      static_cast<const char*>(session_->common()) + ca::journal_position_block.offset;
  const std::string prefix = "20261222 10300000 user=00000101 branch=0001 ";
  const struct {
    const char* name;
    Fault fault;
    void* stand_in;
    const char* log_line;
    std::size_t legs;  // of the operation, on file afterwards
  } kCases[] = {
      {"leg 1 insert",
       {"VANTA04", RECMGR_OP_INSERT, 1, RECMGR_STATUS_DISK_FULL},
       entry_of(&failing_movement_routine),
       "routine=VANTA04  operation=2 (Insert) status=18 (disk full)",
       0},
      {"leg 2 insert",
       {"VANTA04", RECMGR_OP_INSERT, 2, RECMGR_STATUS_RECORD_CHANGED},
       entry_of(&failing_movement_routine),
       "routine=VANTA04  operation=2 (Insert) status=80 (record changed since it was read)",
       1},
      {"balance read",
       {"VANTA02", RECMGR_OP_GET_EQUAL, 1, RECMGR_STATUS_RECORD_LOCKED},
       entry_of(&failing_balance_routine),
       "routine=VANTA02  operation=5 (Get Equal) status=84 (record locked)",
       2},
      // The teller's balances of the day are on file by now: the write is an Update.
      {"balance write",
       {"VANTA02", RECMGR_OP_UPDATE, 1, RECMGR_STATUS_DISK_FULL},
       entry_of(&failing_balance_routine),
       "routine=VANTA02  operation=3 (Update) status=18 (disk full)",
       1},
      {"journal insert",
       {"RECMGR", RECMGR_OP_INSERT, 1, RECMGR_STATUS_DISK_FULL},
       entry_of(&failing_record_manager),
       "routine=INTEGRA1 operation=2 (Insert) status=18 (disk full)",
       2},
  };
  int transaction = 100;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    char number[7];
    std::snprintf(number, sizeof number, "%06d", ++transaction);
    const std::string log_before = root_.read("HOST/ERRORS.LOG");
    cambio::app::PostingOutcome outcome;
    {
      Fault fault = c.fault;
      fault.journal_block = journal_block;
      FaultInjection injection(fault, c.stand_in);
      ASSERT_TRUE(injection.ok());
      outcome = counter.post(
          {"01", "840", "1000.00", "3.75600", "", number, "CI", "4711000001", "ANA PEREZ", "", ""});
    }
    ASSERT_TRUE(outcome.loaded);
    EXPECT_EQ(outcome.error_flag, "1");
    EXPECT_EQ(root_.read("HOST/ERRORS.LOG").substr(log_before.size()), prefix + c.log_line + "\n");

    const std::vector<std::string> stored = records_of("HOST\\MOVES\\VANTA04.DAT", mr::kLength);
    const std::vector<std::string> sound = {
        movement_record({"840", "01", "1", number, "1000.00", "COMPRA DE DIVISAS", "0001",
                         "20261222", "4711000001"}),
        movement_record({"000", "01", "2", number, "3756.00", "COMPRA DE DIVISAS", "0001",
                         "20261222", "4711000001"})};
    std::vector<std::string> of_this_one;
    for (const std::string& leg : stored) {
      if (leg.substr(mr::transaction_number.offset, 6) == number) of_this_one.push_back(leg);
    }
    std::sort(of_this_one.begin(), of_this_one.end());
    std::vector<std::string> expected(sound.begin(),
                                      sound.begin() + static_cast<std::ptrdiff_t>(c.legs));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(of_this_one, expected);
  }
}

// Two counters of one branch post at once, each in a process of its own, into the branch's
// shared files; afterwards every operation is on file once, with its four ledger lines, the
// teller's cash balances hold the sum of all of them, and the position report lists each.
// The branch is set up once the counters' processes are forked: a process forked after it used
// the record manager does not use the files its parent had open.
class CountersSharingABranchTest : public ::testing::Test {
 protected:
  // Done before the children are forked, so both inherit the same fixed time and module path. No
  // session is opened here; the test does that itself after the forks.
  void SetUp() override {
    rt_set_clock(kClock);
    rt_set_module_path(CAMBIO_MODULE_DIR);
  }
  void TearDown() override { rt_clear_clock(); }

  cambio::testing::TempRoot root_;
};

TEST_F(CountersSharingABranchTest, TwoCountersPostingAtOnceLoseNothingAndTheBooksAgree) {
  constexpr int kEach = 12;
  // Returns a function that holds its own copy of the station, so it stays valid after this call
  // ends. Its result is the child's exit code: 0 for success, 2 if the start signal did not come,
  // and 10 + n for the operation that failed, so 13 means the one with n = 3.
  auto counter_body = [](int station) {
    return [station](cambio::testing::recmgr::Channel& channel) {
      // The child waits here until the parent has set up the branch, and opens its session only
      // then.
      if (!channel.receive()) return 2;
      cambio::app::SessionSettings settings;
      settings.station = "CAJA000" + std::to_string(station);
      settings.audit_id = settings.station;
      cambio::app::Session session(settings);
      cambio::app::Counter counter(session);
      for (int n = 0; n < kEach; ++n) {
        // Six digits and the terminating null. The station is the first digit, so station 1 with n
        // = 3 gives 100003 and station 2 gives 200003, and the two counters cannot use the same
        // number.
        char transaction[7];
        std::snprintf(transaction, sizeof transaction, "%d%05d", station, n);
        const std::string customer = "CLIENTE " + std::string(transaction);
        const auto outcome = counter.post({"01", "840", "100.00", "3.75000", "", transaction, "CI",
                                           "47110" + std::string(transaction), customer, "", ""});
        if (!outcome.loaded || outcome.error_flag != "0") return 10 + n;
      }
      return 0;
    };
  };
  cambio::testing::recmgr::Child first(counter_body(1));
  cambio::testing::recmgr::Child second(counter_body(2));
  auto session = std::make_unique<cambio::app::Session>();
  ASSERT_EQ(cambio::app::set_up_branch(*session), 0);
  // Both signals go out before either wait. Waiting for the first child before releasing the
  // second would run them one after the other and leave nothing shared to test.
  ASSERT_TRUE(first.channel().send("go"));
  ASSERT_TRUE(second.channel().send("go"));
  EXPECT_EQ(first.wait(), 0);
  EXPECT_EQ(second.wait(), 0);

  // Counting in a map tells the faults apart: a lost operation is an absent key, a doubled one has
  // a count of 2, and an unknown one is an extra key.
  std::map<std::string, int> on_file;
  for (const std::string& operation : records_of("C:\\CAMBIO\\DATA\\ZUVOA02.DAT", ea::kLength)) {
    ++on_file[operation.substr(ea::transaction_number.offset, 6)];
  }
  std::map<std::string, int> ledger_lines;
  // A ledger record: branch, date and transaction number (the voucher), line number, line.
  for (const std::string& line : records_of("HOST\\LEDGER.DAT", 425)) {
    // The transaction number follows 4 characters of branch and 8 of date, hence offset 12.
    ++ledger_lines[line.substr(12, 6)];
  }
  std::map<std::string, int> expected_once, expected_four;
  for (int station = 1; station <= 2; ++station) {
    for (int n = 0; n < kEach; ++n) {
      char transaction[7];
      std::snprintf(transaction, sizeof transaction, "%d%05d", station, n);
      expected_once[transaction] = 1;
      expected_four[transaction] = 4;
    }
  }
  EXPECT_EQ(on_file, expected_once) << "every operation once";
  EXPECT_EQ(ledger_lines, expected_four) << "four ledger lines an operation";
  // With 12 operations a counter there are 24 in all: 24 x 100 = 2400.00 in foreign currency, and
  // 24 x 375 = 9000.00 in local, as 100.00 x 3.75000 = 375.00. An update lost between the two
  // processes would make a total fall short.
  const std::string foreign = std::to_string(2 * kEach * 100) + ".00";
  const std::string local = std::to_string(2 * kEach * 375) + ".00";
  EXPECT_EQ(records_of("HOST\\CASHBAL.DAT", cb::kLength),
            (std::vector<std::string>{balance_record("000", "0", local),
                                      balance_record("840", foreign, "0")}))
      << "the teller's balances are the sum of both counters' operations";

  // The position report of the day, as the branch runs it.
  using Report = int (*)(void*, void*, void*, void*, void*);
  // The report is looked up by name and called through a plain pointer, so the compiler cannot
  // check the arguments: the type must keep the five pointers that the routine takes.
  auto* report = reinterpret_cast<Report>(rt_resolve("ZUVOT02A"));
  ASSERT_NE(report, nullptr);
  std::string period = "S", internal = "S", from = "20261222", to = "20261222";
  namespace ca = cambio::records::common_area;
  // The text is written into the common area before the call, since the report gets that same area
  // as its first argument.
  cambio::fields::write(cambio::fields::Record(session->common(), ca::kLength), ca::audit_text,
                        "POSICION DE CAMBIO DEL DIA");
  report(session->common(), period.data(), internal.data(), from.data(), to.data());
  const auto jobs = cambio::host::queue::list_jobs(session->common());
  ASSERT_FALSE(jobs.jobs.empty()) << jobs.problem;
  // The last job listed is taken as the report's, which needs the list to be non-empty; the fatal
  // check before it sees to that.
  const auto print = cambio::host::queue::read_job(
      session->common(), std::string(1, jobs.jobs.back().run_mode), jobs.jobs.back().number);
  std::string text;
  for (const auto& page : cambio::host::queue::printed_pages(print.lines)) {
    for (const std::string& line : page.lines) text += line + "\n";
  }
  for (const auto& [transaction, count] : expected_once) {
    const std::string customer = "CLIENTE " + transaction;
    // The second search starts one character past the first hit, so a repeated customer is found.
    // If there was no hit, npos + 1 wraps to 0 and the search again finds nothing, so just the
    // first check fails. The names all end in six digits, so none is the beginning of another.
    const auto first_at = text.find(customer);
    EXPECT_NE(first_at, std::string::npos) << customer << " is in the report";
    EXPECT_EQ(text.find(customer, first_at + 1), std::string::npos) << customer << " once";
  }
}

// A counter's numbers held by another process's open transaction (it took the counter's next
// number and has not ended): the posting act waits for them within its bound, then answers busy
// with nothing stored; once that transaction ends, the posting takes the number after the one
// the other took.
TEST_F(CountersSharingABranchTest, ANumberHeldLongerThanTheBoundIsBusyAndStoresNothing) {
  namespace rc = cambio::testing::recmgr;
  cambio::testing::recmgr::Child holder([](rc::Channel& channel) {
    if (!channel.receive()) return 2;
    rc::RecordFile numbers(rc::Layout{19, 1024, 0, {{{1, 13, 0}}}});
    if (numbers.open("HOST\\TRANSNUM.DAT") != rc::kOk) return 3;
    if (numbers.call(RECMGR_OP_BEGIN_TRANSACTION) != rc::kOk) return 4;
    if (numbers.insert("0001202612221100005") != rc::kOk) return 5;
    if (!channel.send("holding") || !channel.receive()) return 6;
    return numbers.call(RECMGR_OP_END_TRANSACTION) == rc::kOk ? 0 : 7;
  });
  cambio::app::Session session;
  ASSERT_EQ(cambio::app::set_up_branch(session), 0);
  ASSERT_TRUE(holder.channel().send("go"));
  ASSERT_EQ(holder.channel().receive(), "holding");

  const cambio::app::BranchConfig branch = cambio::app::demo_branch();
  cambio::app::PostingAct act(session, branch, branch.counters.front(),
                              std::chrono::milliseconds(300));
  const cambio::app::CounterOperation purchase{"01", "840",        "100.00",    "3.75000", "", "",
                                               "CI", "4711000001", "ANA PEREZ", "",        ""};
  const cambio::app::PostingResult busy = act.post(purchase);
  EXPECT_EQ(busy.status, cambio::app::PostingStatus::kBusy) << busy.reason;
  EXPECT_EQ(busy.reason,
            "counter 1's transaction numbers were held by other writers (another posting, a "
            "merge) for more than 0.3 seconds");
  EXPECT_EQ(busy.transaction, "");
  EXPECT_TRUE(records_of("C:\\CAMBIO\\DATA\\ZUVOA02.DAT", ea::kLength).empty());
  EXPECT_TRUE(records_of("HOST\\LEDGER.DAT", 425).empty());

  ASSERT_TRUE(holder.channel().send("end"));
  EXPECT_EQ(holder.wait(), 0);
  const cambio::app::PostingResult posted = act.post(purchase);
  EXPECT_EQ(posted.status, cambio::app::PostingStatus::kPosted) << posted.reason;
  EXPECT_EQ(posted.transaction, "100006");
  const auto operations = records_of("C:\\CAMBIO\\DATA\\ZUVOA02.DAT", ea::kLength);
  ASSERT_EQ(operations.size(), 1u);
  EXPECT_EQ(operations[0].substr(ea::transaction_number.offset, 6), "100006");
}

// A long write of another file (a merge, a load) holding the root's store for longer than a
// write waits: the posting waits for it within the act's bound and posts once it has ended.
TEST_F(CountersSharingABranchTest, ALongWriteOfAnotherFileIsWaitedForAndThePostingGoesThrough) {
  namespace rc = cambio::testing::recmgr;
  constexpr auto kHeld = std::chrono::milliseconds(1500);
  cambio::testing::recmgr::Child holder([&](rc::Channel& channel) {
    if (!channel.receive()) return 2;
    rc::RecordFile load(rc::Layout{19, 1024, 0, {{{1, 13, 0}}}});
    if (load.create("HOST\\LOAD.DAT") != rc::kOk || load.open("HOST\\LOAD.DAT") != rc::kOk) {
      return 3;
    }
    if (load.call(RECMGR_OP_BEGIN_TRANSACTION) != rc::kOk) return 4;
    if (load.insert("0000000000001 LOADS") != rc::kOk) return 5;
    if (!channel.send("holding")) return 6;
    std::this_thread::sleep_for(kHeld);
    return load.call(RECMGR_OP_END_TRANSACTION) == rc::kOk ? 0 : 7;
  });
  cambio::app::Session session;
  ASSERT_EQ(cambio::app::set_up_branch(session), 0);
  const cambio::app::BranchConfig branch = cambio::app::demo_branch();
  cambio::app::PostingAct act(session, branch, branch.counters.front());
  const cambio::app::CounterOperation purchase{"01", "840",        "100.00",    "3.75000", "", "",
                                               "CI", "4711000001", "ANA PEREZ", "",        ""};
  // The files the posting writes exist before the long write starts, as on any day but the
  // first.
  ASSERT_EQ(act.post(purchase).status, cambio::app::PostingStatus::kPosted);
  ASSERT_TRUE(holder.channel().send("go"));
  ASSERT_EQ(holder.channel().receive(), "holding");
  const cambio::app::PostingResult posted = act.post(purchase);
  EXPECT_EQ(posted.status, cambio::app::PostingStatus::kPosted) << posted.reason;
  EXPECT_EQ(holder.wait(), 0);
  EXPECT_EQ(records_of("C:\\CAMBIO\\DATA\\ZUVOA02.DAT", ea::kLength).size(), 2u);
  EXPECT_EQ(records_of("HOST\\LOAD.DAT", 19).size(), 1u);
}

}  // namespace
