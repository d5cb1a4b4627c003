/*
 * Decides whether an operation may go on by running three records through a fixed table of rules.
 * refusal_of walks the table from the top and stops at the first rule that is not kept, whose
 * reason it returns as text. It writes to none of the records and does no logging, which leaves
 * both to the caller.
 */
#include "host/operations/operation_acceptance.hpp"

#include <fmt/format.h>

#include <string_view>

#include "host/system/error_log_line.hpp"
#include "records/common_area.hpp"
#include "records/exchange_movement.hpp"
#include "records/operation_context.hpp"

namespace cambio::host {
namespace {

namespace oc = records::operation_context;
namespace em = records::exchange_movement;

struct Records {
  fields::ConstRecord common;
  fields::ConstRecord context;
  fields::ConstRecord movement;
};

// Takes the field's bytes as text rather than as a number, since a field that failed its test may
// hold something other than digits; printable prepares them for the sentence.
std::string text_of(fields::ConstRecord record, fields::Zoned field) {
  return printable(fields::read(record, fields::as_text(field)));
}

bool digits(fields::ConstRecord record, fields::Zoned field) {
  return fields::zoned::is_clean(record.field(field.offset, field.width()), false);
}

// A test paired with the sentence for its failure. Lambdas without captures convert to plain
// function pointers, which lets the table be constexpr.
struct Rule {
  bool (*kept)(const Records& r);
  std::string (*reason)(const Records& r);
};

// The order matters beyond the choice of reason: the zero test reads the transaction number as a
// number, and relies on the rule before it having found digits there. A new rule that converts a
// field belongs after the one that checks its digits.
constexpr Rule kRules[] = {
    {[](const Records& r) {
       // Compared as characters, so nothing is converted before it is checked: "06" passes, while
       // "00", "07" and " 1" do not.
       const std::string_view type = fields::read(r.movement, fields::as_text(em::operation_type));
       return type.size() == 2 && type[0] == '0' && type[1] >= '1' && type[1] <= '6';
     },
     [](const Records& r) {
       return fmt::format("the operation type '{}' is not one of 01 to 06",
                          text_of(r.movement, em::operation_type));
     }},
    {[](const Records& r) { return digits(r.movement, em::movement_code); },
     [](const Records& r) {
       return fmt::format("the movement code '{}' is not five digits",
                          text_of(r.movement, em::movement_code));
     }},
    {[](const Records& r) { return digits(r.context, oc::transaction_number); },
     [](const Records& r) {
       return fmt::format("the transaction number '{}' is not six digits",
                          text_of(r.context, oc::transaction_number));
     }},
    {[](const Records& r) { return !fields::read(r.context, oc::transaction_number).is_zero(); },
     [](const Records&) { return std::string("the transaction number is zero"); }},
    {[](const Records& r) {
       return fields::read(r.movement, em::operation_branch) ==
              fields::read(r.common, records::common_area::branch_code);
     },
     [](const Records& r) {
       return fmt::format("the operation branch '{}' is not the branch of the session, '{}'",
                          printable(fields::read(r.movement, em::operation_branch)),
                          printable(fields::read(r.common, records::common_area::branch_code)));
     }},
    {[](const Records& r) { return digits(r.context, oc::box_number); },
     [](const Records& r) {
       return fmt::format("the box number '{}' is not three digits",
                          text_of(r.context, oc::box_number));
     }},
};

}  // namespace

std::optional<std::string> refusal_of(fields::ConstRecord common, fields::ConstRecord context,
                                      fields::ConstRecord movement) {
  const Records records{common, context, movement};
  // reason is called only for a rule that failed, so no text is formatted for an accepted
  // operation.
  for (const Rule& rule : kRules) {
    if (!rule.kept(records)) return rule.reason(records);
  }
  return std::nullopt;
}

}  // namespace cambio::host
