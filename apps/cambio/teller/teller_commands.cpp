/*
 * Runs the teller's commands: it sets and shows a day's rates, posts a purchase or a sale, and
 * reverses an earlier operation. Each command opens a Teller, checks what was typed against the
 * branch's configuration and the host's field widths, and stops with a line on stderr at a failed
 * check. Purchases, sales and reversals all become a CounterOperation that post_and_answer posts
 * and turns into an exit code. An exchange with no rate typed takes today's from the store that
 * run_rates_set writes, so the rates have to be set before it.
 */
#include "apps/cambio/teller/teller_commands.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "apps/cambio/counter/amount_text.hpp"
#include "apps/cambio/counter/counter.hpp"
#include "apps/cambio/counter/operation_lookup.hpp"
#include "apps/cambio/counter/operations_walk.hpp"
#include "apps/cambio/counter/posting_act.hpp"
#include "apps/cambio/interruption.hpp"
#include "apps/cambio/teller/command_input.hpp"
#include "apps/cambio/teller/init_command.hpp"
#include "apps/cambio/teller/listing.hpp"
#include "apps/cambio/teller/operation_type_name.hpp"
#include "apps/cambio/teller/teller.hpp"
#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "host/operations/day_rates.hpp"
#include "host/printing/code_page.hpp"
#include "records/accounting_rate.hpp"
#include "records/common_area.hpp"
#include "records/exchange_amounts.hpp"
#include "runtime/fields/copy.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::app {
namespace {

namespace ca = records::common_area;
namespace ea = records::exchange_amounts;

// An amount an operator typed: digits, at most `places` decimals and `whole` integer digits,
// above zero. The reason it is refused, else empty.
std::string check_amount(const std::string& what, const std::string& text, int whole, int places) {
  // The digits are counted on the text, not on the parsed value: "1000.50" gives 4 before the
  // point and 2 after it, and leading zeros count too. The counts are used only once the text is
  // known to be a number without a sign.
  const auto value = fields::Decimal::parse(text);
  const auto dot = text.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
  const int integer = static_cast<int>(dot == std::string::npos ? text.size() : dot);
  if (!value || text.empty() || text.front() == '-' || text.front() == '+') {
    // places only picks the example shown: 2 decimals means an amount of money, anything else a
    // rate.
    return fmt::format(
        "the {} '{}' is not an amount such as {}: digits and a decimal point, no commas or signs",
        what, text, places == 2 ? "1000.50" : "3.75600");
  }
  if (decimals > places) {
    return fmt::format("the {} '{}' has more than {} decimals", what, text, places);
  }
  if (integer > whole) {
    return fmt::format("the {} '{}' has more than {} digits before the point", what, text, whole);
  }
  // With signs refused above, this is where "0" and "0.00" are turned away.
  if (value->units() <= 0) return fmt::format("the {} '{}' is not above zero", what, text);
  return {};
}

// Text an operator typed, in the host's code page, at most `width` characters.
std::optional<std::string> host_text(const std::string& what, const std::string& utf8,
                                     std::size_t width) {
  std::string bad;
  std::string host = host::utf8_to_host_text(utf8, &bad);
  // An empty result from text that was not empty means that the conversion failed, and bad then
  // holds what is shown to the operator.
  if (host.empty() && !utf8.empty()) {
    fmt::print(stderr, "cambio: the {} holds '{}', which the host's code page cannot hold\n", what,
               rt::terminal_text(bad));
    return std::nullopt;
  }
  // The width is measured after the conversion, so it limits the host's text as the record will
  // hold it and not the UTF-8 bytes typed.
  if (host.size() > width) {
    fmt::print(stderr, "cambio: the {} is longer than its {} characters\n", what, width);
    return std::nullopt;
  }
  // Only text that was empty to begin with gets here, as a failed conversion has returned above.
  if (host.empty()) {
    fmt::print(stderr, "cambio: the {} is empty\n", what);
    return std::nullopt;
  }
  return host;
}

// The day's rates of a currency; nullopt when they are not set, and *status the record
// manager's status when the rates cannot be read at all.
std::optional<host::day_rates::DayRate> rate_of_day(Teller& teller, const std::string& currency,
                                                    const std::string& date, int* status) {
  std::vector<host::day_rates::DayRate> rates;
  *status = host::day_rates::rates_of_day(teller.session.common(), teller.config.branch_code, date,
                                          &rates);
  // The match is on the currency code the rates are stored under, so callers pass
  // CurrencyConfig::code and not the ISO name typed. Nothing found with an OK status means that
  // the currency has no rates for that date.
  for (const auto& rate : rates) {
    if (rate.currency == currency) return rate;
  }
  return std::nullopt;
}

// Posts one operation through the counter's posting act and answers in one line (and a second
// on stderr when something is wrong): 0 posted with its voucher, 1 refused or not posted (nothing
// was stored), 3 posted but its voucher could not be written.
int post_and_answer(Teller& teller, const CounterOperation& operation, const std::string& what) {
  PostingAct act(teller.session, teller.config, teller.counter);
  const PostingResult result = act.post(operation);
  switch (result.status) {
    case PostingStatus::kRefused:
      fmt::print(stderr, "cambio: {} refused: {}; nothing was stored\n", what,
                 rt::terminal_text(result.reason));
      return 1;
    case PostingStatus::kNotPosted:
    case PostingStatus::kBusy:
      fmt::print(stderr, "cambio: {} not posted: {}; nothing was stored\n", what,
                 rt::terminal_text(result.reason));
      return 1;
    // This line, unlike the two above, makes no statement about what was stored; the exit code is
    // the same 1.
    case PostingStatus::kCommitFailed:
      fmt::print(stderr, "cambio: {} not posted: {}\n", what, rt::terminal_text(result.reason));
      return 1;
    // Both mean that the operation is on file, so both go on to the summary line; they part again
    // only at the exit code.
    case PostingStatus::kPosted:
    case PostingStatus::kVoucherNotPrinted:
      break;
  }
  std::string vouchers = "no voucher";
  for (std::size_t i = 0; i < result.vouchers.size(); ++i) {
    // The first pass replaces "no voucher" and later ones append: one number A gives "voucher A",
    // two give "vouchers A, B".
    vouchers =
        (i == 0 ? (result.vouchers.size() == 1 ? "voucher " : "vouchers ") : vouchers + ", ") +
        result.vouchers[i];
  }
  // The figures printed are read from the amounts the posting handed back, not from the operation
  // as it was asked for, so the line shows what was posted.
  const fields::ConstRecord a(result.posted.amounts.data(), result.posted.amounts.size());
  const CurrencyConfig* currency =
      teller.config.currency(std::string(fields::read(a, fields::as_text(ea::currency_code))));
  // This goes to stdout even when the voucher failed: the transaction exists by now, and the
  // teller needs its number.
  fmt::print("transaction {}: {} {} {} at {} = {} {}, {}\n", result.transaction, what,
             amount_text(fields::read(a, ea::foreign_amount)), currency ? currency->iso : "?",
             fields::read(a, ea::exchange_rate).to_string(),
             amount_text(fields::read(a, ea::local_amount)),
             host::host_text_to_utf8(teller.config.local_name), vouchers);
  if (result.status == PostingStatus::kPosted) return 0;
  // A reprint is offered only when the voucher was kept. The command shown carries the branch,
  // today's date and the transaction number, ready to be typed.
  if (result.voucher_kept) {
    fmt::print(stderr,
               "cambio: transaction {} is posted; its voucher could not be written: {}; print it "
               "again with `cambio reprint {} {} {}`\n",
               result.transaction, rt::terminal_text(result.reason), teller.config.branch_code,
               today(), result.transaction);
  } else {
    fmt::print(stderr,
               "cambio: transaction {} is posted; its voucher could not be written: {}; nor "
               "could it be kept to be printed again (see HOST\\ERRORS.LOG)\n",
               result.transaction, rt::terminal_text(result.reason));
  }
  // A code of its own tells a calling script not to post again, which a plain 1 would invite.
  return kPostedWithoutVoucher;
}

// The document a customer shows, as the operations record holds it: two letters. The names a
// teller knows the common ones by stand for their codes.
std::optional<std::string> document_code(const std::string& typed) {
  std::string upper;
  // The cast to unsigned char is needed because toupper is undefined for the negative values that
  // a plain char can hold beyond ASCII.
  for (const char c : typed)
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Name {
    const char* name;
    const char* code;
  };
  constexpr Name kNames[] = {
      {"DNI", "CI"}, {"CEDULA", "CI"}, {"PASAPORTE", "PA"}, {"PAS", "PA"}, {"RUC", "RU"}};
  // The names are tried before the two-letter rule: "pas" becomes "PAS" and gives "PA", while "ce"
  // matches no name and passes below as "CE".
  for (const Name& n : kNames) {
    if (upper == n.name) return std::string(n.code);
  }
  // Any two letters are accepted; they are not looked up in a list of known codes.
  if (upper.size() == 2 && std::isalpha(static_cast<unsigned char>(upper[0])) != 0 &&
      std::isalpha(static_cast<unsigned char>(upper[1])) != 0) {
    return upper;
  }
  fmt::print(stderr,
             "cambio: the document type '{}' is neither two letters (CI, CE, PA...) nor one of "
             "DNI, CEDULA, PASAPORTE, PAS, RUC\n",
             rt::terminal_text(typed));
  return std::nullopt;
}

// The accounting rate of a currency, which the posting reads through GLIRA16: stored anew, or
// in place of the one there. The access routine's status.
std::string set_accounting_rate(Teller& teller, const std::string& currency,
                                const std::string& date, const fields::Decimal& rate) {
  using Access = int (*)(void*, void*, void*, void*, void*, void*);
  // The routine is found by name at run time, so the Access type above is the only statement of
  // its arguments: six untyped pointers, which the compiler cannot check against the routine.
  auto* glira16 = reinterpret_cast<Access>(rt_resolve("GLIRA16"));
  if (glira16 == nullptr) return "routine GLIRA16 not found";
  namespace ar = records::accounting_rate;
  // The record starts as blanks, so whatever is not written below stays spaces.
  std::string record(ar::kLength, ' ');
  const fields::Record w(record.data(), record.size());
  fields::write(w, ar::branch_code, teller.config.branch_code);
  fields::write(w, fields::as_text(ar::currency), currency);
  fields::write(w, fields::as_text(ar::rate_date), date);
  fields::write(w, ar::accounting_rate, rate);
  auto call = [&](const char* operation, std::string& data) {
    // Each call gets fresh, writable copies of the control fields, because the routine takes them
    // all by pointer. The status comes back in place, and nothing of one call's answer is left for
    // the next.
    std::string op = operation, status = "0000000", key = "0000", mode = "000";
    glira16(teller.session.common(), op.data(), data.data(), status.data(), key.data(),
            mode.data());
    return status;
  };
  // Storing anew is tried first. The answer "0000005" leads to the replacement: "00005" is called
  // with a copy, so that whatever it puts there cannot overwrite the new rate, and "00003" then
  // passes the record with that rate. Any other answer goes straight back to the caller.
  std::string status = call("00002", record);
  if (status == "0000005") {
    std::string there = record;
    status = call("00005", there);
    if (status == "0000000") status = call("00003", record);
  }
  // This last call is made whether or not the rate was stored. It has a blank record of its own
  // and its answer is dropped, so the status returned is still that of the storing.
  std::string closing(ar::kLength, ' ');
  call("00001", closing);
  return status;
}

}  // namespace

