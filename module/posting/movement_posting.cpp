/*
 * Turns one exchange operation into two movement records, one per leg, and adds each leg's amount
 * to a cash balance when the operation asks for it. MovementPosting::call posts leg 1 and then leg
 * 2, stops at the first that fails, and runs the close-down either way. Within a leg the order is
 * fixed: build_movement fills movement_record_, route picks the routine that takes it, and
 * keep_balance reads currency, side and amount back out of that record. The file calls share the
 * operation, status, key and mode buffers, so a status must be tested before the next call
 * replaces it.
 */
#include "module/posting/movement_posting.hpp"

#include <array>
#include <cstring>
#include <utility>

#include "cambio/module.h"
#include "cambio/runtime.h"
#include "module/frame/field_bytes.hpp"
#include "module/frame/frame.hpp"
#include "module/frame/record_manager_call.hpp"
#include "module/frame/routine_shapes.hpp"
#include "module/posting/failed_posting_step.hpp"
#include "module/posting/posting_journal.hpp"
#include "records/access_codes.hpp"
#include "records/cash_balance.hpp"
#include "records/common_area.hpp"
#include "records/exchange_amounts.hpp"
#include "records/exchange_movement.hpp"
#include "records/movement.hpp"
#include "records/operation_context.hpp"
#include "runtime/clock.hpp"
#include "runtime/fields/copy.hpp"
#include "runtime/fields/value_fit.hpp"
#include "runtime/private_data.hpp"

namespace cambio::fx {
namespace {

namespace access = records::access;
namespace ca = records::common_area;
namespace ea = records::exchange_amounts;
namespace em = records::exchange_movement;
namespace oc = records::operation_context;
namespace mr = records::movement;
namespace cb = records::cash_balance;

struct Route {
  char letter;
  std::string_view routine;
};

// The size is written out, so a new route needs the count raised as well; a count that is too high
// would leave entries with a zero letter and an empty name. A name may have at most eight
// characters, because route copies it into an eight-byte field.
constexpr std::array<Route, 12> kRoutes = {{{'V', "VANTA04"},
                                            {'C', "VANTA16"},
                                            {'A', "JAMBA90"},
                                            {'B', "CRIVA15"},
                                            {'I', "MOZKA10"},
                                            {'L', "GLIRA141"},
                                            {'M', "WEMBA02"},
                                            {'N', "JAMBA216"},
                                            {'O', "YARFA02"},
                                            {'P', "VANTA42"},
                                            {'H', "LUDGA15"},
                                            {'X', "QOTSA04"}}};

constexpr std::size_t kWorkAreaLength = 256;
// The eight areas are also spelled out in MovementFileRoutine and in the arguments of
// call_movement_routine, so the three have to change together.
constexpr std::size_t kWorkAreas = 8;

// A movement routine of a route: common area, operation, movement record, the caller's eight
// work areas, status, key number, open mode.
using MovementFileRoutine = rt::Routine<void*, char*, char*, char*, char*, char*, char*, char*,
                                        char*, char*, char*, char*, char*, char*>;

// Expands the indices 0 to 11 into one routine object per route, in table order. That order lets
// the index found by route_index serve both kRoutes and movement_routines_.
template <std::size_t... I>
std::array<MovementFileRoutine, sizeof...(I)> movement_sites(std::index_sequence<I...>) {
  return {MovementFileRoutine{kRoutes[I].routine}...};
}

// A blank is looked up as 'V' and gives index 0, 'C' gives 1, and a letter outside the table gives
// nothing. The letter is a copy here, so the blank in the caller's record stays; writing the 'V'
// back is left to route.
std::optional<std::size_t> route_index(char letter) {
  if (letter == ' ') letter = 'V';
  for (std::size_t i = 0; i < kRoutes.size(); ++i) {
    if (kRoutes[i].letter == letter) return i;
  }
  return std::nullopt;
}

// movement-side of a leg by operation type. A reversal's legs take the sides opposite to those
// of the operation it reverses ("05" those of a sale, "06" those of a purchase): its amounts are
// positive, so only the sides take the reversed cash back out of the teller's balance.
char movement_side(std::string_view type, int leg) {
  // With 100.00 of foreign currency, type "01" puts leg 1 on side '1' and its reversal "05" puts
  // leg 1 on side '2', so the two amounts end up in opposite totals of the same balance. Leg 2
  // takes the other side each time.
  if (type == "01" || type == "06") return leg == 1 ? '1' : '2';
  if (type == "02" || type == "05") return leg == 1 ? '2' : '1';
  return '0';
}

// The parameters of one call.
struct Call {
  void* common;
  char* context;
  char* movement;
  char* currency;
  char* amounts;
};

class MovementPosting {
 public:
  MovementPosting() {
    movement_record_.fill('0');
    balance_record_.fill(' ');
    for (auto& area : work_areas_) area.fill(' ');
    balance_work_area_.fill(' ');
  }

