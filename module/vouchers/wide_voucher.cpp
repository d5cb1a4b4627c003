// ZUVOR08: the customer's voucher of a purchase or sale, a wide form with two copies side by
// side (the left one with the customer's signature block, the right one with the branch note),
// printed through Fendralock and journaled line by line; the journal's first line carries
// "COPIA" on both copies for reprints. Operators with a narrow voucher printer (types "5" and
// "7") get the narrow voucher first.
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

constexpr VoucherKind kWideVoucher{"ZUVOR08", "0138", "NT"};
// Rows 0 to 20. Row 20 holds only the branch note, so a voucher without a note prints 20 rows. The
// loop in call() names that row by its number, so both must change together.
constexpr std::size_t kLines = 21;
constexpr std::size_t kLineWidth = 300;

// Prints one voucher per call: reads the operator's printer type, lets the narrow voucher go first
// where needed, builds all rows in memory, then prints and journals them one at a time. The user
// buffer and the rows belong to the object rather than to the call, so call() and fill_lines()
// reset what must not carry over from an earlier voucher.
class WideVoucher {
 public:
  // Record buffers here are text, so the part of the user record that call() does not set starts
  // as blanks, not zero bytes.
  WideVoucher() { user_.fill(' '); }

  int call(const VoucherCall& c);

 private:
  void fill_lines(const VoucherCall& c, bool has_note);

  UsageTrace trace_;
  VoucherPrinter printer_{kWideVoucher};
  std::array<char, user_record::kBufferLength> user_{};
  std::array<std::string, kLines> lines_;
  FileRoutine kepla06_{"KEPLA06"};
  MovementRoutine zuvor12_{"Zuvor12"};
};

rt::PrivateData<WideVoucher> g_wide_voucher{"ZUVOR08"};

int WideVoucher::call(const VoucherCall& c) {
  Frame frame(c.common, trace_, "Zuvor08", printer_.operation());
  char* area = static_cast<char*>(c.common);

  // The operator's voucher printer: "4" unless the user record says otherwise.
  std::memcpy(user_.data(), area + ca::user_code.offset, 8);
  // Set before the read, because the buffer may still hold an earlier operator's record. If the
  // read leaves the buffer alone, the type is '4' and not that operator's.
  user_[records::operator_record::voucher_printer_type.offset] = '4';
  printer_.set_fields(access::get_equal, access::primary_key, access::read_mode);
  kepla06_(c.common, printer_.operation(), user_.data(), printer_.status(), printer_.key_number(),
           printer_.open_mode());
  const char type = user_[records::operator_record::voucher_printer_type.offset];
  // Stored before the narrow voucher is called, since that routine is handed the same common area.
  area[ca::voucher_printer_type.offset] = type;
  // This comes ahead of the voucher flag test below, so a flag of 'N' holds back the wide form
  // here but not the call for the narrow one.
  if (type == '5' || type == '7') {
    zuvor12_(c.common, c.context, c.movement, c.currency, c.amounts);
  }
  printer_.name_routine(c);

  const char flag = c.movement[em::voucher_flag.offset];
  // Only 'N' or 'n' suppresses the wide voucher; a blank or any other character prints it.
  if (flag != 'N' && flag != 'n') {
    printer_.prepare_journal(c);
    // The note has to be read before the rows are built: fill_lines() copies it into row 20, and
    // the loop uses the same answer to decide whether that row is printed.
    const bool has_note = printer_.read_note(c);
    fill_lines(c, has_note);
    printer_.find_printer(c);
    bool printed = true;
    for (std::size_t i = 0; i < kLines && printed; ++i) {
      // Leaving here keeps printed true, so a voucher without a note still reaches end_document().
      if (i == 20 && !has_note) break;
      // A row is journaled only after it has printed. The first row that fails stops the loop, is
      // not journaled, and leaves end_document() uncalled.
      if (!printer_.print(c, lines_[i])) {
        printed = false;
        break;
      }
      // Row 0 is already on paper at this point, so the word added below reaches the journal's row
      // and not the customer's form. Column 52 is free because the reference fills columns 42 to
      // 50; column 113 is free because the 44-character institution name starting at 63 ends at
      // 106.
      if (printer_.line_counter() == 0) {
        // The journal's first line is the copy a reprint shows.
        at_column(lines_[0], 52, "COPIA");
        at_column(lines_[0], 113, "COPIA");
        printer_.set_request_line(lines_[0]);
        printer_.take_printer_values();
      }
      printer_.journal_line(c);
    }
    if (printed) printer_.end_document(c);
  }
  // Reached on every path, including a suppressed voucher for which no note was read.
  printer_.close_note(c);
  return frame.exit(printer_.operation(), printer_.status(), printer_.key_number(),
                    printer_.open_mode());
}