int run_rates_set(const RateRequest& request) {
  // Rates belong to the branch and not to a counter, so the session of the first counter serves.
  std::optional<Teller> teller = open_teller(0);
  if (!teller) return 1;
  const CurrencyConfig* currency = teller->config.currency(request.currency);
  if (currency == nullptr) {
    fmt::print(stderr, "cambio: the branch changes no currency '{}'\n",
               rt::terminal_text(request.currency));
    return 1;
  }
  const std::string date = request.date.empty() ? today() : request.date;
  // Both rates are checked before either is stored: at most 10 digits before the point and 5
  // decimals. Passing the check also means that the text parses, which the dereferences of
  // Decimal::parse below rely on.
  for (const auto& [what, text] :
       {std::pair{"buying rate", request.buy}, std::pair{"selling rate", request.sell}}) {
    if (std::string refused = check_amount(what, text, 10, 5); !refused.empty()) {
      fmt::print(stderr, "cambio: {}\n", rt::terminal_text(refused));
      return 1;
    }
  }
  // The branch buys below what it sells at: a buying rate above the selling rate pays out on
  // every round trip, and is a slip of the fingers.
  if (*fields::Decimal::parse(request.buy) > *fields::Decimal::parse(request.sell)) {
    // Equal rates pass; buying at 3.80 and selling at 3.75 is stopped here.
    fmt::print(stderr,
               "cambio: the buying rate {} is above the selling rate {}: the branch buys at the "
               "lower one\n",
               rt::terminal_text(request.buy), rt::terminal_text(request.sell));
    return 1;
  }
  // The accounting rate may be left out. It is checked here, ahead of the first store, so that a
  // mistyped one leaves the buying and selling rates untouched. Its limits differ from theirs: 8
  // digits before the point and 6 decimals.
  if (!request.accounting.empty()) {
    if (std::string refused = check_amount("accounting rate", request.accounting, 8, 6);
        !refused.empty()) {
      fmt::print(stderr, "cambio: {}\n", rt::terminal_text(refused));
      return 1;
    }
  }
  // The date fills the first 8 characters and the time the other 8. That leaves no room for a
  // terminator, so the string below is built with its length of 16.
  char clock[16];
  rt_date(clock);
  rt_time(clock + 8);
  host::day_rates::DayRate rate{teller->config.branch_code,
                                date,
                                currency->code,
                                *fields::Decimal::parse(request.buy),
                                *fields::Decimal::parse(request.sell),
                                std::string(clock, 16)};
  const int status = host::day_rates::set_rate(teller->session.common(), rate);
  if (status != RECMGR_STATUS_OK) {
    fmt::print(stderr, "cambio: the rates cannot be stored in {} (record manager status {})\n",
               host::day_rates::kFile.host_path, status);
    return 1;
  }
  std::string accounting;
  if (!request.accounting.empty()) {
    const fields::Decimal value = *fields::Decimal::parse(request.accounting);
    // This is a second store, made after the first has succeeded. If it fails, the buying and
    // selling rates stay set, which the message says, and the command still ends with 1.
    const std::string answered = set_accounting_rate(*teller, currency->code, date, value);
    if (answered != "0000000") {
      fmt::print(stderr,
                 "cambio: the buying and selling rates are set, but the accounting rate is not "
                 "(GLIRA16 answered {})\n",
                 answered);
      return 1;
    }
    accounting = " accounting " + value.rescaled(6).to_string();
  }
  // The rates are shown at the decimals their checks allow, 5 for buying and selling and 6 for
  // accounting, however few were typed.
  fmt::print("{} {} on {}: buy {} sell {}{}\n", currency->iso,
             host::host_text_to_utf8(currency->name), date, rate.buy.rescaled(5).to_string(),
             rate.sell.rescaled(5).to_string(), accounting);
  return 0;
}

