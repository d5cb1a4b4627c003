// ZUVOR12: the narrow voucher of a purchase or sale, 26 lines of 40 columns, one document per
// copy in as many copies as the branch's parameters ask for (one to nine). Copies after the
// first carry "COPIA" on their operator line; the journal numbers the lines of every copy of
// one call in one run.
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "cambio/module.h"
#include "cambio/runtime.h"
#include "module/frame/field_bytes.hpp"
#include "module/frame/frame.hpp"
#include "module/vouchers/voucher_formats.hpp"
#include "module/vouchers/voucher_printer.hpp"
#include "module/vouchers/vouchers.hpp"
#include "records/access_codes.hpp"
#include "records/common_area.hpp"
#include "records/currency.hpp"
#include "records/exchange_amounts.hpp"
#include "records/exchange_movement.hpp"
#include "records/operation_context.hpp"
#include "runtime/clock.hpp"
#include "runtime/private_data.hpp"

namespace cambio::fx {
namespace {

namespace access = records::access;
namespace ca = records::common_area;
namespace cr = records::currency;
namespace ea = records::exchange_amounts;
namespace em = records::exchange_movement;
namespace oc = records::operation_context;

// Needs static storage: VoucherPrinter keeps a reference to it, not a copy.
constexpr VoucherKind kNarrowVoucher{"ZUVOR12", "0038", "TI"};
constexpr std::size_t kLines = 26;
constexpr std::size_t kLineWidth = 40;

// Prints from one set of line images: fill_lines() builds them once per call and print_copy()
// sends the same images for each copy. The journal's line counter sits in printer_ and runs on
// from copy to copy, which is how print_copy() recognises the first one.
class NarrowVoucher {
 public:
  NarrowVoucher() { parameters_.fill(' '); }

  int call(const VoucherCall& c);

 private:
  int copies(const VoucherCall& c);
  void fill_lines(const VoucherCall& c, bool has_note);
  bool print_copy(const VoucherCall& c, bool has_note);

