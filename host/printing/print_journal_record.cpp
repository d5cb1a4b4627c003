/*
 * Builds the lookup key of a voucher's lines and turns one journal record into text for a person.
 * Both work through the shared field definitions, so no position in the record is repeated here.
 */
#include "host/printing/print_journal_record.hpp"

#include <fmt/format.h>

#include "host/system/error_log_line.hpp"
#include "host/system/listing_text.hpp"

namespace cambio::host::print_journal {

std::string voucher_key(std::string_view branch, std::string_view business_date,
                        std::string_view transaction, std::string_view layout) {
  // Only the four fields of the key are filled; the rest stays blank because key_of takes just the
  // segments of key 0.
  std::string record(kLength, ' ');
  const fields::Record out(record.data(), record.size());
  fields::write(out, records::print_journal::branch_code, branch);
  fields::write(out, records::print_journal::business_date, business_date);
  fields::write(out, records::print_journal::transaction, transaction);
  fields::write(out, records::print_journal::layout_code, layout);
  // "0101", "20261222", "00000123" and "NT" give the 22 bytes "01012026122200000123NT".
  return key_of(kFile, 0, record);
}

std::string describe(std::span<const char> record) {
  // The view spans kLength bytes whatever the span's own size, so the caller must pass a whole
  // record.
  const fields::ConstRecord in(record.data(), kLength);
  const auto text = [&](fields::Text field) {
    return printable(trimmed_text(fields::read(in, field)));
  };
  return fmt::format(
      "{} {} {} {} {} {} {}: {}", text(records::print_journal::branch_code),
      text(records::print_journal::business_date), text(records::print_journal::transaction),
      text(records::print_journal::layout_code), text(records::print_journal::document_code),
      text(records::print_journal::line_counter), text(records::print_journal::writer),
      text(records::print_journal::printed_line));
}

}  // namespace cambio::host::print_journal