int run_rates_show(const std::string& date_option, ListFormat format) {
  // Opened for reading, so the listing also works on a root that its user cannot write.
  std::optional<Teller> teller = open_teller(0, TellerUse::kReading);
  if (!teller) return 1;
  const std::string date = date_option.empty() ? today() : date_option;
  std::vector<host::day_rates::DayRate> rates;
  const int status = host::day_rates::rates_of_day(teller->session.common(),
                                                   teller->config.branch_code, date, &rates);
  // A rates file that is not there does not stop the listing; any other failure does.
  if (status != RECMGR_STATUS_OK && status != RECMGR_STATUS_FILE_NOT_FOUND) {
    fmt::print(stderr, "cambio: the day's rates cannot be read (record manager status {})\n",
               status);
    return 1;
  }
  std::vector<std::vector<std::string>> rows;
  for (const auto& rate : rates) {
    // A stored rate may be in a currency that the configuration does not list; its row is still
    // shown, with "?" for the ISO name.
    const CurrencyConfig* currency = teller->config.currency(rate.currency);
    rows.push_back({date, rate.currency, currency ? currency->iso : "?",
                    rate.buy.rescaled(5).to_string(), rate.sell.rescaled(5).to_string()});
  }
  print_rows({"date", "currency", "iso", "buy", "sell"}, rows, format);
  return 0;
}

