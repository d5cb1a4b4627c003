/*
 * Decides whether a posting line may enter the ledger by walking a table of rules, each a test
 * paired with a function that words the refusal. posting_line_refusal stops at the first test that
 * fails, so later rules can count on what earlier ones proved, and nothing is kept between calls.
 */
#include "host/accounting/posting_line_check.hpp"

#include <fmt/format.h>

#include "host/accounting/posting_line.hpp"
#include "host/system/error_log_line.hpp"

namespace cambio::host {
namespace {

namespace pl = posting_line;
namespace rpl = cambio::records::posting_line;

// The bytes 0x12 0x3C give "12 3C". The cast keeps a byte such as 0x9C within 0 to 255, so it
// prints as two digits even where char is signed.
std::string hex_of(fields::ConstRecord line, fields::Packed field) {
  std::string out;
  for (const char byte : line.field(field.offset, field.width())) {
    out += fmt::format("{}{:02X}", out.empty() ? "" : " ", static_cast<unsigned char>(byte));
  }
  return out;
}

bool is_packed(fields::ConstRecord line, fields::Packed field) {
  return fields::packed::is_clean(line.field(field.offset, field.width()), field.digits);
}

struct Rule {
  bool (*kept)(fields::ConstRecord line);
  std::string (*reason)(fields::ConstRecord line);
};

// Order matters: the two packed-decimal rules stand before the two sign rules, which decode the
// same fields as numbers and need them well formed.
constexpr Rule kRules[] = {
    {[](fields::ConstRecord line) {
       return fields::read(line, rpl::account).find_first_not_of(' ') != std::string_view::npos;
     },
     [](fields::ConstRecord) { return std::string("the ledger account is blank"); }},
    {[](fields::ConstRecord line) {
       const std::string_view side = fields::read(line, rpl::debit_credit);
       return side == pl::kDebit || side == pl::kCredit;
     },
     [](fields::ConstRecord line) {
       return fmt::format("the debit-credit mark '{}' is neither 1 (debit) nor 2 (credit)",
                          printable(fields::read(line, rpl::debit_credit)));
     }},
    {[](fields::ConstRecord line) { return is_packed(line, rpl::amount); },
     [](fields::ConstRecord line) {
       // Shown as raw bytes, since a field that fails this test has no number to print.
       return fmt::format("the amount is no packed decimal (bytes {})", hex_of(line, rpl::amount));
     }},
    {[](fields::ConstRecord line) { return is_packed(line, rpl::rate); },
     [](fields::ConstRecord line) {
       return fmt::format("the exchange rate is no packed decimal (bytes {})",
                          hex_of(line, rpl::rate));
     }},
    {[](fields::ConstRecord line) { return !fields::read(line, rpl::amount).is_negative(); },
     [](fields::ConstRecord line) {
       return fmt::format("the amount {} is below zero",
                          fields::read(line, rpl::amount).to_string());
     }},
    {[](fields::ConstRecord line) { return !fields::read(line, rpl::rate).is_negative(); },
     [](fields::ConstRecord line) {
       // A rate of zero passes; for a foreign line value_voucher then asks for the accounting
       // rate.
       return fmt::format("the exchange rate {} is below zero",
                          fields::read(line, rpl::rate).to_string());
     }},
};

}  // namespace

std::optional<std::string> posting_line_refusal(fields::ConstRecord line) {
  for (const Rule& rule : kRules) {
    if (!rule.kept(line)) return rule.reason(line);
  }
  return std::nullopt;
}

}  // namespace cambio::host