  int call(const Call& c);

 private:
  void build_movement(const Call& c, int leg);
  bool post_leg(const Call& c, int leg);
  bool keep_balance(const Call& c);
  std::optional<std::size_t> route(const Call& c);
  // The codes are copied at fixed widths of five, four and three characters without a terminator,
  // so the view passed in must hold at least five. The routines receive these buffers as writable
  // parameters, which is why they are filled again before an insert, a read or an update.
  void set_fields(std::string_view op) {
    std::memcpy(operation_, op.data(), 5);
    std::memcpy(key_number_, access::primary_key.data(), 4);
    std::memcpy(open_mode_, access::write_mode.data(), 3);
  }
  // The callers in this class ignore the returned number and decide by status_ alone; the same
  // holds for call_balance_routine.
  int call_movement_routine(const Call& c, std::size_t index);
  int call_balance_routine(const Call& c);
  std::string_view balance_routine(const Call& c) const;
  void fail(const Call& c, std::string_view routine, std::string_view operation);

  UsageTrace trace_;
  char operation_[5] = {'0', '0', '0', '0', '0'};
  char status_[7] = {'0', '0', '0', '0', '0', '0', '0'};
  char key_number_[4] = {'0', '0', '0', '0'};
  char open_mode_[3] = {'0', '0', '0'};
  char movement_routine_name_[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  char failed_routine_name_[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::array<char, mr::kLength> movement_record_{};
  std::array<char, cb::kLength> balance_record_{};
  std::array<std::array<char, kWorkAreaLength>, kWorkAreas> work_areas_{};
  std::array<char, kWorkAreaLength> balance_work_area_{};
  PostingJournal journal_;
  Keplr31 keplr31_;
  std::array<MovementFileRoutine, kRoutes.size()> movement_routines_ =
      movement_sites(std::make_index_sequence<kRoutes.size()>{});
  // The cash balances, by the routing letter: VANTA91 for 'C', VANTA02 for the others.
  FileRoutineWithWorkArea vanta02_{"VANTA02"};
  FileRoutineWithWorkArea vanta91_{"VANTA91"};
};

// The name is the one the posting engine passes to rt::cancel after its call, so the two must stay
// equal.
rt::PrivateData<MovementPosting> g_movement_posting{"ZUVOR04"};

int MovementPosting::call(const Call& c) {
  Frame frame(c.common, trace_, "Zuvor04", operation_);
  fields::write(fields::Record(c.common, ca::kLength), ca::current_routine, "ZUVOR04");
  // A failed first leg keeps the second from being posted. Nothing here takes back what was
  // already written, so a movement whose balance write fails stays in the file.
  for (int leg = 1; leg <= 2; ++leg) {
    if (!post_leg(c, leg)) break;
  }
  // Close-down, whatever happened before.
  std::memcpy(operation_, access::close.data(), 5);
  call_balance_routine(c);
  if (const auto index = route(c)) {
    // Set a second time because the balance routine was given operation_ as a writable buffer and
    // may have left something else in it.
    std::memcpy(operation_, access::close.data(), 5);
    call_movement_routine(c, *index);
  }
  journal_.close(c.common);
  return frame.exit(operation_, status_, key_number_, open_mode_);
}

// One leg: false ends the posting.
bool MovementPosting::post_leg(const Call& c, int leg) {
  build_movement(c, leg);
  set_fields(access::insert);
  const auto index = route(c);
  if (!index) return false;
  call_movement_routine(c, *index);
  if (!equals(status_, access::done)) {
    fail(c, kRoutes[*index].routine, access::insert);
    return false;
  }
  // Reached only after the movement was taken, so a refused one leaves no journal entry. "00" goes
  // with an inserted record; keep_balance passes "01" when it has updated one.
  journal_.write(c.common, "VANTA04", "ZUVOR04", "00", movement_record_);
  if (c.movement[em::cash_balance_flag.offset] == '3' && !keep_balance(c)) return false;
  return true;
}

void MovementPosting::build_movement(const Call& c, int leg) {
  const fields::Record record(movement_record_.data(), movement_record_.size());
  const fields::ConstRecord area(c.common, ca::kLength);
  const fields::ConstRecord context(c.context, oc::kMinimumLength);
  const fields::ConstRecord movement(c.movement, em::kMinimumLength);
  const fields::ConstRecord amounts(c.amounts, ea::kLength);
  const std::string_view type = fields::read(movement, fields::as_text(em::operation_type));

  // Wipes what the previous leg left. Positions that no statement below fills keep the character
  // '0'.
  movement_record_.fill('0');
  fields::copy(record, mr::operation_branch, movement, em::operation_branch);
  fields::copy(record, mr::box_number, context, oc::box_number);
  fields::copy(record, mr::business_date, area, ca::business_date);
  fields::copy(record, mr::user_code, area, ca::user_code);
  // Leg 1 carries the operation's currency and leg 2 the code "000". keep_balance copies this
  // field, so the two legs look for two different balances.
  if (leg == 1) {
    fields::copy(record, mr::movement_currency, amounts, ea::currency_code);
  } else {
    fields::write(record, fields::as_text(mr::movement_currency), "000");
  }
  fields::copy(record, mr::movement_group, movement, em::movement_group);
  fields::copy(record, mr::operation_type, movement, em::operation_type);
  record.data()[mr::movement_side.offset] = movement_side(type, leg);
  // movement-number: the last four digits of movement-code.
  fields::copy(record, mr::movement_number, movement,
               fields::Text{em::movement_code.offset + 1, 4});
  fields::copy(record, mr::cash_balance_flag, movement, em::cash_balance_flag);
  fields::copy(record, mr::transaction_number, context, oc::transaction_number);
  fields::copy(record, mr::audit_code, area, fields::as_text(ca::audit_code));
  rt::current_time(record.data() + mr::posting_time.offset);
  fields::copy(record, mr::operation_description, movement, em::operation_description);
  fields::copy(record, mr::context_code, context, oc::context_code);
  // Blanked first because the '0' fill would otherwise show behind the document: the type takes
  // the first two positions and the number the next ten.
  std::memset(record.data() + mr::document.offset, ' ', mr::document.length);
  std::memcpy(record.data() + mr::document.offset, c.amounts + ea::document_type.offset, 2);
  std::memcpy(record.data() + mr::document.offset + 2, c.amounts + ea::document_number.offset, 10);
  fields::copy(record, mr::context_reference, context, oc::context_reference);
  // A packed amount of 15 digits and a sign takes eight bytes, hence the step of 8. The character
  // fill above is not a packed zero, so each amount has to be written as a number.
  for (std::size_t i = 0; i < mr::kAmountCount; ++i) {
    fields::write(record, fields::Packed{mr::kAmounts + 8 * i, 15}, 0);
  }
  // The eight packed bytes are copied as they stand, so source and target must have the same
  // format. For 100.00 exchanged against 1850.00, leg 1 gets 100.00 and leg 2 gets 1850.00.
  const fields::Packed& source = leg == 1 ? ea::foreign_amount : ea::local_amount;
  std::memcpy(record.data() + mr::leg_amount.offset, c.amounts + source.offset, 8);
  record.data()[mr::end_mark.offset] = '1';
  // Leg 1 of a reversal takes its date from context_number; its leg 2, and both legs of the other
  // types, take the business date.
  if (leg == 1 && (type == "05" || type == "06")) {
    fields::write(record, mr::movement_date, fields::read(context, oc::context_number));
  } else {
    fields::write(record, mr::movement_date, fields::read(area, ca::business_date));
  }
}

// The balance of the leg just built: false ends the posting (a refused write).
bool MovementPosting::keep_balance(const Call& c) {
  const fields::Record balance(balance_record_.data(), balance_record_.size());
  const fields::ConstRecord area(c.common, ca::kLength);
  const fields::ConstRecord context(c.context, oc::kMinimumLength);
  const fields::ConstRecord amounts(c.amounts, ea::kLength);
  // The whole record, zero totals included, is filled in before the read: when the balance is not
  // found, this same record is the one that is inserted.
  fields::copy(balance, cb::operation_branch, amounts, ea::operation_branch);
  fields::copy(balance, cb::user_code, area, ca::user_code);
  fields::write(balance, fields::as_text(cb::zeros), "00000");
  fields::copy(balance, cb::box_number, context, oc::box_number);
  fields::copy(balance, cb::operation_date, amounts, ea::operation_date);
  fields::copy(balance, cb::currency, fields::ConstRecord(movement_record_.data(), mr::kLength),
               mr::movement_currency);
  for (const fields::Packed& amount : {cb::first_amount, cb::second_amount, cb::third_amount,
                                       cb::side_1_total, cb::side_2_total}) {
    fields::write(balance, amount, 0);
  }
  set_fields(access::get_equal);
  call_balance_routine(c);
  std::string_view write;
  if (equals(status_, access::not_found)) {
    write = access::insert;
  } else if (equals(status_, access::done)) {
    write = access::update;
  } else {
    // The balance stays as it is and the posting goes on, but it is no sound posting.
    fail(c, balance_routine(c), access::get_equal);
    return true;
  }
  // Taken from the movement just posted and not from the parameters, so the balance agrees with
  // it. A leg of 120.00 on side '1' turns a side_1_total of 500.00 into 620.00 and leaves
  // side_2_total alone.
  const fields::Decimal amount =
      fields::read(fields::ConstRecord(movement_record_.data(), mr::kLength), mr::leg_amount_value);
  const fields::Packed& total =
      movement_record_[mr::movement_side.offset] == '1' ? cb::side_1_total : cb::side_2_total;
  const fields::Decimal new_total =
      fields::read(fields::ConstRecord(balance_record_.data(), balance_record_.size()), total) +
      amount;
  // A total with more digits than its field would be stored cut: the balance is left as it is
  // and the posting ends with its error.
  if (!fields::fits(total, new_total)) {
    // The flag is raised directly and not through fail, because no routine refused anything and
    // there is no status to show.
    fields::write(fields::Record(c.common, ca::kLength), ca::error_flag, "1");
    return false;
  }
  fields::write(balance, total, new_total);
  set_fields(write);
  call_balance_routine(c);
  if (!equals(status_, access::done)) {
    fail(c, balance_routine(c), write);
    return false;
  }
  journal_.write(c.common, "VANTA02", "ZUVOR04", write == access::insert ? "00" : "01",
                 balance_record_);
  return true;
}

std::optional<std::size_t> MovementPosting::route(const Call& c) {
  // A reference into the caller's operation context, so the 'V' that replaces a blank is still
  // there after the call.
  char& letter = c.context[oc::routing_letter.offset];
  if (letter == ' ') letter = 'V';
  const auto index = route_index(letter);
  // Blanked first so that a seven-character name is padded with a blank, and a letter without a
  // route leaves the whole field blank.
  std::memset(movement_routine_name_, ' ', sizeof movement_routine_name_);
  if (index) {
    const std::string_view name = kRoutes[*index].routine;
    std::memcpy(movement_routine_name_, name.data(), name.size());
  }
  return index;
}

int MovementPosting::call_movement_routine(const Call& c, std::size_t index) {
  auto& w = work_areas_;
  return movement_routines_[index](c.common, operation_, movement_record_.data(), w[0].data(),
                                   w[1].data(), w[2].data(), w[3].data(), w[4].data(), w[5].data(),
                                   w[6].data(), w[7].data(), status_, key_number_, open_mode_);
}

int MovementPosting::call_balance_routine(const Call& c) {
  FileRoutineWithWorkArea& routine =
      c.context[oc::routing_letter.offset] == 'C' ? vanta91_ : vanta02_;
  return routine(c.common, operation_, balance_record_.data(), balance_work_area_.data(), status_,
                 key_number_, open_mode_);
}

// Must make the same choice as call_balance_routine; otherwise a refused step would be shown under
// the name of a routine that was not called.
std::string_view MovementPosting::balance_routine(const Call& c) const {
  return c.context[oc::routing_letter.offset] == 'C' ? "VANTA91" : "VANTA02";
}

// The host routine just called did not take the step: shown under that routine's name, with
// the operation it was asked for (its five zoned digits are the record manager's code) and the
// status it answered. As on any 16-bit field, a status wider than that keeps its low 16 bits.
void MovementPosting::fail(const Call& c, std::string_view routine, std::string_view operation) {
  const fields::Decimal code =
      fields::read(fields::ConstRecord(operation.data(), operation.size()), fields::Zoned{0, 5});
  const fields::Decimal status =
      fields::read(fields::ConstRecord(status_, sizeof status_), fields::Zoned{0, 7});
  Binary16Field code_field, status_field;
  // A status of 70000, for example, comes out as 70000 - 65536 = 4464.
  code_field.set(code.to_int64());
  status_field.set(status.to_int64());
  fail_posting_step(keplr31_, c.common, failed_routine_name_, routine, code_field.get(),
                    status_field.get());
}

}  // namespace

// A lookup without side effects, unlike MovementPosting::route. The view returned points to a
// string literal, so it stays valid after the call.
std::optional<std::string_view> movement_routine(char routing_letter) {
  const auto index = route_index(routing_letter);
  if (!index) return std::nullopt;
  return kRoutes[*index].routine;
}

}  // namespace cambio::fx

extern "C" CAMBIO_RT_API int ZUVOR04(void* common, void* operation_context, void* exchange_movement,
                                     void* currency_record, void* exchange_amounts) {
  return cambio::fx::g_movement_posting.run([&](cambio::fx::MovementPosting& posting) {
    // The values fill Call by position. Four of the five members have the same type, so a changed
    // order in the struct would still compile and mix up the records.
    return posting.call({common, static_cast<char*>(operation_context),
                         static_cast<char*>(exchange_movement), static_cast<char*>(currency_record),
                         static_cast<char*>(exchange_amounts)});
  });
}