int run_exchange(const ExchangeRequest& request) {
  take_interruptions();  // a posting under way and its voucher are finished
  std::optional<Teller> teller = open_teller(request.counter);
  if (!teller) return 1;
  // The currency is settled first, as its code is what the day's rates are searched by and what
  // the operation carries.
  const CurrencyConfig* currency = teller->config.currency(request.currency);
  if (currency == nullptr) {
    fmt::print(stderr, "cambio: the branch changes no currency '{}'\n",
               rt::terminal_text(request.currency));
    return 1;
  }
  // At most 13 digits before the point and 2 decimals; the text is then passed to the posting as
  // typed.
  if (std::string refused = check_amount("amount", request.amount, 13, 2); !refused.empty()) {
    fmt::print(stderr, "cambio: {}\n", rt::terminal_text(refused));
    return 1;
  }
  // A rate typed by the teller takes the place of the day's, and the day then needs no rates set.
  std::string rate = request.rate;
  if (rate.empty()) {
    int status = RECMGR_STATUS_OK;
    const auto of_day = rate_of_day(*teller, currency->code, today(), &status);
    // The status is tested before of_day, since a failed read also leaves of_day empty and would
    // otherwise be reported as a day not opened.
    if (status != RECMGR_STATUS_OK) {
      fmt::print(stderr,
                 "cambio: the day's rates cannot be read from {} (record manager status {})\n",
                 host::day_rates::kFile.host_path, status);
      return 1;
    }
    if (!of_day) {
      fmt::print(stderr,
                 "cambio: the day {} is not opened for {}: set its rates with `cambio rates set "
                 "{} --buy R --sell R`\n",
                 today(), currency->iso, currency->iso);
      return 1;
    }
    // The customer buys at the branch's selling rate: with 3.70 for buying and 3.75 for selling, a
    // sale takes 3.75 and a purchase 3.70.
    rate = (request.sale ? of_day->sell : of_day->buy).rescaled(5).to_string();
  } else if (std::string refused = check_amount("rate", rate, 10, 5); !refused.empty()) {
    fmt::print(stderr, "cambio: {}\n", rt::terminal_text(refused));
    return 1;
  }
  // All three fields are converted before any is tested, so one run reports everything wrong with
  // them.
  const auto customer = host_text("customer's name", request.customer, 30);
  const auto document_type = document_code(request.document_type);
  const auto document = host_text("document number", request.document, 10);
  if (!customer || !document_type || !document) return 1;
  CounterOperation operation;
  // "01" is a purchase and "02" a sale, seen from the branch; run_reverse tells the two apart by
  // these codes.
  operation.type = std::string(request.sale ? "02" : "01");
  operation.currency = currency->code;
  operation.foreign_amount = request.amount;
  operation.exchange_rate = rate;
  operation.document_type = *document_type;
  operation.document_number = *document;
  operation.customer = *customer;
  // The posting recognises the close by this text in the common area, so it has to be written
  // after the session is opened and before the operation is posted.
  if (request.day_end) {
    fields::write(fields::Record(teller->session.common(), ca::kLength), ca::run_description,
                  "CIERRE AUTOMATICO");
  }
  return post_and_answer(*teller, operation,
                         std::string(request.sale ? "sale" : "purchase") +
                             (request.day_end ? " of the day-end close" : ""));
}

