/*
 * Takes one exchange operation from the host's acceptance to its accounting lines and movements,
 * for the kind of operation a PostingKind describes. PostingEngine::call works on working_copy_,
 * taken from the caller's record at the start and copied back at the end. In between, a new
 * operation is inserted or the reversed one is marked, the lines of one of two layouts are posted,
 * and ZUVOR04 gets the copy. A failed step skips the rest but not the closing of the files. The
 * record calls share one set of operation, status, key and mode buffers, so a status holds only
 * until the next call.
 */
#include "module/posting/posting_engine.hpp"

#include <cstring>
#include <optional>

#include "cambio/recmgr.h"
#include "module/frame/field_bytes.hpp"
#include "module/frame/frame.hpp"
#include "module/frame/module_libraries.hpp"
#include "module/posting/amount_and_rate_text.hpp"
#include "records/access_codes.hpp"
#include "records/common_area.hpp"
#include "records/exchange_movement.hpp"
#include "records/operation_context.hpp"
#include "runtime/cancel.hpp"
#include "runtime/clock.hpp"
#include "runtime/fields/copy.hpp"
#include "runtime/fields/value_fit.hpp"

namespace cambio::fx {
namespace {

namespace access = records::access;
namespace ac = records::account_configuration;
namespace ca = records::common_area;
namespace ea = records::exchange_amounts;
namespace em = records::exchange_movement;
namespace oc = records::operation_context;
namespace pl = records::posting_line;

using fields::Decimal;

constexpr std::string_view kDayEndClose = "CIERRE AUTOMATICO";
constexpr std::string_view kDifferenceText = "COMPRA VENTA";

// The default accounts, kept when the branch and currency have no account configuration.
constexpr std::string_view kDefaultLocalPosition = "1915030001";
constexpr std::string_view kDefaultForeignPosition = "2825030001";
constexpr std::string_view kDefaultLocalCash = "111101";
constexpr std::string_view kDefaultForeignCash = "112101";

// Any side other than '1' becomes '1', so applying it twice to '1' or '2' gives back the same
// side.
char inverted(char side) { return side == '1' ? '2' : '1'; }

}  // namespace

// One accounting line as the tables of the two layouts give it.
struct PostingEngine::LineValues {
  // The place of the account within account_configuration_, not the account itself. post_line
  // copies from there, so read_accounts has to come first.
  fields::Text account;
  enum class Amount { kLocal, kForeign, kGiven } amount;
  Decimal given_amount;   // kGiven: the difference
  bool accounting_rate;   // the rate field holds the accounting rate; else +0
  bool foreign_currency;  // the currency field holds the record's currency; else "000"
  std::string description;
  char side;            // "1" debit, "2" credit, as posted
  bool takes_the_time;  // the line takes the clock time; else it keeps the time before it
  bool business_date;   // the date field holds business-date; else the platform's YYMMDD
};

// The character buffers start as blanks and the time as the digit zero, so that reading it as a
// zoned number is valid from the start.
PostingEngine::PostingEngine(const PostingKind& kind) : kind_(kind) {
  working_copy_.fill(' ');
  key_2_buffer_.fill(' ');
  key_4_buffer_.fill(' ');
  accounting_configuration_.fill(' ');
  account_configuration_.fill(' ');
  posting_line_.fill(' ');
  std::memset(posting_time_, '0', sizeof posting_time_);
  std::memset(error_location_, ' ', sizeof error_location_);
  std::memset(saved_posting_text_, ' ', sizeof saved_posting_text_);
}

int PostingEngine::call(const PostingCall& call) {
  Frame frame(call.common, trace_, kind_.trace_name, operation_);
  std::memcpy(working_copy_.data(), call.exchange_amounts, working_copy_.size());
  const fields::Record area(call.common, ca::kLength);
  set_current_routine(call.common);
  fields::write(area, ca::host_caller_name, kind_.host_caller);
  fields::write(area, fields::as_text(ca::host_counter), "000000000");
  operation_type_ = {call.movement + em::operation_type.offset, em::operation_type.digits};

  // The steps sit in a lambda so that a return from any of them goes on to close_files and the
  // copy back, and not out of the method.
  [&] {
    if (!accepted_by_host(call)) return;
    const Layout layout = read_accounting_layout(call);
    bixur03r_(call.common, call.context);
    rt::cancel("BIXUR03r");
    // The field is written again after calls to other routines, which may put their own name
    // there, as ZUVOR04 does.
    set_current_routine(call.common);
    if (!equals(at(call.common, ca::error_flag.offset), "0")) return;
    const bool reversal = operation_type_ == kind_.reversal_type;
    // The reversed operation is updated while working_copy_ still belongs to it.
    // rewrite_working_copy then replaces its date, type, rate and transaction number with those of
    // the reversal itself.
    if (reversal && !mark_reversal(call)) return;
    rewrite_working_copy(call);
    // Must follow the rewrite, which brings in the exchange rate to be checked, and precede the
    // insert, so that nothing is stored when a value does not fit. A reversal has made this check
    // inside mark_reversal.
    if (!reversal && !amounts_fit(call)) return;
    if (!reversal && !insert_operation(call)) return;
    if (!post_accounting_lines(call, layout)) return;
    // The context carries the local amount only while ZUVOR04 runs; it is set back to zero right
    // after. The field is eight bytes packed, 15 digits with two decimals.
    char* context_amount = call.context + oc::context_amount.offset;
    fields::write(
        fields::Record(context_amount, 8), fields::Packed{0, 15, 2},
        fields::read(fields::ConstRecord(working_copy_.data(), ea::kLength), ea::local_amount));
    zuvor04_(call.common, call.context, call.movement, call.currency, working_copy_.data());
    rt::cancel("ZUVOR04");
    set_current_routine(call.common);
    fields::write(fields::Record(context_amount, 8), fields::Packed{0, 15, 2}, 0);
  }();

  close_files(call);
  // Done after an early return too, so the caller's record then shows the operation as far as the
  // steps took it.
  std::memcpy(call.exchange_amounts, working_copy_.data(), working_copy_.size());
  return frame.exit(operation_, status_, key_number_, open_mode_);
}

// The answer comes back through error_flag, not through a return value. The flag is not reset here
// before the call.
bool PostingEngine::accepted_by_host(const PostingCall& call) {
  vantr51_(call.common, call.context, call.movement);
  rt::cancel("VANTR51");
  return equals(at(call.common, ca::error_flag.offset), "0");
}

PostingEngine::Layout PostingEngine::read_accounting_layout(const PostingCall& call) {
  // The first four bytes of the record are its key, the branch code.
  std::memcpy(accounting_configuration_.data(), at(call.common, ca::branch_code.offset), 4);
  set_fields(access::get_equal, access::primary_key, access::read_mode);
  glira133_(call.common, operation_, accounting_configuration_.data(), status_, key_number_,
            open_mode_);
  // Layout "01" stands when the branch has no configuration or the read fails.
  char layout[2] = {'0', '1'};
  if (equals(status_, access::done)) {
    std::memcpy(layout,
                accounting_configuration_.data() + accounting_configuration::account_layout.offset,
                2);
  }
  // The file is closed at once, since nothing else in the posting reads it. The layout was copied
  // out before, so this call may change the record and the status.
  set_fields(access::close, access::primary_key, access::read_mode);
  glira133_(call.common, operation_, accounting_configuration_.data(), status_, key_number_,
            open_mode_);
  // Compared character by character with "10".
  return std::string_view(layout, 2) <= std::string_view("10") ? Layout::kOne : Layout::kTwo;
}

bool PostingEngine::mark_reversal(const PostingCall& call) {
  // The record passed carries the key fields of the operation being reversed.
  const char* passed = call.exchange_amounts;
  char* key = key_4_buffer_.data();
  // Key 4 is 21 bytes without separators: branch in 0 to 3, currency in 4 to 6, date in 7 to 14
  // and transaction number in 15 to 20.
  std::memcpy(key, passed + ea::operation_branch.offset, 4);
  std::memcpy(key + 4, passed + ea::currency_code.offset, 3);
  std::memcpy(key + 7, passed + ea::operation_date.offset, 8);
  std::memcpy(key + 15, passed + ea::transaction_number.offset, 6);
  access_operations(call, access::get_equal, access::key_4);
  // Checked between the read and the update, so that amounts that do not fit end the reversal
  // while the stored operation is still unmarked.
  if (equals(status_, access::done) && !amounts_fit(call)) return false;
  // State '2' marks the operation as reversed. rewrite_working_copy later puts "1" back into the
  // copy, so it must not run before this update.
  working_copy_[ea::operation_state.offset] = '2';
  access_operations(call, access::update, access::primary_key);
  if (!equals(status_, access::done)) return false;
  journal(call, "01");
  return true;
}

void PostingEngine::rewrite_working_copy(const PostingCall& call) {
  const fields::Record copy(working_copy_.data(), working_copy_.size());
  const fields::ConstRecord area(call.common, ca::kLength);
  const fields::ConstRecord movement(call.movement, em::kMinimumLength);
  const fields::ConstRecord context(call.context, oc::kMinimumLength);
  fields::copy(copy, ea::operation_branch, movement, em::operation_branch);
  fields::copy(copy, ea::operation_date, area, ca::business_date);
  fields::copy(copy, ea::operation_type, movement, em::operation_type);
  fields::copy(copy, ea::movement_number, movement, fields::Text{em::movement_code.offset + 1, 4});
  // Copied byte for byte, so both rate fields must have the same format and width. A zero rate is
  // allowed here: insert_operation derives one for a new operation.
  std::memcpy(copy.data() + ea::exchange_rate.offset,
              call.rate_record + rate_record::exchange_rate.offset,
              rate_record::exchange_rate.width());
  fields::write(copy, fields::as_text(ea::constant_code), "000");
  fields::write(copy, ea::constant_text, "");
  fields::write(copy, fields::as_text(ea::constant_number), "0000000000");
  fields::copy(copy, ea::transaction_number, context, oc::transaction_number);
  fields::write(copy, ea::user_code, fields::read(area, ca::user_code));
  fields::write(copy, ea::audit_code, fields::read(area, ca::audit_code));
  // The clock gives eight digit characters; they are read as a zoned number so that the write can
  // convert them to the format of posting_time.
  char now[8];
  rt::current_time(now);
  fields::write(copy, ea::posting_time,
                fields::read(fields::ConstRecord(now, 8), fields::Zoned{0, 8}));
  fields::write(copy, ea::operation_state, "1");
  fields::write(copy, ea::operation_date_packed, fields::read(area, ca::business_date));
}

bool PostingEngine::amounts_fit(const PostingCall& call) {
  // What the posting computes from the operation's amounts goes into fields of fixed widths: a
  // value with more digits than its field would be stored cut without a word. The posting ends
  // with its error before anything is written instead.
  const fields::ConstRecord copy(working_copy_.data(), working_copy_.size());
  const Decimal foreign = fields::read(copy, ea::foreign_amount);
  Decimal rate = fields::read(copy, ea::exchange_rate);
  bool fit = true;
  // A missing rate is worked out with five decimals: 1850.00 local for 100.00 foreign gives
  // 18.50000. Without a foreign amount there is no division, and the difference below is zero
  // whatever the rate.
  if (rate.is_zero() && !foreign.is_zero()) {
    rate = Decimal::divide(fields::read(copy, ea::local_amount), foreign, 5);
    fit = fields::fits(ea::exchange_rate, rate);
  }
  const Decimal accounting_rate = fields::read(fields::ConstRecord(call.accounting_rate_record, 21),
                                               accounting_rate_record::accounting_rate);
  // 100.00 at 18.50 against an accounting rate of 18.20 gives 1850.00 - 1820.00 = 30.00. Only
  // layout two posts this difference, but the check is made for both layouts.
  const Decimal difference = (foreign * rate - foreign * accounting_rate).rescaled(2);
  fit = fit && fields::fits(pl::amount, difference);
  if (!fit) fields::write(fields::Record(call.common, ca::kLength), ca::error_flag, "1");
  return fit;
}

bool PostingEngine::insert_operation(const PostingCall& call) {
  const fields::Record copy(working_copy_.data(), working_copy_.size());
  // Same test and same division as in amounts_fit. The two have to stay alike, or the rate checked
  // would not be the rate stored.
  if (fields::read(copy, ea::exchange_rate).is_zero()) {
    // The rate the counter did not give follows from the two amounts; with no foreign amount
    // there is nothing to divide and the rate stays zero.
    const Decimal foreign = fields::read(copy, ea::foreign_amount);
    if (!foreign.is_zero()) {
      fields::write(copy, ea::exchange_rate,
                    Decimal::divide(fields::read(copy, ea::local_amount), foreign, 5));
    }
  }
  // The rate is settled before the insert, so the file, the journal and the accounting lines all
  // carry the same one.
  access_operations(call, access::insert, access::primary_key);
  if (!equals(status_, access::done)) return false;
  journal(call, "00");
  return true;
}

bool PostingEngine::post_accounting_lines(const PostingCall& call, Layout layout) {
  const fields::ConstRecord movement(call.movement, em::kMinimumLength);
  // An accounting flag of "N" leaves out the accounts and the lines, but not the glirr96_ call
  // that follows.
  if (fields::read(movement, em::accounting_flag) != "N") {
    if (!read_accounts(call, layout)) return false;
    post_layout_lines(call, layout);
  }
  // Called once after the lines, and not when one of them has raised the error flag. Such an error
  // does not stop the movement posting, because false is returned only for accounts that cannot be
  // read.
  if (equals(at(call.common, ca::error_flag.offset), "0")) {
    call_accounting(glirr96_, call);
  }
  return true;
}

// The four accounts of the operation's branch and currency, the defaults where the file has no
// record for them. False when the file cannot be read.
bool PostingEngine::read_accounts(const PostingCall& call, Layout layout) {
  const fields::Record accounts(account_configuration_.data(), account_configuration_.size());
  // The defaults go in before the read, so they stand when it brings no record, while a record
  // found replaces them.
  fields::write(accounts, ac::local_position_account, kDefaultLocalPosition);
  fields::write(accounts, ac::foreign_position_account, kDefaultForeignPosition);
  fields::write(accounts, ac::local_cash_account, kDefaultLocalCash);
  fields::write(accounts, ac::foreign_cash_account, kDefaultForeignCash);
  // The key is the branch in the first four bytes and the three-character currency; both come from
  // the working copy.
  std::memcpy(account_configuration_.data(), working_copy_.data() + ea::operation_branch.offset, 4);
  std::memcpy(account_configuration_.data() + ac::currency_code.offset,
              working_copy_.data() + ea::currency_code.offset, 3);
  // The accounting calls use the same load_ for the module libraries, so this library is asked for
  // again before its own file routines are called.
  load_(kThisLibrary);
  set_fields(access::get_equal, access::primary_key, access::read_mode);
  FileRoutine& reader = layout == Layout::kOne ? zuvoa04_ : zuvoa08_;
  reader(call.common, operation_, account_configuration_.data(), status_, key_number_, open_mode_);
  // A file that is not open or a missing record counts as success, and the defaults apply. Any
  // other status ends the posting before a line goes out.
  return equals(status_, access::done) || equals(status_, access::file_not_open) ||
         equals(status_, access::not_found);
}

// The lines of the layout's table: four for layout 1; for layout 2 two and the exchange
// difference.
void PostingEngine::post_layout_lines(const PostingCall& call, Layout layout) {
  const bool own = is_own_type();
  const std::string description(own ? kind_.own_text : kind_.reversal_text);
  // The tables below give the sides of a purchase. A sale inverts them and a reversal inverts once
  // more: the local cash line, '2' in the table, is a credit for a purchase, a debit for a sale
  // and a credit again for the reversal of a sale.
  auto side = [&](char purchase_side) {
    char s = kind_.sale ? inverted(purchase_side) : purchase_side;
    return own ? s : inverted(s);
  };
  const fields::ConstRecord copy(working_copy_.data(), working_copy_.size());
  const Decimal foreign = fields::read(copy, ea::foreign_amount);
  const Decimal accounting_rate = fields::read(fields::ConstRecord(call.accounting_rate_record, 21),
                                               accounting_rate_record::accounting_rate);
  // Both texts are made once, before any line: the position lines show the foreign amount with its
  // rate, the cash lines the plain description.
  const std::string with_exchange_rate =
      amount_and_rate_text(foreign, fields::read(copy, ea::exchange_rate));
  const std::string with_accounting_rate = amount_and_rate_text(foreign, accounting_rate);
  using Amount = LineValues::Amount;
  const LineValues local_cash{.account = ac::local_cash_account,
                              .amount = Amount::kLocal,
                              .given_amount = {},
                              .accounting_rate = false,
                              .foreign_currency = false,
                              .description = description,
                              .side = side('2'),
                              .takes_the_time = true,
                              .business_date = true};
  // The two local lines carry the same amount on opposite sides, and so do the two foreign lines.
  // Each currency balances by itself and no difference line is needed.
  if (layout == Layout::kOne) {
    post_line(call, local_cash);
    post_line(call, {.account = ac::local_position_account,
                     .amount = Amount::kLocal,
                     .given_amount = {},
                     .accounting_rate = false,
                     .foreign_currency = false,
                     .description = with_exchange_rate,
                     .side = side('1'),
                     .takes_the_time = false,
                     .business_date = false});
    post_line(call, {.account = ac::foreign_cash_account,
                     .amount = Amount::kForeign,
                     .given_amount = {},
                     .accounting_rate = true,
                     .foreign_currency = true,
                     .description = description,
                     .side = side('1'),
                     .takes_the_time = false,
                     .business_date = true});
    post_line(call, {.account = ac::foreign_position_account,
                     .amount = Amount::kForeign,
                     .given_amount = {},
                     .accounting_rate = true,
                     .foreign_currency = true,
                     .description = with_accounting_rate,
                     .side = side('2'),
                     .takes_the_time = false,
                     .business_date = false});
  } else {
    // Here local cash stands against foreign cash, which balance only at the accounting rate; the
    // third line takes up the rest.
    post_line(call, local_cash);
    post_line(call, {.account = ac::foreign_cash_account,
                     .amount = Amount::kForeign,
                     .given_amount = {},
                     .accounting_rate = false,
                     .foreign_currency = true,
                     .description = description,
                     .side = side('1'),
                     .takes_the_time = true,
                     .business_date = true});
    // Side and amount are only placeholders, and post_difference_line sets both. It may also
    // replace the account.
    post_difference_line(call, {.account = ac::foreign_position_account,
                                .amount = Amount::kGiven,
                                .given_amount = {},
                                .accounting_rate = false,
                                .foreign_currency = false,
                                .description = with_exchange_rate,
                                .side = '1',
                                .takes_the_time = false,
                                .business_date = false});
  }
}

void PostingEngine::post_difference_line(const PostingCall& call, const LineValues& base) {
  const fields::ConstRecord copy(working_copy_.data(), working_copy_.size());
  const Decimal foreign = fields::read(copy, ea::foreign_amount);
  const Decimal accounting_rate = fields::read(fields::ConstRecord(call.accounting_rate_record, 21),
                                               accounting_rate_record::accounting_rate);
  // The same formula as in amounts_fit, which has checked that the result fits the amount field of
  // a new operation's line.
  const Decimal difference =
      (foreign * fields::read(copy, ea::exchange_rate) - foreign * accounting_rate).rescaled(2);
  LineValues line = base;
  line.given_amount = difference;
  const bool own = is_own_type();
  // A purchase of 100.00 at 18.50 with an accounting rate of 18.20 credits 1850.00 of local cash
  // for currency worth 1820.00, so the 30.00 is a debit. At 18.00 the difference is -20.00 and
  // becomes a credit of 20.00 on the local position account.
  if (kind_.difference == DifferenceRule::kPurchase) {
    line.side = own ? '1' : '2';
    // A negative difference goes to the local position account, as a positive amount.
    if (difference.is_negative() && (own || operation_type_ == kind_.reversal_type)) {
      line.account = ac::local_position_account;
      line.given_amount = -difference;
      line.side = own ? '2' : '1';
    }
  } else {
    // Under this rule the account stays the same and the sign shows only in the side: for a sale,
    // +30.00 is a credit of 30.00 and -20.00 a debit of 20.00. A zero difference still produces a
    // line.
    line.given_amount = difference.is_negative() ? -difference : difference;
    if (difference.is_zero()) {
      line.side = own ? '2' : '1';
    } else if (difference.is_negative()) {
      // A sale below the accounting rate takes less local money than the foreign cash line is
      // worth: the difference balances the voucher on the debit, and on a reversal on the
      // credit.
      line.side = own ? '1' : '2';
    } else {
      line.side = operation_type_ == kind_.reversal_type ? '1' : '2';
    }
  }
  // The difference line goes out under the accounting text the host expects for it.
  char* posting_text = at(call.common, ca::posting_text.offset);
  // The text belongs to the caller's common area, so it is put back as soon as the line is posted;
  // the later glirr96_ call must see the original.
  std::memcpy(saved_posting_text_, posting_text, sizeof saved_posting_text_);
  fields::write(fields::Record(call.common, ca::kLength), ca::posting_text, kDifferenceText);
  post_line(call, line);
  std::memcpy(posting_text, saved_posting_text_, sizeof saved_posting_text_);
}

// Fills posting_line_ and sends it through glirr04_. The buffer is reused without being cleared,
// so a field not written for one line still holds its earlier content.
void PostingEngine::post_line(const PostingCall& call, const LineValues& line) {
  const fields::Record out(posting_line_.data(), posting_line_.size());
  const fields::ConstRecord area(call.common, ca::kLength);
  const fields::ConstRecord copy(working_copy_.data(), working_copy_.size());
  const fields::ConstRecord movement(call.movement, em::kMinimumLength);
  const fields::ConstRecord context(call.context, oc::kMinimumLength);
  const fields::ConstRecord accounts(account_configuration_.data(), account_configuration_.size());

  // The fields every line of the operation shares.
  fields::copy(out, pl::operation_branch, copy, ea::operation_branch);
  fields::copy(out, pl::box_number, context, oc::box_number);
  fields::copy(out, pl::context_posting_code, context, oc::context_posting_code);
  // The reference is split over two fields: of "1234567", the tail gets "234567" and the head,
  // further down, gets "1".
  fields::copy(out, pl::header_reference_tail, movement,
               fields::Text{em::header_reference.offset + 1, 6});
  fields::copy(out, pl::business_date, area, ca::business_date);
  fields::copy(out, pl::header_reference_head, movement,
               fields::Text{em::header_reference.offset, 1});
  fields::copy(out, pl::transaction_number, context, oc::transaction_number);
  // The buffer starts as blanks, which are not zoned digits, so these numeric fields are given
  // real zeros.
  for (const fields::Zoned& zeros :
       {pl::zeros_64, pl::zeros_124, pl::zeros_134, pl::zeros_144, pl::zeros_186, pl::zeros_189,
        pl::zeros_192, pl::zeros_195, pl::zero_202, pl::zero_229, pl::zero_232}) {
    fields::write(out, zeros, 0);
  }
  fields::write(out, pl::user_code, fields::read(area, ca::user_code));
  fields::copy(out, pl::document_type, copy, ea::document_type);
  fields::write(out, pl::space_205, "");
  fields::copy(out, pl::document_number, copy, ea::document_number);
  fields::write(out, pl::spaces_216, "");
  fields::copy(out, pl::movement_group, movement, em::movement_group);
  fields::copy(out, pl::operation_type, movement, em::operation_type);
  fields::copy(out, pl::movement_code, movement, em::movement_code);
  fields::copy(out, pl::operation_description, movement, em::operation_description);
  fields::write(out, pl::spaces_263, "");
  fields::write(out, pl::audit_code, fields::read(area, ca::audit_code));
  fields::write(out, pl::one_398, "1");

  // The line's own values.
  if (line.foreign_currency) {
    fields::copy(out, pl::currency_code, copy, ea::currency_code);
  } else {
    fields::write(out, fields::as_text(pl::currency_code), "000");
  }
  fields::copy(out, pl::account, accounts, line.account);
  // The side is a single character without a terminator, so the view is given its length.
  fields::write(out, pl::debit_credit, std::string_view(&line.side, 1));
  fields::write(out, pl::description, line.description);
  // The two stored amounts are copied as packed bytes and need the same eight-byte format as the
  // line. The difference is a computed value and has to be converted by a field write.
  switch (line.amount) {
    case LineValues::Amount::kLocal:
      std::memcpy(out.data() + pl::amount.offset, copy.data() + ea::local_amount.offset, 8);
      break;
    case LineValues::Amount::kForeign:
      std::memcpy(out.data() + pl::amount.offset, copy.data() + ea::foreign_amount.offset, 8);
      break;
    case LineValues::Amount::kGiven:
      fields::write(out, pl::amount, line.given_amount);
      break;
  }
  // The line holds the rate with three decimals, so the accounting rate is rescaled before it is
  // written.
  if (line.accounting_rate) {
    fields::write(out, pl::rate,
                  fields::read(fields::ConstRecord(call.accounting_rate_record, 21),
                               accounting_rate_record::accounting_rate)
                      .rescaled(3));
  } else {
    fields::write(out, pl::rate, 0);
  }
  // A line that does not take the time leaves the field as it is. In layout one the first line
  // reads the clock and the three after it go out with that time.
  if (line.takes_the_time) {
    rt::current_time(posting_time_);
    fields::write(out, pl::posting_time,
                  fields::read(fields::ConstRecord(posting_time_, 8), fields::Zoned{0, 8}));
  }
  if (line.business_date) {
    fields::write(out, pl::posting_date, fields::read(area, ca::business_date));
  } else {
    // The platform date has eight characters; the first two, the century, are skipped to get the
    // six digits the field takes.
    char today[8];
    rt::current_date(today);
    fields::write(out, pl::posting_date,
                  fields::read(fields::ConstRecord(today + 2, 6), fields::Zoned{0, 6}));
  }
  call_accounting(glirr04_, call);
}

void PostingEngine::prepare_accounting_call(const PostingCall& call) {
  const std::string_view run_description(at(call.common, ca::run_description.offset),
                                         ca::run_description.length);
  // The run description must be the day-end text followed by nothing but blanks; the same text
  // with a further word behind it does not count.
  if (run_description.substr(0, kDayEndClose.size()) == kDayEndClose &&
      run_description.find_first_not_of(' ', kDayEndClose.size()) == std::string_view::npos) {
    call.context[oc::routing_letter.offset] = 'Z';
  }
  // Receives the routing letter, so it has to run after the day-end change above. The letter sits
  // in the caller's context, which ZUVOR04 reads later, and the old one is not put back here.
  keplr999_(call.context + oc::routing_letter.offset, error_location_);
  load_module_libraries(load_);
}

// Both accounting routines are called through here, so the routing and the libraries are prepared
// again for each line and for the closing call.
void PostingEngine::call_accounting(AccountingRoutine& routine, const PostingCall& call) {
  prepare_accounting_call(call);
  routine(call.common, posting_line_.data(), accounting_areas_, call.context, error_location_);
}

// Runs on every path, also when the posting ended before a file was used. The operation is set
// again before each call because the routines get it as a writable buffer.
void PostingEngine::close_files(const PostingCall& call) {
  std::memcpy(operation_, access::close.data(), 5);
  load_(kThisLibrary);
  if (!zuvoa01_.call_or_branch(call.common, operation_, call.account_file_buffer, status_,
                               key_number_, open_mode_)) {
    // When the routine could not be called there is no answer of its own, so the status is set to
    // what a file that is not open would give.
    std::memcpy(status_, access::file_not_open.data(), 7);
  }
  std::memcpy(operation_, access::close.data(), 5);
  zuvoa02_(call.common, operation_, working_copy_.data(), key_2_buffer_.data(),
           key_4_buffer_.data(), status_, key_number_, open_mode_);
  std::memcpy(operation_, access::close.data(), 5);
  zuvoa04_(call.common, operation_, account_configuration_.data(), status_, key_number_,
           open_mode_);
  std::memcpy(operation_, access::close.data(), 5);
  // The last close: what it leaves in the shared fields is what PostingEngine::call passes to
  // frame.exit.
  glira16_(call.common, operation_, call.accounting_rate_record, status_, key_number_, open_mode_);
}

// A true result from the journal does not stop the posting. It only marks error_location_, which
// call_accounting later passes to the accounting routine.
void PostingEngine::journal(const PostingCall& call, std::string_view kind) {
  if (journal_.write(call.common, "ZUVOA02", kind_.name, kind, working_copy_)) {
    std::memcpy(error_location_, "INTEGRA1", sizeof error_location_);
  }
}

// Every access to the operations file except the close goes through here. Write mode is used for
// the read as well, since mark_reversal updates the record straight after it.
int PostingEngine::access_operations(const PostingCall& call, std::string_view operation,
                                     std::string_view key_number) {
  load_(kThisLibrary);
  set_fields(operation, key_number, access::write_mode);
  return zuvoa02_(call.common, operation_, working_copy_.data(), key_2_buffer_.data(),
                  key_4_buffer_.data(), status_, key_number_, open_mode_);
}

// Fixed widths without a terminator: five characters of operation, four of key number and three of
// open mode, so shorter views must not be passed.
void PostingEngine::set_fields(std::string_view operation, std::string_view key_number,
                               std::string_view open_mode) {
  std::memcpy(operation_, operation.data(), 5);
  std::memcpy(key_number_, key_number.data(), 4);
  std::memcpy(open_mode_, open_mode.data(), 3);
}

// A kind has two types of its own; its reversal type is compared separately. Where only this test
// is made, a type that is not its own is treated like a reversal.
bool PostingEngine::is_own_type() const {
  return operation_type_ == kind_.own_types[0] || operation_type_ == kind_.own_types[1];
}

void PostingEngine::set_current_routine(void* common) const {
  fields::write(fields::Record(common, ca::kLength), ca::current_routine, kind_.name);
}

}  // namespace cambio::fx