// Builds both copies in one pass, the left from column 1 and the right from column 63. Rows 3, 6,
// 8, 10 and 12 to 16 get no text and print as spacing; the last five leave room to sign above the
// rule in row 17.
void WideVoucher::fill_lines(const VoucherCall& c, bool has_note) {
  // Blanking every row first removes the previous voucher's text, including the "COPIA" that
  // call() wrote into row 0.
  for (std::string& line : lines_) line.assign(kLineWidth, ' ');
  const char* area = static_cast<const char*>(c.common);
  const fields::ConstRecord amounts(c.amounts, ea::kLength);
  const std::string_view institution = view(area, ca::institution_name.offset, 44);
  const std::string_view ruc = view(area, ca::institution_ruc.offset, 15);
  // An all-blank number drops the label as well as the value on both copies. The test covers all
  // 15 characters, though only the first nine are printed.
  const bool has_ruc = ruc.find_first_not_of(' ') != std::string_view::npos;
  const bool training = area[ca::run_mode.offset] == '2';
  const std::string_view user_code = view(area, ca::user_code.offset, 8);
  const std::string_view teller = view(c.context, oc::teller_name.offset, 25);
  const std::string_view reference = view(c.movement, em::header_reference.offset, 7);
  const std::string_view transaction = view(c.context, oc::transaction_number.offset, 6);
  const std::string_view description = view(c.movement, em::operation_description.offset, 25);
  const std::string_view currency_name = view(c.currency, cr::currency_name.offset, 20);
  const std::string_view currency_symbol = view(c.currency, cr::currency_symbol.offset, 3);
  const std::string_view local_symbol = view(area, ca::local_currency_symbol.offset, 4);
  char now[8];
  // Read once, so both copies show the same time. The time is the clock's, while the date is the
  // business date from the common area. The buffer is passed on with its length, so it needs no
  // terminator.
  rt::current_time(now);
  const std::string date = voucher_date(view(area, ca::business_date.offset, 8));
  const std::string time = voucher_time(std::string_view(now, 8));
  const std::string foreign = voucher_amount(fields::read(amounts, ea::foreign_amount));
  const std::string local = voucher_amount(fields::read(amounts, ea::local_amount));
  const fields::Decimal rate = fields::read(amounts, ea::exchange_rate);

  std::string* l = lines_.data();
  at_column(l[0], 1, institution.substr(0, 40));
  // Splits the seven characters 1-3-3: "1234567" prints as "1-234-567".
  at_column(l[0], 42,
            std::string(reference.substr(0, 1)) + "-" + std::string(reference.substr(1, 3)) + "-" +
                std::string(reference.substr(4, 3)));
  at_column(l[0], 63, institution);

  at_column(l[1], 1, "CAJERO :");
  at_column(l[1], 10, user_code);
  if (training) at_column(l[1], 19, "PRACTIC");
  // Cut to 16 characters so the name ends in column 41, just before the RUC label at 42. On the
  // right copy 22 characters from column 81 end at 102, before the label at 103.
  at_column(l[1], 26, teller.substr(0, 16));
  if (has_ruc) {
    at_column(l[1], 42, "RUC: ");
    at_column(l[1], 47, ruc.substr(0, 9));
  }
  at_column(l[1], 63, "CAJERO :");
  at_column(l[1], 72, user_code);
  at_column(l[1], 81, teller.substr(0, 22));
  if (has_ruc) {
    at_column(l[1], 103, "RUC : ");
    at_column(l[1], 109, ruc.substr(0, 9));
  }
  // The right copy has room for the longer word after the RUC, which ends in column 117. On the
  // left, "PRACTIC" exactly fills columns 19 to 25, between the user code and the teller's name.
  if (training) at_column(l[1], 118, "PRACTICAS ");

  at_column(l[2], 1, "FECHA  :");
  at_column(l[2], 10, date);
  at_column(l[2], 22, "HORA :");
  at_column(l[2], 29, time);
  at_column(l[2], 39, "TRANSAC.:");
  at_column(l[2], 49, transaction_short(transaction));
  at_column(l[2], 63, "FECHA  :");
  at_column(l[2], 72, date);
  at_column(l[2], 88, "HORA :");
  at_column(l[2], 96, time);
  at_column(l[2], 109, "TRANSAC.:");
  at_column(l[2], 120, transaction_long(transaction));

  at_column(l[4], 1, std::string(54, '-'));
  at_column(l[4], 63, std::string(64, '-'));

  at_column(l[5], 1, description);
  at_column(l[5], 35, currency_name);
  at_column(l[5], 72, description);
  at_column(l[5], 106, currency_name);

  at_column(l[7], 1, "IMPORTE");
  at_column(l[7], 29, currency_symbol);
  at_column(l[7], 34, foreign);
  at_column(l[7], 71, "IMPORTE");
  at_column(l[7], 101, currency_symbol);
  at_column(l[7], 106, foreign);

  at_column(l[9], 1, "TIPO DE CAMBIO");
  at_column(l[9], 29, local_symbol);
  at_column(l[9], 41, voucher_rate(rate, ' '));
  at_column(l[9], 71, "TIPO DE CAMBIO");
  at_column(l[9], 101, local_symbol);
  at_column(l[9], 113, voucher_rate(rate, '*'));

  at_column(l[11], 1, "CONTRAVALOR");
  at_column(l[11], 29, local_symbol);
  at_column(l[11], 34, local);
  at_column(l[11], 71, "CONTRAVALOR");
  at_column(l[11], 101, local_symbol);
  at_column(l[11], 106, local);

  // Signature rule, customer name and document go on the left copy only; the note below goes on
  // the right copy only.
  at_column(l[17], 11, std::string(35, '-'));
  at_column(l[18], 11, view(c.amounts, ea::customer_name.offset, 30));
  at_column(l[19], 11, view(c.amounts, ea::document_type.offset, 2));
  at_column(l[19], 15, view(c.amounts, ea::document_number.offset, 10));
  if (has_note) at_column(l[20], 74, printer_.note());
}

}  // namespace
}  // namespace cambio::fx

extern "C" CAMBIO_RT_API int ZUVOR08(void* common, void* operation_context, void* exchange_movement,
                                     void* currency_record, void* exchange_amounts) {
  return cambio::fx::g_wide_voucher.run([&](cambio::fx::WideVoucher& voucher) {
    return voucher.call({common, static_cast<char*>(operation_context),
                         static_cast<char*>(exchange_movement), static_cast<char*>(currency_record),
                         static_cast<char*>(exchange_amounts)});
  });
}