  UsageTrace trace_;
  VoucherPrinter printer_{kNarrowVoucher};
  std::array<char, branch_parameters::kBufferLength> parameters_{};
  std::array<std::string, kLines> lines_;
  FileRoutine vanta73_{"VANTA73"};
};

rt::PrivateData<NarrowVoucher> g_narrow_voucher{"ZUVOR12"};

int NarrowVoucher::call(const VoucherCall& c) {
  Frame frame(c.common, trace_, "Zuvor12", printer_.operation());
  printer_.name_routine(c);

  const char flag = c.movement[em::voucher_flag.offset];
  if (flag != 'N' && flag != 'n') {
    printer_.prepare_journal(c);
    const int count = copies(c);
    const bool has_note = printer_.read_note(c);
    fill_lines(c, has_note);
    printer_.find_printer(c);
    for (int copy = 0; copy < count; ++copy) {
      if (!print_copy(c, has_note)) break;
    }
  }
  printer_.close_note(c);
  return frame.exit(printer_.operation(), printer_.status(), printer_.key_number(),
                    printer_.open_mode());
}

// The branch's number of copies: "01" to "09" at offset 24 of its parameters; anything else
// (a read that found nothing included) gives one.
int NarrowVoucher::copies(const VoucherCall& c) {
  // The branch code is the key at the front of the buffer, and the reply is read from the same
  // buffer.
  std::memcpy(parameters_.data(), static_cast<const char*>(c.common) + ca::branch_code.offset, 4);
  printer_.set_fields(access::get_equal, access::primary_key, access::read_mode);
  vanta73_(c.common, printer_.operation(), parameters_.data(), printer_.status(),
           printer_.key_number(), printer_.open_mode());
  const char tens = parameters_[records::branch_parameters::copies.offset];
  const char units = parameters_[records::branch_parameters::copies.offset + 1];
  // "03" gives 3; "00", "10" and blanks fall through to 1.
  if (tens == '0' && units >= '1' && units <= '9') return units - '0';
  return 1;
}

// One copy, one document: false when the printer failed ("98" sent already).
bool NarrowVoucher::print_copy(const VoucherCall& c, bool has_note) {
  // Without a note the last image is left out, so 25 lines are sent.
  const std::size_t count = has_note ? kLines : kLines - 1;
  for (std::size_t i = 0; i < count; ++i) {
    if (!printer_.print(c, lines_[i])) return false;
    // Read before journal_line() raises it, so this is the number of lines journaled so far in the
    // call. With a note the second copy starts at 26, so neither test below holds again after the
    // first copy.
    const std::int64_t counter = printer_.line_counter();
    if (counter == 0) {
      printer_.set_request_line(lines_[0]);
      printer_.take_printer_values();
    }
    if (counter == 4) {
      // From the second copy on the operator line says it is a copy; the journal has it
      // already on the first.
      at_column(lines_[4], 36, "COPIA");
      // The journal takes its text from the request, which still holds the unmarked image;
      // changing lines_[4] alone would reach the later copies but not this journal record.
      printer_.set_request_line(lines_[4]);
    }
    printer_.journal_line(c);
  }
  printer_.end_document(c);
  return true;
}

void NarrowVoucher::fill_lines(const VoucherCall& c, bool has_note) {
  for (std::string& line : lines_) line.assign(kLineWidth, ' ');
  const char* area = static_cast<const char*>(c.common);
  const fields::ConstRecord amounts(c.amounts, ea::kLength);
  const std::string_view ruc = view(area, ca::institution_ruc.offset, 15);
  const std::string_view local_symbol = view(area, ca::local_currency_symbol.offset, 4);
  const std::string_view customer = view(c.amounts, ea::customer_name.offset, 30);
  char now[8];
  rt::current_time(now);

  std::string* l = lines_.data();
  at_column(l[0], 1, view(area, ca::institution_name.offset, 40));
  at_column(l[1], 1, "RUC: ");
  if (ruc.find_first_not_of(' ') != std::string_view::npos) at_column(l[1], 6, ruc);
  at_column(l[2], 1, view(c.context, oc::teller_name.offset, 25));
  if (area[ca::run_mode.offset] == '2') at_column(l[2], 29, "PRACTICAS   ");
  at_column(l[3], 1, "OPERACION: ");
  at_column(l[3], 12, view(c.movement, em::operation_description.offset, 25));
  at_column(l[4], 1, "OPERADOR : ");
  at_column(l[4], 12, view(area, ca::user_code.offset, 8));
  at_column(l[5], 1, "FECHA         : ");
  at_column(l[5], 17, voucher_date(view(area, ca::business_date.offset, 8)));
  at_column(l[5], 31, "HORA:");
  at_column(l[5], 36, voucher_time(std::string_view(now, 8)));
  at_column(l[6], 1, "CLIENTE      :");
  at_column(l[6], 15, view(c.amounts, ea::document_type.offset, 2));
  at_column(l[6], 19, view(c.amounts, ea::document_number.offset, 10));
  at_column(l[7], 12, customer.substr(0, 29));
  at_column(l[8], 1, "MONEDA     : ");
  at_column(l[8], 14, view(c.currency, cr::currency_name.offset, 20));
  at_column(l[9], 1, "TRANSACC.: ");
  at_column(l[9], 13, view(c.context, oc::box_number.offset, 3));
  at_column(l[9], 16, "-");
  at_column(l[9], 17, view(c.context, oc::transaction_number.offset, 6));
  at_column(l[10], 1, std::string(40, '='));
  at_column(l[13], 1, "IMPORTE");
  at_column(l[13], 15, view(c.currency, cr::currency_symbol.offset, 3));
  // The amount is 20 characters wide and fills columns 19 to 38; the 13-character rate starts at
  // column 26 so that it ends in the same column.
  at_column(l[13], 19, voucher_amount(fields::read(amounts, ea::foreign_amount)));
  at_column(l[15], 1, "TIPO DE CAMBIO");
  at_column(l[15], 22, local_symbol);
  at_column(l[15], 26, voucher_rate(fields::read(amounts, ea::exchange_rate), ' '));
  at_column(l[17], 1, "CONTRAVALOR");
  at_column(l[17], 15, local_symbol);
  at_column(l[17], 19, voucher_amount(fields::read(amounts, ea::local_amount)));
  at_column(l[23], 1, std::string(40, '-'));
  at_column(l[24], 1, customer);
  if (has_note) at_column(l[25], 1, printer_.note().substr(0, 40));
}

}  // namespace
}  // namespace cambio::fx

// The braces fill VoucherCall by position, so the order here must follow the order of its members.
extern "C" CAMBIO_RT_API int ZUVOR12(void* common, void* operation_context, void* exchange_movement,
                                     void* currency_record, void* exchange_amounts) {
  return cambio::fx::g_narrow_voucher.run([&](cambio::fx::NarrowVoucher& voucher) {
    return voucher.call({common, static_cast<char*>(operation_context),
                         static_cast<char*>(exchange_movement), static_cast<char*>(currency_record),
                         static_cast<char*>(exchange_amounts)});
  });
}