int run_reverse(const ReversalRequest& request) {
  take_interruptions();  // a posting under way and its voucher are finished
  const std::string& transaction = request.transaction;
  // The number's form is checked before the teller is opened, so a mistaken command line ends with
  // 2 without loading the libraries or preparing the journal.
  if (const std::string refused = transaction_refusal(transaction); !refused.empty()) {
    fmt::print(stderr, "cambio: {}\n", refused);
    return 2;
  }
  const std::string date = request.date.empty() ? today() : request.date;
  std::optional<Teller> teller = open_teller(request.counter);
  if (!teller) return 1;
  // The typed branch goes through branch_code first, so that both sides are compared in the same
  // form. With no branch given, the root's own is meant.
  if (!request.branch.empty() && branch_code(request.branch) != teller->config.branch_code) {
    fmt::print(stderr,
               "cambio: this root is branch {}: an operation of branch {} is reversed at its own "
               "branch\n",
               teller->config.branch_code, rt::terminal_text(branch_code(request.branch)));
    return 1;
  }
  // The operation by its key (branch, currency, date, transaction), in each of the branch's
  // currencies.
  std::vector<std::string> currencies;
  // The teller gives no currency although it is part of the key, so every currency of the
  // configuration is tried.
  for (const CurrencyConfig& c : teller->config.currencies) currencies.push_back(c.code);
  const FoundOperations found = find_operations(teller->session, currencies, date, transaction);
  // An unreadable file must be told apart from an empty answer, or the teller would hear that the
  // operation does not exist.
  if (found.status != "0000000") {
    fmt::print(stderr, "cambio: the operations file cannot be read (ZUVOA02 answered {})\n",
               found.status);
    return 1;
  }
  if (found.records.empty()) {
    // The number may be one of another day: the teller is told which days hold it.
    std::vector<std::string> days;
    // The records are compared in place at the layout's offsets. The callback returns false once
    // five days are gathered, which keeps the message short.
    walk_operations(teller->session, [&](const std::string& record) {
      if (record.compare(ea::transaction_number.offset, 6, transaction) == 0 &&
          (days.empty() || days.back() != record.substr(ea::operation_date.offset, 8))) {
        days.push_back(record.substr(ea::operation_date.offset, 8));
      }
      return days.size() < 5;
    });
    std::string elsewhere;
    // The days are written as options ready to be typed: two of them give "--date A or --date B".
    for (const std::string& day : days) {
      elsewhere += fmt::format("{}--date {}", elsewhere.empty() ? "" : " or ", day);
    }
    fmt::print(stderr, "cambio: there is no operation {} of {} to reverse{}\n", transaction, date,
               elsewhere.empty() ? std::string()
                                 : fmt::format("; the operations file holds {} of another day "
                                               "(give {})",
                                               transaction, elsewhere));
    return 1;
  }
  // A number the file holds twice (a merge brought a second one) names no one operation: the
  // teller says which, rather than the first being reversed.
  if (found.records.size() > 1) {
    std::string which;
    for (const std::string& record : found.records) {
      const CurrencyConfig* known =
          teller->config.currency(record.substr(ea::currency_code.offset, 3));
      const fields::ConstRecord r(record.data(), record.size());
      // Each candidate is shown with its type, amount, currency and branch, and marked if already
      // reversed, so that the teller can tell them apart. A currency missing from the
      // configuration appears by its code.
      which += fmt::format("{}{} of {} {} at branch {}{}", which.empty() ? "" : "; ",
                           operation_type_name(record.substr(ea::operation_type.offset, 2)),
                           fields::read(r, ea::foreign_amount).to_string(),
                           known ? known->iso : record.substr(ea::currency_code.offset, 3),
                           record.substr(ea::operation_branch.offset, 4),
                           record[ea::operation_state.offset] == '2' ? " (reversed)" : "");
    }
    fmt::print(stderr,
               "cambio: the operations file holds {} operations {} of {} ({}): none is reversed, "
               "as it cannot be told which is meant\n",
               found.records.size(), transaction, date, which);
    return 1;
  }
  std::optional<std::string> original = found.records.front();
  // State '2' marks an operation that has been reversed; stopping here keeps it from being
  // reversed a second time.
  if ((*original)[ea::operation_state.offset] == '2') {
    fmt::print(stderr, "cambio: the operation {} of {} is reversed already\n", transaction, date);
    return 1;
  }
  // Only purchases and sales go on. A reversal, stored under another type, cannot itself be
  // reversed.
  const std::string type = original->substr(ea::operation_type.offset, 2);
  if (type != "01" && type != "02") {
    fmt::print(stderr, "cambio: the operation {} of {} is a {}, which is not reversed\n",
               transaction, date, operation_type_name(type));
    return 1;
  }
  // r is a view of the text in original, which therefore has to stay unchanged while the fields
  // are read.
  const fields::ConstRecord r(original->data(), original->size());
  CounterOperation operation;
  // A purchase "01" is undone by "05" and a sale "02" by "06".
  operation.type = std::string(type == "01" ? "05" : "06");
  // The amounts, the rate and the customer's details come from the stored operation, not from the
  // day's rates or the command line. An operation made at 3.70 is thus reversed at 3.70 even if
  // today's rate is 3.80.
  operation.currency = original->substr(ea::currency_code.offset, 3);
  operation.foreign_amount = fields::read(r, ea::foreign_amount).to_string();
  operation.exchange_rate = fields::read(r, ea::exchange_rate).to_string();
  operation.local_amount = fields::read(r, ea::local_amount).to_string();
  operation.document_type = std::string(fields::read(r, ea::document_type));
  operation.document_number = std::string(fields::read(r, ea::document_number));
  operation.customer = std::string(fields::read(r, ea::customer_name));
  // These two name the operation being reversed. The date is the one it was found under, which may
  // be earlier than the day the reversal is posted.
  operation.reversed_date = date;
  operation.reversed_transaction = transaction;
  return post_and_answer(*teller, operation,
                         type == "01" ? "reversal of the purchase" : "reversal of the sale");
}

}  // namespace cambio::app
