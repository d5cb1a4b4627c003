/*
 * Looks up one cash balance by its key in the balance file the caller chooses, and puts a balance
 * into words for a listing. Each lookup opens the file, reads and closes it again within the call.
 */
#include "host/cash/cash_balance_record.hpp"

#include <fmt/format.h>

#include "cambio/recmgr.h"
#include "host/files/keyed_file.hpp"
#include "host/system/error_log_line.hpp"
#include "host/system/listing_text.hpp"

namespace cambio::host::cash_balance {

int read_balance(void* common, const HostFileLayout& file, std::string_view key,
                 std::span<char> record) {
  KeyedFile balances(file);
  int status = balances.open_existing(common, RECMGR_MODE_READ_ONLY);
  if (status == RECMGR_STATUS_OK) status = balances.read_equal(common, 0, key, record);
  // Reached after a failed open or read too. The close's own status is dropped, so the caller gets
  // that of the open or the read.
  balances.close(common);
  return status;
}

std::string describe(std::span<const char> record) {
  const fields::ConstRecord in(record.data(), kLength);
  // Digits are shown as stored, so leading zeros stay: box 001.
  auto text = [&](fields::Zoned field) {
    return printable(fields::read(in, fields::as_text(field)));
  };
  return fmt::format(
      "{} user {} box {} {} currency {}  received {:>14}  paid {:>14}",
      printable(fields::read(in, records::cash_balance::operation_branch)),
      text(records::cash_balance::user_code), text(records::cash_balance::box_number),
      text(records::cash_balance::operation_date), text(records::cash_balance::currency),
      amount_text(in, records::cash_balance::side_1_total),
      amount_text(in, records::cash_balance::side_2_total));
}

}  // namespace cambio::host::cash_balance
